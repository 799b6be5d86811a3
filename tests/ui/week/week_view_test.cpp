// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/week/view_controller_week.h"

#include "model/task_manager.h"
#include "support/run_program.h"
#include "support/test_environment.h"
#include "ui/editor/view_controller_edit.h"
#include "ui/main/view_controller.h"
#include "ui/recording_alerts.h"
#include "ui/ui_test.h"
#include "ui/util/ui_util_qt.h"
#include "ui/week/view_controller_print_schedule.h"
#include "ui/week/week_grid.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <sys/stat.h>

#include <filesystem>
#include <memory>

using namespace tamsel;
using namespace tamsel::ui;

namespace {

// The week of Friday 5 January 2024 (US weeks: Sunday 31 December to Saturday 6 January). Left
// out: a closed task, a hidden one and one of the next week.
const char* const kWeekRows[] = {
    "01/02/24|Standup||1.0|1.0|1.0|1.0|01/03/24|0|0|Open|Low|K-STANDUP|false|9|0|9|15|Acme|Dana^",
    "01/05/24|Site visit|Check wiring|0.5|0.75|1.0|1.0|01/05/24|0|0|Open|Low|K-SITE|false|10|0|12|0|Acme|Lee^",
    "01/05/24|Early call||1.0|1.0|1.0|1.0|01/05/24|0|0|Open|Low|K-EARLY|false|7|30|8|0|Globex|Lee^",
    "01/06/24|Invoice Globex||1.0|1.0|1.0|1.0|01/09/24|0|0|Open|Low|K-INVOICE|false|14|0|15|0|Globex|Dana^",
    "01/04/24|Renew domain||1.0|1.0|1.0|1.0|01/04/24|1|0|Closed|Low|K-DOMAIN|false|10|0|10|15|Tamsel|Lee^",
    "01/03/24|Plan offsite||1.0|1.0|1.0|1.0|01/20/24|0|0|Open|Low|K-OFFSITE|true|13|0|17|0|Globex|Sam^",
    "01/09/24|Next week||1.0|1.0|1.0|1.0|01/09/24|0|0|Open|Low|K-NEXT|false|11|0|11|30|Acme|Dana^",
};

} // namespace

// Tests the week window and what hangs on the same tasks: the grid, its drag and keyboard
// handling, the PDF exports and the overdue view. Before each test the rows above are written to
// the task file; the test then opens the main window and, through its actions, the week window.
// Checks read the grid's layout as text, the task store and the file on disk, so a change has to
// arrive in all the places a test looks at. Dates and times hang on the test clock, which stands
// at Friday 5 January 2024.
class WeekViewTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<tamsel::testing::TestServices> m_services;
    // Uses the app inside the services, so cleanup destroys it first.
    std::unique_ptr<ViewController> m_window;
    // Found among the window's children and not owned here. It dangles once the window is reset,
    // until openWeek sets it again.
    ViewControllerWeek* m_week = nullptr;

    std::filesystem::path taskFilePath() const { return tamsel::testing::environment().documents / "tamsellist.txt"; }

    // Goes through the menu action and not a constructor, so the shortcut and the wiring in the
    // main window are tested as well. Call it after init has written the task file; grid() and
    // cells() need the pointer it sets.
    void openWeek()
    {
        m_window = std::make_unique<ViewController>(m_services->app);
        m_window->show();
        QAction* open = m_window->findChild<QAction*>("openWeek");
        QVERIFY(open);
        QCOMPARE(open->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+W")));
        open->trigger();
        m_week = m_window->findChild<ViewControllerWeek*>("weekWindow");
        QVERIFY(m_week);
        QVERIFY(m_week->isVisible());
        // Lets pending layout and paint events run, so that the grid has its final geometry before
        // a test asks for the place of a chip or cell.
        QCoreApplication::processEvents();
    }
    WeekGrid* grid() const { return m_week->grid(); }

    // Each row's name and its cells as "day:task,task" for the days that have tasks.
    QStringList cells() const
    {
        // A row comes out as, for example, "Dana 2:Standup 6:Invoice Globex". Days count from 0
        // for Sunday, so 2 is Tuesday 2 January and 6 is Saturday 6 January.
        QStringList out;
        const WeekLayout& w = grid()->weekLayout();
        for (std::size_t r = 0; r < w.rows.size(); ++r) {
            QString line = qs(w.rows[r]);
            for (int d = 0; d < 7; ++d) {
                if (w.cell(r, d).empty())
                    continue;
                QStringList names;
                // The layout holds slot numbers and not tasks, so the names are looked up in the
                // store; their order is the order within the cell.
                for (std::uint32_t slot : w.cell(r, d))
                    names << qs(m_services->tasks.taskInSlot(slot)->name);
                line += QStringLiteral(" %1:%2").arg(d).arg(names.join(QLatin1Char(',')));
            }
            out << line;
        }
        return out;
    }
    // Returns the first task of that name, or null if there is none. Ask again after a change, as
    // the drag test does after its undo, and do not keep the pointer.
    const task* storeTask(const std::string& name) const
    {
        for (const task& t : m_services->tasks.fullList())
            if (t.name == name)
                return &t;
        return nullptr;
    }

private slots:
    void init()
    {
        tamsel::testing::resetEnvironment();
        m_services = std::make_unique<tamsel::testing::TestServices>();
        std::string text;
        for (const char* row : kWeekRows)
            text += row;
        // Each row ends in its own "^", so joining them without a separator gives a valid file.
        tamsel::testing::writeBytes(taskFilePath(), text);
    }
    void cleanup()
    {
        m_window.reset();
        m_services.reset();
    }

    void laysOutTheWeekByTeamMemberAndByClient()
    {
        openWeek();
        // The file lists "Site visit" at 10:00 before "Early call" at 7:30, so this order shows
        // that a cell is sorted by start time.
        QCOMPARE(cells(), QStringList({"Dana 2:Standup 6:Invoice Globex", "Lee 5:Early call,Site visit"}));
        QCOMPARE(m_week->findChild<QLabel*>("weekLabel")->text(), QStringLiteral("Week of 12/31/23 to 1/6/24"));
        QCOMPARE(grid()->today(), 5); // Friday
        // Index 1 groups by client. The same four tasks are dealt out again: "Site visit" goes to
        // Acme and "Early call" to Globex, though both are Lee's.
        m_week->findChild<QComboBox*>("groupingSelection")->setCurrentIndex(1);
        QCOMPARE(m_week->grouping(), WeekGrouping::Client);
        QCOMPARE(cells(), QStringList({"Acme 2:Standup 5:Site visit", "Globex 5:Early call 6:Invoice Globex"}));
        QTest::mouseClick(m_week->findChild<QPushButton*>("nextWeekButton"), Qt::LeftButton);
        // The next week runs from 7 to 13 January, so the task of the 9th falls on day 2. The
        // client grouping stays in force while paging.
        QCOMPARE(cells(), QStringList({"Acme 2:Next week"}));
        // -1 means that today is not in the week shown.
        QCOMPARE(grid()->today(), -1);
        QTest::mouseClick(m_week->findChild<QPushButton*>("todayButton"), Qt::LeftButton);
        QCOMPARE(cells().size(), 2);
        // This steps back from the current week to 24 to 30 December. A week without tasks has no
        // rows at all, not empty ones.
        QTest::mouseClick(m_week->findChild<QPushButton*>("previousWeekButton"), Qt::LeftButton);
        QCOMPARE(cells(), QStringList());
    }

    void dragMovesTheTaskToTheDayAndPersonAsOneUndoableChange()
    {
        openWeek();
        // The arguments are row, day and position within the cell; cellRect takes only row and
        // day.
        const QRect from = grid()->chipRect(0, 2, 0); // Dana, Tuesday: Standup
        const QRect to = grid()->cellRect(1, 4);      // Lee, Thursday
        // An empty rectangle would mean there is no such chip, and the mouse events below would
        // then hit something else.
        QVERIFY(!from.isEmpty());
        QTest::mousePress(grid(), Qt::LeftButton, {}, from.center());
        // A short first step away from the press point, so that the grid sees a drag under way
        // before the pointer jumps to the target cell.
        QTest::mouseMove(grid(), from.center() + QPoint(20, 10));
        QTest::mouseMove(grid(), to.center());
        QTest::mouseRelease(grid(), Qt::LeftButton, {}, to.center());
        const task* moved = storeTask("Standup");
        QVERIFY(moved);
        QCOMPARE(moved->teamMember, std::string("Lee"));
        // The drag went from Tuesday the 2nd to Thursday the 4th. Dates are written without
        // leading zeros, unlike those in the test's own rows.
        QCOMPARE(m_services->app.calendar.fileDate(moved->date), std::string("1/4/24"));
        QCOMPARE(m_services->app.calendar.fileDate(moved->due), std::string("1/5/24")); // moved by the same two days
        QCOMPARE(cells(), QStringList({"Dana 6:Invoice Globex", "Lee 4:Standup 5:Early call,Site visit"}));
        // The drop alone has to write the file; nothing here asks for a save.
        QVERIFY(tamsel::testing::readBytes(taskFilePath()).find("1/4/24|Standup||1.0|1.0|1.0|1.0|1/5/24|") !=
                std::string::npos);

        QAction* undo = m_window->findChild<QAction*>("undo");
        QVERIFY(undo->isEnabled());
        // The week window carries the main window's own undo action, so its shortcut works there
        // too and both windows share one history.
        QVERIFY(m_week->actions().contains(undo));
        // Person, date and due date all have to come back with this single step, which is what
        // makes the drag one change.
        undo->trigger();
        QCOMPARE(cells(), QStringList({"Dana 2:Standup 6:Invoice Globex", "Lee 5:Early call,Site visit"}));
        QCOMPARE(storeTask("Standup")->teamMember, std::string("Dana"));
        // Undo writes the file as well. The old dates return in the short form, 1/2/24 where the
        // row had 01/02/24.
        QVERIFY(tamsel::testing::readBytes(taskFilePath()).find("1/2/24|Standup||1.0|1.0|1.0|1.0|1/3/24|") !=
                std::string::npos);
    }

    void arrowsMoveBetweenCellsAndReturnEdits()
    {
        openWeek();
        grid()->setFocus();
        grid()->setCurrent(0, 0);
        // Two steps right from Sunday, day 0, reach Tuesday, day 2.
        QTest::keyClick(grid(), Qt::Key_Right);
        QTest::keyClick(grid(), Qt::Key_Right);
        QCOMPARE(grid()->currentDay(), 2);
        QTest::keyClick(grid(), Qt::Key_Down); // Lee's Tuesday is empty
        QCOMPARE(grid()->currentRow(), 1);
        // An empty cell can be the current one; it just has no slot, so there is nothing for
        // Return to open.
        QVERIFY(!grid()->currentSlot());
        // From day 2 to day 5, Friday, where Lee has two tasks.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(grid(), Qt::Key_Right);
        // Down moves within the cell while there is another task below, and only then to the next
        // row: the index goes from 0 to 1.
        QTest::keyClick(grid(), Qt::Key_Down); // Friday's second task of Lee
        QCOMPARE(grid()->currentIndex(), 1);
        QTest::keyClick(grid(), Qt::Key_Return);
        auto* form = m_window->findChild<ViewControllerEdit*>();
        QVERIFY(form);
        QCOMPARE(form->findChild<QLineEdit*>("txtTaskName")->text(), QStringLiteral("Site visit"));
        form->close();
    }

    void followsChangesMadeInTheMainWindow()
    {
        openWeek();
        // Close "Site visit" in the main window's table.
        auto* table = m_window->findChild<QTableView*>("tblView");
        // The row is searched for by name, in column 3, so the test does not depend on how the
        // table is sorted.
        int row = -1;
        for (int r = 0; r < table->model()->rowCount(); ++r)
            if (table->model()->index(r, 3).data().toString() == QStringLiteral("Site visit"))
                row = r;
        QVERIFY(row >= 0);
        // A real click selects the row, and the close action needs that selection to be enabled.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualRect(table->model()->index(row, 3)).center());
        QAction* close = m_window->findChild<QAction*>("closeTask");
        QVERIFY(close && close->isEnabled());
        close->trigger();
        QCOMPARE(storeTask("Site visit")->status, 1);
        // The week window was not touched or reopened, so it must have heard of the change itself.
        // The closed task leaves the cell and "Early call" stays.
        QCOMPARE(cells(), QStringList({"Dana 2:Standup 6:Invoice Globex", "Lee 5:Early call"}));
    }

    void exportsAPdfThatReadsBackWithNamesAndTimes()
    {
        openWeek();
        const std::string pdf = (tamsel::testing::environment().home / "week.pdf").string();
        // The recorded alerts stand in for the file dialog and hand this name to the export.
        m_services->alerts.nextFileName = QString::fromStdString(pdf);
        QTest::mouseClick(m_week->findChild<QPushButton*>("exportPdfButton"), Qt::LeftButton);
        // "-layout" keeps the text placed as on the page, and the final "-" sends it to standard
        // output, where the test can read it.
        const auto text = tamsel::testing::runProgram("/usr/bin/pdftotext", {"-layout", pdf, "-"});
        QCOMPARE(text.status, 0);
        const QString out = QString::fromStdString(text.out);
        for (const char* want : {"Dana: 12/31/23 to 1/6/24", "Lee: 12/31/23 to 1/6/24", "Standup", "9:00–9:15",
                                 "Invoice Globex", "14:00–15:00", "Site visit", "10:00–12:00", "Check wiring"})
            QVERIFY2(out.contains(QString::fromUtf8(want)), want);
        // Lee's closed task lies inside this week, so only its status keeps it off the page.
        QVERIFY(!out.contains(QStringLiteral("Renew domain")));
        // A page per team member: Lee's schedule starts the second page.
        const QStringList pages = out.split(QLatin1Char('\f'));
        // pdftotext puts a form feed after a page, so two pages can split into three parts, the
        // last one empty; hence at least two and not exactly two.
        QVERIFY(pages.size() >= 2);
        QVERIFY(pages[0].contains(QStringLiteral("Dana:")));
        QVERIFY(pages[1].contains(QStringLiteral("Lee:")));
    }

    void overdueIsTheEleventhViewAndTheStatusLineCountsIt()
    {
        // Now is 5 January 2024: "Standup" was due on the 3rd; the closed and the hidden task do not count.
        m_window = std::make_unique<ViewController>(m_services->app);
        m_window->show();
        auto* status = m_window->findChild<QLabel*>("statusMessage");
        QCOMPARE(status->text(), QStringLiteral("6 tasks · 1 overdue"));
        // View actions are numbered from 0, like the chooser's entries, so the eleventh view is
        // view10 and index 10.
        QAction* overdue = m_window->findChild<QAction*>("view10");
        QVERIFY(overdue);
        QCOMPARE(overdue->text(), QStringLiteral("Overdue"));
        QCOMPARE(overdue->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+O")));
        overdue->trigger();
        auto* chooser = m_window->findChild<QComboBox*>("viewSelection");
        QCOMPARE(chooser->currentIndex(), 10);
        QCOMPARE(chooser->currentText(), QStringLiteral("Overdue"));
        auto* table = m_window->findChild<QTableView*>("tblView");
        // Tasks due today are not overdue yet: "Early call" ended at 8:00 on the 5th and it is
        // 15:30, but only the date counts.
        QCOMPARE(table->model()->rowCount(), 1);
        QCOMPARE(table->model()->index(0, 3).data().toString(), QStringLiteral("Standup"));
        QCOMPARE(status->text(), QStringLiteral("1 task · 1 overdue"));
        // A day later the tasks due on the 5th are overdue too.
        tamsel::testing::environment().clock->set(tamsel::testing::kTestNow + 86400);
        // Setting the index it already has would emit no change signal, so the chooser goes to
        // another view and back to have the list worked out anew. "Site visit" and "Early call"
        // now join "Standup"; "Invoice Globex" is due on the 9th and stays out.
        chooser->setCurrentIndex(0);
        chooser->setCurrentIndex(10);
        QCOMPARE(table->model()->rowCount(), 3);
        QCOMPARE(status->text(), QStringLiteral("3 tasks · 3 overdue"));
    }

    void printScheduleExportsOnePersonsRangeOfDays()
    {
        openWeek();
        QAction* print = m_window->findChild<QAction*>("printSchedule");
        QVERIFY(print);
        QCOMPARE(print->shortcut(), QKeySequence(QKeySequence::Print));
        print->trigger();
        auto* dialog = m_window->findChild<ViewControllerPrintSchedule*>();
        QVERIFY(dialog && dialog->isVisible());
        auto* person = dialog->findChild<QComboBox*>("person");
        QVERIFY(person->findText(QStringLiteral("Lee")) >= 0); // offered from the tasks
        // Typed in lower case on purpose: the tasks of "Lee" have to be found all the same, while
        // the heading below prints the name as it was typed.
        person->setEditText(QStringLiteral("lee"));
        dialog->findChild<QDateEdit*>("fromDate")->setDate(QDate(2024, 1, 4));
        // The first day counts, so two days from the 4th end on the 5th, as the heading "1/4/24 to
        // 1/5/24" shows.
        dialog->findChild<QSpinBox*>("days")->setValue(2);
        const std::string pdf = (tamsel::testing::environment().home / "lee.pdf").string();
        m_services->alerts.nextFileName = QString::fromStdString(pdf);
        // The expected permissions depend on the mask, so it is fixed for the export and put back
        // straight after: 0666 without 022 leaves 0644.
        const mode_t mask = ::umask(022);
        QTest::mouseClick(dialog->findChild<QPushButton*>("exportPdfButton"), Qt::LeftButton);
        ::umask(mask);
        // The keyword "struct" is needed, since stat is also the name of the function called
        // below.
        struct stat st
        {
        };
        QCOMPARE(::stat(pdf.c_str(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0644)); // a new file's permissions, not the temporary's
        const auto text = tamsel::testing::runProgram("/usr/bin/pdftotext", {"-layout", pdf, "-"});
        QCOMPARE(text.status, 0);
        const QString out = QString::fromStdString(text.out);
        for (const char* want : {"lee: 1/4/24 to 1/5/24", "Early call", "7:30–8:00", "Site visit", "Globex"})
            QVERIFY2(out.contains(QString::fromUtf8(want)), qPrintable(out));
        QVERIFY(!out.contains(QStringLiteral("Standup")));
        // It is Lee's and on the 4th, so person and range would both let it in.
        QVERIFY(!out.contains(QStringLiteral("Renew domain"))); // closed
        QVERIFY(!out.contains(QStringLiteral("Dana")));
        dialog->close();
    }
};

TAMSEL_UI_TEST(WeekViewTest)
#include "week_view_test.moc"
