// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's selection is a task, not a row: the highlight, the task buttons and the
// commands follow the picked task through sorts, searches and reloads, and never act on a task
// that no row shows.

#include "ui/main/view_controller.h"

#include "model/task_manager.h"
#include "support/test_environment.h"
#include "ui/recording_alerts.h"
#include "ui/ui_test.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

using namespace tamsel;
using namespace tamsel::ui;

namespace {

// Twelve open tasks whose names, start dates and keys are in three different orders, so that a sort
// by name moves every row away from its start-date place.
std::string twelveTasks()
{
    // The table's position and its start day are linked by day = 1 + (i * 5) % 12. Since 5 and 12
    // share no factor, the days 1 to 12 each come up once: Kiwi gets 1, Apple 6, Lime 11, Banana
    // 4.
    const char* const names[] = {"Kiwi", "Apple", "Lime",  "Banana", "Fig",      "Cherry",
                                 "Date", "Grape", "Mango", "Elder",  "Honeydew", "Jackfruit"};
    std::string s;
    for (int i = 0; i < 12; ++i) {
        const int day = 1 + (i * 5) % 12;
        // Each row ends in '^', so rows can be joined, cut out or moved as plain text. The reload
        // test relies on that.
        s += "1/" + std::to_string(day) + "/24|" + names[i] + "|about " + names[i] +
             "|1.0|1.0|1.0|1.0|2/1/24|0|0|Open|Low|KEY-" + std::to_string(100 + i) + "|false|9|0|10|0|Acme|Dana^";
    }
    return s;
}

} // namespace

// Each test runs on a fresh set of services and a fresh task file. Clicks and keys go in through
// the window's widgets, and the outcome is read from three places: the table, the task store and
// the bytes of the file.
class ViewControllerSelectionTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<tamsel::testing::TestServices> m_services;
    // Built on m_services->app, so it must go before m_services does.
    std::unique_ptr<ViewController> m_window;

    std::filesystem::path taskFilePath() const { return tamsel::testing::environment().documents / "tamsellist.txt"; }
    std::string fileBytes() const { return tamsel::testing::readBytes(taskFilePath()); }

    // Needs the task file already written, as the window shows what it reads there. The events are
    // processed so that the table is laid out before a test asks it for row positions.
    void openWindow()
    {
        m_window = std::make_unique<ViewController>(m_services->app);
        m_window->show();
        QCoreApplication::processEvents();
    }

    QTableView* table() const { return m_window->findChild<QTableView*>("tblView"); }
    QString nameAt(int row) const { return table()->model()->index(row, 3).data().toString(); }
    // Gives -1 when no row shows the name; the reload test uses that to check that a new row
    // arrived.
    int rowOf(const QString& name) const
    {
        for (int r = 0; r < table()->model()->rowCount(); ++r)
            if (nameAt(r) == name)
                return r;
        return -1;
    }
    // The click goes to the viewport, because visualRect() answers in viewport coordinates and the
    // cells get their mouse events there.
    void clickRow(int row)
    {
        const QRect rect = table()->visualRect(table()->model()->index(row, 3));
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // Aims at the middle of the name column's header, since a press near a section's edge would
    // start resizing instead of sorting.
    void clickTaskHeader()
    {
        QHeaderView* header = table()->horizontalHeader();
        const int x = header->sectionViewportPosition(3) + header->sectionSize(3) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }
    // Empty when no row is selected, and also when several are, so a comparison with a name proves
    // that exactly that one row is highlighted.
    QString highlighted() const
    {
        const QModelIndexList rows = table()->selectionModel()->selectedRows();
        return rows.size() == 1 ? nameAt(rows.first().row()) : QString();
    }
    // Six buttons and five actions make 11, so a size of 11 means that all are enabled. The names
    // must exist in the window, as the found object is used without a check.
    QStringList enabledCommands() const
    {
        QStringList on;
        for (const char* n : {"editButton", "closeButton", "deleteButton", "hideButton", "cloneButton", "shareButton"})
            if (m_window->findChild<QPushButton*>(n)->isEnabled())
                on << n;
        for (const char* n : {"editTask", "closeTask", "btnDeleteTask_ClickWithSender", "hideClicked", "cloneTask"})
            if (m_window->findChild<QAction*>(n)->isEnabled())
                on << n;
        return on;
    }
    // The pointer goes into the store's own list, so it has to be fetched again after a command.
    // After a clone two tasks share the name, and the first match is the source, because the copy
    // stands behind it.
    const task* storeTask(const QString& name) const
    {
        for (const task& t : m_services->tasks.fullList())
            if (t.name == name.toStdString())
                return &t;
        return nullptr;
    }
    int closedCount() const
    {
        int n = 0;
        for (const task& t : m_services->tasks.fullList())
            n += t.status == 1;
        return n;
    }

private slots:
    // The environment is reset before the services are made, and the file is written last, ready
    // for openWindow().
    void init()
    {
        tamsel::testing::resetEnvironment();
        m_services = std::make_unique<tamsel::testing::TestServices>();
        tamsel::testing::writeBytes(taskFilePath(), twelveTasks());
    }

    // Window first: it still refers to the services.
    void cleanup()
    {
        m_window.reset();
        m_services.reset();
    }

    void commandAfterASortActsOnThePickedTask_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("close (Ctrl+K)") << int(Qt::Key_K);
        QTest::newRow("hide (Ctrl+H)") << int(Qt::Key_H);
        QTest::newRow("clone (Ctrl+D)") << int(Qt::Key_D);
    }

    void commandAfterASortActsOnThePickedTask()
    {
        QFETCH(int, key);
        openWindow();
        clickTaskHeader();
        clickTaskHeader(); // names descending
        // Row 10 of the descending names is Banana, with Apple last on row 11. Ascending, Banana
        // stands on row 1, so a command that remembered the row number would hit Lime.
        clickRow(10);
        const QString picked = nameAt(10);
        QCOMPARE(picked, QStringLiteral("Banana"));
        clickTaskHeader(); // names ascending: the picked task moves to another row
        QCOMPARE(highlighted(), picked);
        QVERIFY(rowOf(picked) != 10);
        QCOMPARE(enabledCommands().size(), 11);
        QTest::keyClick(m_window.get(), static_cast<Qt::Key>(key), Qt::ControlModifier);
        const task* t = storeTask(picked);
        QVERIFY(t);
        const auto& all = m_services->tasks.fullList();
        if (key == Qt::Key_K) {
            QCOMPARE(t->status, std::int64_t(1));
            // One closed task in the whole list shows that no other task was closed as well.
            QCOMPARE(closedCount(), 1);
        } else if (key == Qt::Key_H) {
            QVERIFY(t->hidden);
            QCOMPARE(std::count_if(all.begin(), all.end(), [](const task& x) { return x.hidden; }), 1);
        } else {
            QCOMPARE(all.size(), std::size_t(13));
            // The copy right after its source.
            const auto source = std::find_if(all.begin(), all.end(), [t](const task& x) { return &x == t; });
            QVERIFY(source + 1 != all.end());
            QCOMPARE((source + 1)->name, picked.toStdString());
        }
        QVERIFY(fileBytes() != twelveTasks());
    }

    void searchThatShowsNothingLeavesNoCommandAndEndingItGivesThePickBack()
    {
        openWindow();
        clickRow(rowOf("Fig"));
        auto* field = m_window->findChild<QLineEdit*>("searchField");
        QTest::keyClicks(field, "zzzz");
        QCOMPARE(table()->model()->rowCount(), 0);
        QCOMPARE(enabledCommands(), QStringList());
        QCOMPARE(highlighted(), QString());
        // Neither the shortcuts nor the commands themselves reach the unseen task.
        QTest::keyClick(m_window.get(), Qt::Key_K, Qt::ControlModifier);
        // Called directly, past the disabled actions, because a command has to refuse by itself
        // when no row shows the task.
        m_window->closeTask();
        m_window->btnDeleteTask_Click();
        m_window->hideClicked();
        QCOMPARE(closedCount(), 0);
        QCOMPARE(m_services->tasks.fullList().size(), std::size_t(12));
        QCOMPARE(fileBytes(), twelveTasks());
        // The pick outlived the search unseen. Once Fig has a row again, the highlight and the
        // commands come back without a new click.
        field->clear();
        QCOMPARE(highlighted(), QStringLiteral("Fig"));
        QCOMPARE(enabledCommands().size(), 11);
        QTest::keyClick(m_window.get(), Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(storeTask("Fig")->status, std::int64_t(1));
        QCOMPARE(closedCount(), 1);
    }

    void reloadKeepsThePickOnItsTaskOrDropsIt_data()
    {
        QTest::addColumn<bool>("keepTask");
        QTest::newRow("task still there") << true;
        QTest::newRow("task gone") << false;
    }

    void reloadKeepsThePickOnItsTaskOrDropsIt()
    {
        QFETCH(bool, keepTask);
        openWindow();
        clickRow(rowOf("Lime"));
        // Another program writes the list anew: a new task first, the picked one last or gone.
        std::string rows = twelveTasks();
        // Lime is entry 2 of the names, so its day is 1 + 10 % 12 = 11.
        const std::size_t start = rows.find("1/11/24|Lime|");
        // One past the '^', so that the cut takes the whole row with its end mark.
        const std::size_t end = rows.find('^', start) + 1;
        const std::string lime = rows.substr(start, end - start);
        rows.erase(start, end - start);
        // Lime moves from place 2 of the file to place 12, behind the new task and the eleven
        // others. A pick kept by position would now mean another task.
        rows = "1/1/23|Added elsewhere||1.0|1.0|1.0|1.0|2/1/24|0|0|Open|Low|KEY-NEW|false|9|0|10|0|Acme|Dana^" + rows +
               (keepTask ? lime : std::string());
        tamsel::testing::writeBytes(taskFilePath(), rows);
        // Stands in for the file watcher, so that the test need not wait for it.
        m_window->taskFileChangedOnDisk();
        QVERIFY(rowOf("Added elsewhere") >= 0);
        if (!keepTask) {
            QCOMPARE(highlighted(), QString());
            QCOMPARE(enabledCommands(), QStringList());
            QTest::keyClick(m_window.get(), Qt::Key_K, Qt::ControlModifier);
            QCOMPARE(closedCount(), 0);
            return;
        }
        QCOMPARE(highlighted(), QStringLiteral("Lime"));
        QCOMPARE(enabledCommands().size(), 11);
        QTest::keyClick(m_window.get(), Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(storeTask("Lime")->status, std::int64_t(1));
        QCOMPARE(closedCount(), 1);
        // The status number went from 0 to 1 and its name from Open to Closed, and both must reach
        // the file.
        QVERIFY(fileBytes().find("|Lime|about Lime|1.0|1.0|1.0|1.0|2/1/24|1|0|Closed|") != std::string::npos);
    }

    void downAfterACommandPicksTheNextRow()
    {
        openWindow();
        clickTaskHeader(); // names ascending
        clickRow(3);
        // Read before the command, while the order is known: row 3 is Date and row 4 is Elder.
        const QString next = nameAt(4);
        QTest::keyClick(m_window.get(), Qt::Key_K, Qt::ControlModifier);
        // The command ends with no row picked, the keyboard still on the task's row.
        QCOMPARE(highlighted(), QString());
        QCOMPARE(enabledCommands(), QStringList());
        QCOMPARE(table()->currentIndex().row(), 3);
        // Down moves from the current index, which is kept apart from the selection. Had the
        // command lost it, the key would not land on Elder.
        QTest::keyClick(table(), Qt::Key_Down);
        QCOMPARE(highlighted(), next);
        QCOMPARE(m_services->tasks.selectedTask().name, next.toStdString());
        QCOMPARE(enabledCommands().size(), 11);
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here for the test to link.
TAMSEL_UI_TEST(ViewControllerSelectionTest)
#include "view_controller_selection_test.moc"
