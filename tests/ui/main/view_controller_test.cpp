// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/view_controller.h"

#include "app/screen_wiring.h"
#include "ui/cloud/view_controller_cloud_settings.h"
#include "ui/contacts/view_controller_client_mgmt.h"
#include "ui/contacts/view_controller_team_mgmt.h"
#include "ui/messaging/view_controller_sending.h"
#include "ui/messaging/view_controller_settings.h"
#include "ui/notes/view_controller_notes.h"
#include "ui/whiteboard/view_controller_whiteboard.h"

#include "cloud/cloud_record.h"
#include "cloud/cloud_settings.h"
#include "cloud/cloud_sync.h"
#include "cloud/sqlite_cloud_database.h"
#include "model/rule_file.h"
#include "model/task_manager.h"
#include "platform/file_io.h"
#include "platform/services.h"
#include "support/test_environment.h"
#include "ui/editor/view_controller_add.h"
#include "ui/editor/view_controller_edit.h"
#include "ui/main/task_file_watcher.h"
#include "ui/main/task_table_model.h"
#include "ui/recording_alerts.h"
#include "ui/ui_test.h"
#include "ui/util/appearance.h"
#include "ui/util/screens.h"
#include "ui/util/share_menu.h"
#include "ui/util/sound.h"
#include "ui/util/ui_util_qt.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>

using namespace tamsel;
using namespace tamsel::ui;
using tamsel::testing::RecordingAlerts;

namespace {

// Sound player that plays nothing and counts the calls. The count lives in the test, because the
// player itself is handed over to the sound service as a unique_ptr and is out of the test's reach
// afterwards.
struct CountingSound : SoundPlayer
{
    explicit CountingSound(int* plays) : m_plays(plays) {}
    void play() override { ++*m_plays; }
    // Not owned; the int must outlive the player.
    int* m_plays;
};

// Five tasks in no particular date order, written with leading zeros in the dates: the program
// always writes "1/8/24", so the bytes show whether the file was rewritten. "Plan offsite" is
// hidden, "Renew domain" closed.
const char* const kRows[] = {
    "01/08/24|Quarterly report|Compile figures\nsend to board|1.0|0.5|0.25|1.0|01/12/24|0|2|Open|High|"
    "KEY-QUARTERLY|false|9|0|12|30|Acme Corp|Dana^",
    "01/05/24|Call back plumber|kitchen sink leak|0.2|0.4|1.0|0.5|01/05/24|0|1|Open|Medium|KEY-PLUMBER|false|8|5|"
    "8|30|UnAssigned|UnAssigned^",
    "01/03/24|Renew domain||0.75|1.0|0.75|1.0|01/04/24|1|0|Closed|Low|KEY-DOMAIN|false|10|0|10|15|Tamsel|Lee^",
    "01/10/24|Plan offsite|Venue and travel|1.0|0.75|0.875|1.0|01/20/24|0|1|Open|Medium|KEY-OFFSITE|true|13|0|17|"
    "0|Globex|Sam^",
    "01/06/24|Invoice Globex|December hours|1.0|1.0|1.0|1.0|01/09/24|0|2|Open|High|KEY-INVOICE|false|14|0|15|0|"
    "Globex|Dana^",
};

// The rows as one file text. They need no separator, because each ends in its own '^'; the tests
// count these marks to learn how many tasks a file holds.
std::string fixtureText()
{
    std::string s;
    for (const char* r : kRows)
        s += r;
    return s;
}

} // namespace

// Drives the main window as a user would and compares what the table, the task store, the recorded
// alerts and the file say afterwards. init() lays out the five fixture rows, a test opens the
// window itself, and cleanup() takes the window down before the services. Tests that need another
// file, a cloud or a missing folder set these up before the window is made, since it reads its
// list on opening.
class ViewControllerTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<tamsel::testing::TestServices> m_services;
    // Points into m_services, so it is set anew in init() and must not be used after cleanup().
    // Its answers list holds replies for coming questions; notices and confirmations collect what
    // the user was told and asked.
    RecordingAlerts* m_alerts = nullptr;
    // Uses m_services->app and must be destroyed before m_services.
    std::unique_ptr<ViewController> m_window;
    // Counted up by the CountingSound that init() installs.
    int m_plays = 0;

    std::filesystem::path taskFilePath() const { return tamsel::testing::environment().documents / "tamsellist.txt"; }
    std::string fileBytes() const { return tamsel::testing::readBytes(taskFilePath()); }

    // The task file must be in place before this call. Processing the events lets the table get
    // its layout, without which visualRect() would give clickRow() no useful point.
    void openWindow()
    {
        m_window = std::make_unique<ViewController>(m_services->app);
        m_window->show();
        QCoreApplication::processEvents();
    }

    QTableView* table() const { return m_window->findChild<QTableView*>("tblView"); }
    // Null for a name the window does not have; the callers use the result directly.
    QPushButton* button(const char* name) const { return m_window->findChild<QPushButton*>(name); }
    QComboBox* viewSelection() const { return m_window->findChild<QComboBox*>("viewSelection"); }

    QStringList rowNames() const
    {
        QStringList names;
        auto* model = table()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            names << model->index(r, 3).data().toString();
        return names;
    }

    // -1 when the view does not show the task, which clickRow() turns into a test failure.
    int rowOf(const QString& name) const { return rowNames().indexOf(name); }

    // A failed QVERIFY leaves this helper and not the calling test: the failure is recorded and
    // the test goes on without the click.
    void clickRow(int row)
    {
        QVERIFY(row >= 0);
        const QRect rect = table()->visualRect(table()->model()->index(row, 3));
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, rect.center());
    }

    void clickTask(const QString& name) { clickRow(rowOf(name)); }

    // The views used here by index: 0 leaves out hidden tasks, 3 shows hidden ones, 6 shows hidden
    // and visible together and allows moving, 9 shows what is due today.
    void chooseView(int v) { viewSelection()->setCurrentIndex(v); }

    // Searches by the stored name and returns the first match or null. The pointer leads into the
    // store's list, so a test that needs a value after the next change must copy it first.
    const task* storeTask(const std::string& name) const
    {
        for (const task& t : m_services->tasks.fullList())
            if (t.name == name)
                return &t;
        return nullptr;
    }

    // Six names mean that all task buttons are on, an empty list that none is. The tests compare
    // with these two states, since the buttons are switched together.
    QStringList taskButtonsEnabled() const
    {
        QStringList on;
        for (const char* n : {"editButton", "deleteButton", "hideButton", "shareButton", "closeButton", "cloneButton"})
            if (button(n)->isEnabled())
                on << n;
        return on;
    }

private slots:
    void init()
    {
        tamsel::testing::resetEnvironment();
        m_services = std::make_unique<tamsel::testing::TestServices>();
        m_alerts = &m_services->alerts;
        m_plays = 0;
        // The counting player replaces the one in the services before a window exists, so no test
        // makes a sound.
        m_services->sound.setPlayer(std::make_unique<CountingSound>(&m_plays));
        tamsel::testing::writeBytes(taskFilePath(), fixtureText());
    }

    void cleanup()
    {
        m_window.reset();
        m_services.reset();
        // The palette belongs to the application and not to the window, so a test that went dark
        // would otherwise leave the following tests dark.
        QApplication::setPalette(Appearance::palette(false));
    }

    void startsSortedByStartDateInViewZeroWithTaskButtonsDisabled()
    {
        openWindow();
        QCOMPARE(viewSelection()->currentIndex(), 0);
        QCOMPARE(viewSelection()->count(), 11);
        // View 0 leaves out the hidden task; the rest in order of start date.
        QCOMPARE(rowNames(), QStringList({"Renew domain", "Call back plumber", "Invoice Globex", "Quarterly report"}));
        QCOMPARE(taskButtonsEnabled(), QStringList());
        // Reading the file does not rewrite it.
        QCOMPARE(fileBytes(), fixtureText());
        // The cells of a row: times as two digits, the description cut at its line break.
        auto* model = table()->model();
        const int q = rowOf("Quarterly report");
        // The file says 01/08/24; the table shows the date without the zeros.
        QCOMPARE(model->index(q, 0).data().toString(), QStringLiteral("1/8/24"));
        QCOMPARE(model->index(q, 1).data().toString(), QStringLiteral("09:00"));
        QCOMPARE(model->index(q, 2).data().toString(), QStringLiteral("12:30"));
        // The stored text is "Compile figures\nsend to board". The part after the break is
        // replaced by three dots, so the row keeps its height.
        QCOMPARE(model->index(q, 6).data().toString(), QStringLiteral("Compile figures..."));
        QCOMPARE(model->index(q, 10).data().toString(), QStringLiteral("KEY-QUARTERLY"));
        // The four colour numbers of the row, 1.0|0.5|0.25|1.0, come back as the background of its
        // cells.
        QCOMPARE(model->index(q, 0).data(Qt::BackgroundRole).value<QColor>(), toQColor({1.0, 0.5, 0.25, 1.0}));
    }

    void lineBreaksLeftInACellShowAsOneLineWithAMark()
    {
        openWindow();
        task t = m_services->tasks.blankTask();
        t.name = "Two\rlines";
        // Two kinds of break in one text: the pair \r\n, which must give one mark and not two, and
        // the Unicode line separator U+2028.
        t.desc = "Call Ann\r\nthen Bob\u2028and Cy";
        // A break at the very end still shows its mark, followed by the space that otherwise parts
        // it from the next word.
        t.client = "Acme\r";
        m_services->tasks.appendTask(std::move(t));
        // The task was put into the store directly, so the window has to be told to show it.
        m_window->reloadTableData();
        const int row = rowNames().indexOf(QStringLiteral("Two \u23CE lines"));
        QVERIFY2(row >= 0, qPrintable(rowNames().join(", ")));
        auto* model = table()->model();
        QCOMPARE(model->index(row, 6).data().toString(), QStringLiteral("Call Ann \u23CE then Bob \u23CE and Cy"));
        QCOMPARE(model->index(row, 4).data().toString(), QStringLiteral("Acme \u23CE "));
        // The tool tip keeps the text as it is.
        QCOMPARE(model->index(row, 6).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("Call Ann\r\nthen Bob\u2028and Cy"));
    }

    void firstStartWithoutFileShowsEmptyTable()
    {
        // init() wrote the file; taking it away makes this a first start.
        std::filesystem::remove(taskFilePath());
        openWindow();
        QCOMPARE(table()->model()->rowCount(), 0);
        QCOMPARE(taskButtonsEnabled(), QStringList());
        // Opening alone must not create a file. A missing list is no error either, so there is no
        // notice, just the hint in the empty table.
        QVERIFY(!std::filesystem::exists(taskFilePath()));
        QVERIFY(m_alerts->notices.isEmpty());
        auto* hint = m_window->findChild<QLabel*>("emptyHint");
        QVERIFY(hint->isVisible());
        QVERIFY(hint->text().startsWith("No tasks yet."));
    }

    // A failed write must not lose the change or pretend to have saved it. The test piles up two
    // failed changes, refuses to quit with them, then saves both and checks that they are still
    // two separate steps for Undo.
    void failedSaveStaysVisiblyUnsavedUntilRetryWritesIt()
    {
        openWindow();
        m_window->show();
        clickTask("Invoice Globex");
        // The next two writes fail, which covers this clone and the second one further down; the
        // file still equals the fixture after both.
        platform::testing::failNextAtomicWrites(2);
        QTest::mouseClick(button("cloneButton"), Qt::LeftButton);
        // The copy is in the table, the file is as it was, and the window says so until it is saved.
        auto* notice = m_window->findChild<QWidget*>("unsavedNotice");
        QVERIFY(notice->isVisible());
        const QString text = m_window->findChild<QLabel*>("unsavedText")->text();
        QVERIFY2(text.startsWith("1 change(s) not saved: the task list " +
                                 QString::fromStdString(taskFilePath().string()) + " could not be written ("),
                 qPrintable(text));
        // The title bar's modified mark goes along with the notice, and both must vanish together
        // after the retry.
        QVERIFY(m_window->isWindowModified());
        QCOMPARE(fileBytes(), fixtureText());
        QCOMPARE(m_services->tasks.fullList().size(), std::size_t(6));

        // A second change waits behind the first while the file still refuses.
        clickTask("Renew domain");
        QTest::mouseClick(button("cloneButton"), Qt::LeftButton);
        QVERIFY(m_window->findChild<QLabel*>("unsavedText")->text().startsWith("2 change(s) not saved"));
        QCOMPARE(fileBytes(), fixtureText());

        // Quitting asks; No keeps the window and the changes.
        platform::testing::failNextAtomicWrites(1);
        // No to the question, so close() returns false and the window stays.
        m_alerts->answers = {false};
        QVERIFY(!m_window->close());
        QVERIFY(
            m_alerts->confirmations.last().startsWith("Quit and lose the changes that were not saved?|2 change(s)"));
        QVERIFY(m_window->isVisible());

        // Retry writes both, each as a change of its own that Undo takes back.
        QTest::mouseClick(m_window->findChild<QPushButton*>("retrySaveButton"), Qt::LeftButton);
        QVERIFY(!notice->isVisible());
        QVERIFY(!m_window->isWindowModified());
        const std::string bytes = fileBytes();
        // Five fixture rows and two clones.
        QCOMPARE(std::count(bytes.begin(), bytes.end(), '^'), 7);
        // Takes back the second clone alone: 7 rows become 6. Had the retry saved both as one
        // change, 5 would be left.
        m_window->undo();
        const std::string undone = fileBytes();
        QCOMPARE(std::count(undone.begin(), undone.end(), '^'), 6);
        // Nothing is unsaved any more, so closing goes through.
        QVERIFY(m_window->close());
    }

    void anEditSavedOntoATaskDeletedMeanwhileOffersToAddItAgain_data()
    {
        // True when the window reads the other program's file before the user saves; false when
        // the save itself is the first to meet the deletion. The user must see the same question
        // either way.
        QTest::addColumn<bool>("noticed");
        // The answer to that question: true adds the task again, false gives up the edit.
        QTest::addColumn<bool>("addAgain");
        QTest::newRow("deleted and read, added again") << true << true;
        QTest::newRow("deleted and read, discarded") << true << false;
        QTest::newRow("deleted just before the save, added again") << false << true;
        QTest::newRow("deleted just before the save, discarded") << false << false;
    }

    // Both the moment of the deletion and the answer vary. The form has to close in each case, and
    // the store and the file must agree on whether the task exists.
    void anEditSavedOntoATaskDeletedMeanwhileOffersToAddItAgain()
    {
        QFETCH(bool, noticed);
        QFETCH(bool, addAgain);
        openWindow();
        clickTask("Invoice Globex");
        m_window->openEditForm();
        auto* form = m_window->findChild<ViewControllerEdit*>();
        QVERIFY(form);
        form->findChild<QLineEdit*>("txtTaskName")->setText("Invoice Globex, corrected");
        // Another program deletes the task (the last row of the fixture).
        std::string without;
        // The bound i + 1 leaves out the last of the five rows, which is the invoice.
        for (std::size_t i = 0; i + 1 < std::size(kRows); ++i)
            without += kRows[i];
        tamsel::testing::writeBytes(taskFilePath(), without);
        if (noticed)
            m_window->taskFileChangedOnDisk();
        // The answer has to be waiting before the click, because the question is asked while the
        // save runs.
        m_alerts->answers = {addAgain};
        QTest::mouseClick(form->findChild<QPushButton*>("btnEditTask"), Qt::LeftButton);
        QTRY_VERIFY(!form->isVisible());
        QCoreApplication::processEvents();
        // One question, not two, and it uses the name the task had before the edit, since that is
        // the name the user knows it by.
        QCOMPARE(m_alerts->confirmations,
                 QStringList({"This task was deleted by another program while you edited it.|Add “Invoice Globex” "
                              "again with your changes? No discards them."}));
        const std::string bytes = fileBytes();
        if (addAgain) {
            // The new name stands beside the old description, so the task comes back whole and not
            // just with the edited field.
            QVERIFY(bytes.find("|Invoice Globex, corrected|December hours|") != std::string::npos);
            QVERIFY(bytes.find("KEY-INVOICE") != std::string::npos);
            // It returns under its old key and is the picked task again.
            QCOMPARE(m_services->tasks.selectedTask().key, std::string("KEY-INVOICE"));
        } else {
            QVERIFY(bytes.find("KEY-INVOICE") == std::string::npos);
            QCOMPARE(std::count(bytes.begin(), bytes.end(), '^'), 4);
        }
        // Adding again restores the five tasks of the fixture; discarding leaves the four that the
        // other program wrote.
        QCOMPARE(m_services->tasks.fullList().size(), std::size_t(addAgain ? 5 : 4));
    }

    void aListInAMissingFolderNamesTheFolder()
    {
        // Never created, so each attempt to write the list in it fails.
        const std::filesystem::path folder = tamsel::testing::environment().home / "no-such-folder";
        // Opened with a path of its own instead of the fixture's file, which is why the list
        // starts empty and holds one task later.
        m_window = std::make_unique<ViewController>(m_services->app, folder / "list.txt");
        m_window->show();
        m_window->openAddForm();
        auto* form = m_window->findChild<ViewControllerAdd*>();
        QVERIFY(form);
        form->findChild<QLineEdit*>("txtTaskName")->setText("y");
        QTest::mouseClick(form->findChild<QPushButton*>("btnAddTask"), Qt::LeftButton);
        // The save runs after the form is done, so the notice is waited for.
        QTRY_VERIFY(m_window->findChild<QWidget*>("unsavedNotice")->isVisible());
        const QString text = m_window->findChild<QLabel*>("unsavedText")->text();
        QVERIFY2(text.contains("(the folder " + QString::fromStdString(folder.string()) + " does not exist)"),
                 qPrintable(text));
        QCOMPARE(m_services->tasks.fullList().size(), std::size_t(1));
        // The task is still unsaved, so closing asks; Yes lets the window go and drops it.
        m_alerts->answers = {true};
        QVERIFY(m_window->close());
    }

    // The button shows what a click would do next: for a hidden task its tip offers to show it,
    // for a visible one to hide it. The image names are paired with the tips as the window uses
    // them.
    void selectingRowSetsHideButtonByHiddenFlag_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<QString>("image");
        QTest::newRow("hidden") << "Plan offsite"
                                << "Show the selected task again (Ctrl+H)"
                                << "AppHideIcon";
        QTest::newRow("visible") << "Invoice Globex"
                                 << "Hide the selected task (Ctrl+H)"
                                 << "AppShowIcon";
    }

    void selectingRowSetsHideButtonByHiddenFlag()
    {
        QFETCH(QString, name);
        QFETCH(QString, tooltip);
        QFETCH(QString, image);
        openWindow();
        // View 0 would not show "Plan offsite", which is hidden, so there would be no row to
        // click.
        chooseView(6);
        clickTask(name);
        QCOMPARE(m_services->tasks.selectedTask().name, ss(name));
        QCOMPARE(button("hideButton")->toolTip(), tooltip);
        QCOMPARE(button("hideButton")->property("imageName").toString(), image);
        QCOMPARE(taskButtonsEnabled().size(), 6);
        // The property above holds a mere name; this checks that an icon was really found for it.
        QVERIFY(!button("hideButton")->icon().isNull());
    }

    // The highlight in the table and the task picked in the store are two things. Clearing the
    // first from code, without a command or a change of view, must leave the second and the
    // buttons as they are.
    void clearingTheSelectionKeepsButtonsAndStoreSelection()
    {
        openWindow();
        clickTask("Invoice Globex");
        const auto selected = m_services->tasks.selected();
        table()->clearSelection();
        QCOMPARE(m_services->tasks.selected(), selected);
        QCOMPARE(taskButtonsEnabled().size(), 6);
    }

    void clonePutsTheCopyRightAfterItsSourceAndWritesFile()
    {
        openWindow();
        clickTask("Invoice Globex");
        QTest::mouseClick(button("cloneButton"), Qt::LeftButton);
        const auto& all = m_services->tasks.fullList();
        QCOMPARE(all.size(), std::size_t(6));
        // Found by key, because after the clone two tasks have the same name.
        const auto source = std::find_if(all.begin(), all.end(), [](const task& t) { return t.key == "KEY-INVOICE"; });
        // Both checks are needed before the next line may look at source + 1.
        QVERIFY(source != all.end() && source + 1 != all.end());
        const task& copy = *(source + 1);
        QCOMPARE(copy.name, std::string("Invoice Globex"));
        // The copy must not share its source's key. A new key is 36 characters long, the length of
        // a UUID in text form, while KEY-INVOICE has 11.
        QCOMPARE(copy.key.size(), std::size_t(36));
        // Beside its source in the table, and so movable among its neighbours at once.
        QCOMPARE(rowNames().count("Invoice Globex"), 2);
        QCOMPARE(rowNames().lastIndexOf("Invoice Globex"), rowNames().indexOf("Invoice Globex") + 1);
        // The copy is the task picked now, ready for the next command.
        QCOMPARE(m_services->tasks.selectedTask().key, copy.key);
        QCOMPARE(taskButtonsEnabled().size(), 6);
        const std::string bytes = fileBytes();
        // The file keeps the order of the list, with the copy behind its source.
        QVERIFY(bytes.find("KEY-INVOICE") < bytes.find(copy.key));
        QCOMPARE(std::count(bytes.begin(), bytes.end(), '^'), 6);
    }

    void closePlaysSoundMarksClosedAndWritesFile()
    {
        openWindow();
        clickTask("Call back plumber");
        QTest::mouseClick(button("closeButton"), Qt::LeftButton);
        QCOMPARE(m_plays, 1);
        const task* t = storeTask("Call back plumber");
        QCOMPARE(t->status, 1);
        QCOMPARE(t->statusName, std::string("Closed"));
        // The row had |0|1|Open| at this place: the number and the name of the status change
        // together, and the priority and key after them stay.
        QVERIFY(fileBytes().find("|1|1|Closed|Medium|KEY-PLUMBER|") != std::string::npos);
        // View 0 goes on showing closed tasks, so the row is still there with its new status.
        const int row = rowOf("Call back plumber");
        QCOMPARE(table()->model()->index(row, 7).data().toString(), QStringLiteral("Closed"));
        // The command has finished with its task, so a new click is needed before the next one.
        QCOMPARE(taskButtonsEnabled(), QStringList());
        QVERIFY(m_alerts->notices.isEmpty());
    }

    void closingAClosedTaskOnlyTellsTheUser()
    {
        openWindow();
        clickTask("Renew domain");
        QTest::mouseClick(button("closeButton"), Qt::LeftButton);
        QCOMPARE(m_alerts->notices, QStringList({"Task already closed"}));
        QCOMPARE(m_plays, 0);
        QCOMPARE(fileBytes(), fixtureText());
        // Nothing was done to the task, so it stays picked with its buttons on, unlike after a
        // close that succeeded.
        QCOMPARE(taskButtonsEnabled().size(), 6);
    }

    // One button does both ways, depending on the hidden flag of the picked task. The test goes
    // out of view 0 and back from view 3, and checks the flag in the store and in the file each
    // time.
    void hideTakesTaskOutOfViewAndWritesFile()
    {
        openWindow();
        clickTask("Invoice Globex");
        QTest::mouseClick(button("hideButton"), Qt::LeftButton);
        QVERIFY(storeTask("Invoice Globex")->hidden);
        QVERIFY(!rowNames().contains("Invoice Globex"));
        // The tip has turned already, although the row is gone from the view and the buttons are
        // off.
        QCOMPARE(button("hideButton")->toolTip(), QStringLiteral("Show the selected task again (Ctrl+H)"));
        QCOMPARE(button("hideButton")->property("imageName").toString(), QStringLiteral("AppHideIcon"));
        QVERIFY(fileBytes().find("|KEY-INVOICE|true|") != std::string::npos);
        QCOMPARE(taskButtonsEnabled(), QStringList());

        // And back, from the hidden view.
        chooseView(3);
        clickTask("Invoice Globex");
        QTest::mouseClick(button("hideButton"), Qt::LeftButton);
        QVERIFY(!storeTask("Invoice Globex")->hidden);
        QCOMPARE(button("hideButton")->toolTip(), QStringLiteral("Hide the selected task (Ctrl+H)"));
        QVERIFY(fileBytes().find("|KEY-INVOICE|false|") != std::string::npos);
    }

    void deleteAsksWithTheTaskNameAndDeletes()
    {
        openWindow();
        clickTask("Quarterly report");
        // Queued before the click, since the question comes up during it.
        m_alerts->answers = {true};
        QTest::mouseClick(button("deleteButton"), Qt::LeftButton);
        // The recorder joins the two parts of a question with a bar: the warning first, then the
        // name of the task.
        QCOMPARE(m_alerts->confirmations,
                 QStringList({"The task will be deleted locally as well as from the Cloud if present. Are you sure "
                              "you want to delete ?|Quarterly report"}));
        QVERIFY(!storeTask("Quarterly report"));
        QVERIFY(!rowNames().contains("Quarterly report"));
        QVERIFY(fileBytes().find("KEY-QUARTERLY") == std::string::npos);
        QCOMPARE(taskButtonsEnabled(), QStringList());
    }

    // Saying No keeps the task but does not leave things as they were before the click: the list
    // is written in the program's own form, and the pick is given up.
    void deleteAnsweredNoStillRewritesTheFile()
    {
        openWindow();
        clickTask("Quarterly report");
        m_alerts->answers = {false};
        QTest::mouseClick(button("deleteButton"), Qt::LeftButton);
        QVERIFY(storeTask("Quarterly report"));
        QCOMPARE(m_services->tasks.fullList().size(), std::size_t(5));
        const std::string bytes = fileBytes();
        QVERIFY(bytes != fixtureText());
        // The fixture had 01/08/24 here. The missing zeros are the trace of the rewrite.
        QVERIFY(bytes.find("1/8/24|Quarterly report|") != std::string::npos);
        QCOMPARE(taskButtonsEnabled(), QStringList());
    }

    void deleteRunsTheCloudDeleteWithTheKey()
    {
        // The cloud copy holds a record of the task; deleting the task deletes that record too.
        const auto cloudFile = tamsel::testing::environment().home / "cloud.sqlite";
        // The setting leads the window's cloud sync to the same SQLite file that the test opens
        // for itself below, so both see the same records.
        platform::settings().setString(cloud::kCloudLocalFileKey, cloudFile.string());
        auto db = std::make_shared<cloud::SqliteCloudDatabase>(cloudFile);
        cloud::CloudRecord record;
        record.recordType = cloud::kTaskRecordType;
        // Different from the task's key on purpose of the check: the record is to be found through
        // its "key" field, not through its record name.
        record.recordName = "RECORD-INVOICE";
        record.fields["key"] = std::string("KEY-INVOICE");
        // The database answers through a callback. The promise turns this into a plain wait, so
        // that the record is stored before the window opens.
        std::promise<cloud::SaveAnswer> saved;
        db->save(record, [&](cloud::SaveAnswer a) { saved.set_value(std::move(a)); });
        QVERIFY(!saved.get_future().get().error);
        // Asks the database anew on each call, so it can be used in a loop that waits for the
        // count to change.
        const auto storedKeys = [&] {
            std::promise<cloud::QueryAnswer> p;
            db->queryAll(cloud::kTaskRecordType, [&](cloud::QueryAnswer a) { p.set_value(std::move(a)); });
            return p.get_future().get().records.size();
        };
        QCOMPARE(storedKeys(), std::size_t(1));

        cloud::CloudSync sync(m_services->tasks);
        // Set before the window opens, because a window made without a cloud has its cloud
        // commands switched off.
        m_services->app.cloud = &sync;
        openWindow();
        clickTask("Invoice Globex");
        // No answer is queued here, and the recorder then lets the question pass as a Yes.
        QTest::mouseClick(button("deleteButton"), Qt::LeftButton);
        QVERIFY(!storeTask("Invoice Globex"));
        // The cloud's work ends in calls posted to the main thread, which run when the test drains
        // them. The comma expression does this before each new count, and the macro repeats both
        // until no record is left.
        QTRY_VERIFY((tamsel::testing::environment().mainThread->drain(), storedKeys() == 0));
        // The sync is a local object and ends with this function, earlier than cleanup() would
        // run. The window has to be gone by then.
        m_window.reset();
    }

    void moveOutsideGlobalAllViewOnlyTellsTheUser_data()
    {
        QTest::addColumn<QString>("buttonName");
        QTest::addColumn<QString>("notice");
        // The two notices differ by one word, "the", so each direction is compared with its own
        // text.
        QTest::newRow("up") << "upperButton"
                            << "Change to Global-All View to order Tasks.";
        QTest::newRow("down") << "downerButton"
                              << "Change to the Global-All View to order Tasks.";
    }

    void moveOutsideGlobalAllViewOnlyTellsTheUser()
    {
        QFETCH(QString, buttonName);
        QFETCH(QString, notice);
        openWindow();
        clickTask("Call back plumber");
        // A copy, not a reference; a reference to the live list would compare equal to itself
        // whatever the button did.
        const std::vector<task> before = m_services->tasks.fullList();
        QTest::mouseClick(button(buttonName.toLatin1().constData()), Qt::LeftButton);
        QCOMPARE(m_alerts->notices, QStringList({notice}));
        QVERIFY(m_services->tasks.fullList() == before);
        QCOMPARE(fileBytes(), fixtureText());
    }

    // In the right view the next thing a move needs is a picked task. Without one the user is
    // told, and the file is not touched.
    void moveInGlobalAllViewWithoutSelectionAsksForOne()
    {
        openWindow();
        chooseView(6);
        QTest::mouseClick(button("upperButton"), Qt::LeftButton);
        QCOMPARE(m_alerts->notices, QStringList({"Select a Task."}));
        QCOMPARE(fileBytes(), fixtureText());
    }

    void moveDownSwapsFollowsTheTaskAndWritesFile()
    {
        // The invoice starts on the plumber's day: only tasks of the same start day trade places.
        std::string text = fixtureText();
        // Replaces the eight characters of the date and no others. The invoice now shares 5
        // January with the plumber.
        text.replace(text.find("01/06/24|Invoice"), 8, "01/05/24");
        tamsel::testing::writeBytes(taskFilePath(), text);
        openWindow();
        chooseView(6);
        // Stored order after the start-up sort: domain, plumber, invoice, quarterly, offsite.
        clickTask("Call back plumber");
        QTest::mouseClick(button("downerButton"), Qt::LeftButton);
        QCOMPARE(rowNames(), QStringList({"Renew domain", "Invoice Globex", "Call back plumber", "Quarterly report",
                                          "Plan offsite"}));
        // The plumber went from row 1 to row 2, and the highlight went with it instead of staying
        // on the row number.
        QCOMPARE(table()->selectionModel()->selectedRows().first().row(), 2);
        QCOMPARE(m_services->tasks.selectedTask().key, std::string("KEY-PLUMBER"));
        // The selected row changed, so the selection handling enabled the buttons again.
        QCOMPARE(taskButtonsEnabled().size(), 6);
        const std::string bytes = fileBytes();
        // The swap is in the file as well, so it would survive a new start.
        QVERIFY(bytes.find("KEY-INVOICE") < bytes.find("KEY-PLUMBER"));

        // The quarterly report starts on another day: the move is refused and nothing is written.
        QTest::mouseClick(button("downerButton"), Qt::LeftButton);
        QCOMPARE(m_alerts->notices.size(), 1);
        QVERIFY(m_alerts->notices.first().contains("start on different days"));
        QCOMPARE(rowNames(), QStringList({"Renew domain", "Invoice Globex", "Call back plumber", "Quarterly report",
                                          "Plan offsite"}));
        // Compared with the bytes after the first move, not with the fixture, which that move had
        // already replaced.
        QCOMPARE(fileBytes(), bytes);
    }

    void moveFirstTaskUpRewritesUnchangedAndKeepsTheTaskPicked()
    {
        openWindow();
        chooseView(6);
        clickTask("Renew domain");
        // The keyboard way of moving up. The task is on row 0, so there is no neighbour to trade
        // with.
        QTest::keyClick(table(), Qt::Key_Up, Qt::AltModifier);
        QCOMPARE(rowNames().first(), QStringLiteral("Renew domain"));
        // The row stays highlighted, and the buttons agree with it.
        QCOMPARE(table()->selectionModel()->selectedRows().first().row(), 0);
        QCOMPARE(taskButtonsEnabled().size(), 6);
        QVERIFY(fileBytes() != fixtureText());
        // rfind with position 0 asks whether the text starts with this. "Renew domain" is third in
        // the fixture, so the rewrite also saved the start-date order, along with dates without
        // zeros.
        QVERIFY(fileBytes().rfind("1/3/24|Renew domain|", 0) == 0);
    }

    // A change of view gives up the buttons but not the task picked in the store. Since the new
    // view may not show that task, the commands wait for another click.
    void changingTheViewKeepsSelectionButDisablesButtons()
    {
        openWindow();
        clickTask("Invoice Globex");
        const auto selected = m_services->tasks.selected();
        chooseView(9);
        QCOMPARE(m_services->tasks.selected(), selected);
        QCOMPARE(taskButtonsEnabled(), QStringList());
        // Due today (the tests' "now" is 5 January 2024).
        QCOMPARE(rowNames(), QStringList({"Call back plumber"}));
        QCOMPARE(fileBytes(), fixtureText());
    }

    void searchInCapitalsFindsSmallLetters()
    {
        openWindow();
        // Matches "kitchen sink leak", which is a description, so the search looks beyond the task
        // names.
        QTest::keyClicks(m_window->findChild<QLineEdit*>("searchField"), "KITCHEN");
        QCOMPARE(rowNames(), QStringList({"Call back plumber"}));
        QVERIFY(m_services->tasks.isSearching);
        m_window->findChild<QLineEdit*>("searchField")->clear();
        // Back to the four tasks of view 0; the hidden one stays out.
        QCOMPARE(rowNames().size(), 4);
        QVERIFY(!m_services->tasks.isSearching);
    }

    void cloneDuringSearchShowsTheCopyOnlyAfterRefresh()
    {
        openWindow();
        auto* field = m_window->findChild<QLineEdit*>("searchField");
        QTest::keyClicks(field, "globex");
        // "Plan offsite" has Globex as its client and would match too, but it is hidden and view 0
        // leaves it out.
        QCOMPARE(rowNames(), QStringList({"Invoice Globex"}));
        clickTask("Invoice Globex");
        QTest::mouseClick(button("cloneButton"), Qt::LeftButton);
        QCOMPARE(m_services->tasks.fullList().size(), std::size_t(6));
        // The rows found by the search stay as they were; the clone does not run the search again.
        QCOMPARE(rowNames(), QStringList({"Invoice Globex"}));
        // The file holds the whole list, the copy included.
        const std::string bytes = fileBytes();
        QCOMPARE(std::count(bytes.begin(), bytes.end(), '^'), 6);
        chooseView(6);
        // Changing the view does run it again, over the whole list: the invoice and its copy, both
        // of 6 January, then the hidden task of the 10th, which view 6 includes.
        QCOMPARE(rowNames(), QStringList({"Invoice Globex", "Invoice Globex", "Plan offsite"}));
        field->clear();
        QCOMPARE(rowNames().count("Invoice Globex"), 2);
    }

    void deleteDuringSearchThenClearingShowsFullListWithoutIt()
    {
        openWindow();
        auto* field = m_window->findChild<QLineEdit*>("searchField");
        // Dana is in the last field of two rows, the quarterly report and the invoice, and they
        // come up in order of start date.
        QTest::keyClicks(field, "Dana");
        QCOMPARE(rowNames(), QStringList({"Invoice Globex", "Quarterly report"}));
        clickTask("Quarterly report");
        QTest::mouseClick(button("deleteButton"), Qt::LeftButton);
        QCOMPARE(rowNames(), QStringList({"Invoice Globex"}));
        field->clear();
        // Clearing the field must bring back the list as it is now. A list remembered from before
        // the search would still hold the quarterly report.
        QCOMPARE(rowNames(), QStringList({"Renew domain", "Call back plumber", "Invoice Globex"}));
    }

    void headerClicksSortAscendingThenDescendingWithoutWriting()
    {
        openWindow();
        QHeaderView* header = table()->horizontalHeader();
        // The middle of the name column, well away from the edges where the mouse would resize it.
        const int x = header->sectionViewportPosition(3) + header->sectionSize(3) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
        QCOMPARE(rowNames(), QStringList({"Call back plumber", "Invoice Globex", "Quarterly report", "Renew domain"}));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
        QCOMPARE(rowNames(), QStringList({"Renew domain", "Quarterly report", "Invoice Globex", "Call back plumber"}));
        // Sorting by a header changes what is shown and not the order that is saved.
        QCOMPARE(fileBytes(), fixtureText());
    }

    void appearanceSwitchRepaintsRowsInvertedAndBack()
    {
        openWindow();
        // Looks the row up on each call, so it stays right when a change of appearance or view
        // rebuilds the table.
        auto background = [this](const QString& name) {
            return table()->model()->index(rowOf(name), 0).data(Qt::BackgroundRole).value<QColor>();
        };
        // The plumber's colour as the fixture has it, 0.2|0.4|1.0|0.5.
        const Color light{0.2, 0.4, 1.0, 0.5};
        QCOMPARE(background("Call back plumber"), toQColor(light));

        m_services->appearance.setMode(AppearanceMode::Dark);
        QVERIFY(m_services->tasks.isDarkMode());
        // Dark mode shows the light colour inverted. It is a matter of display, so the checks
        // below demand that no inverted number ever gets to the file.
        QCOMPARE(background("Call back plumber"), toQColor(light.inverted()));
        QCOMPARE(taskButtonsEnabled(), QStringList());
        // The file keeps the light colours.
        QCOMPARE(fileBytes(), fixtureText());

        // A write while dark still writes the light colours.
        clickTask("Call back plumber");
        // Hiding is just a handy way to cause a write while the window is dark.
        QTest::mouseClick(button("hideButton"), Qt::LeftButton);
        QVERIFY(fileBytes().find("|Call back plumber|kitchen sink leak|0.2|0.4|1.0|0.5|") != std::string::npos);

        m_services->appearance.setMode(AppearanceMode::Light);
        QVERIFY(!m_services->tasks.isDarkMode());
        // The plumber was hidden above, and view 6 is where it can still be seen.
        chooseView(6);
        QCOMPARE(background("Call back plumber"), toQColor(light));
        // The stored colour has to equal the first one exactly after going dark and back, or
        // repeated switching would slowly alter the tasks.
        QCOMPARE(storeTask("Call back plumber")->color, light);
    }

    void appearanceFollowsTheDesktopWhenAskedTo()
    {
        openWindow();
        // Makes the desktop count as dark, so the result does not depend on the machine that runs
        // the tests.
        m_services->appearance.setDesktopSchemeOverride(1);
        m_window->findChild<QAction*>("appearanceSystem")->trigger();
        QVERIFY(m_services->tasks.isDarkMode());
        QCOMPARE(platform::settings().getString("AppleInterfaceStyle"), std::string("Dark"));
        m_window->findChild<QAction*>("appearanceLight")->trigger();
        // Light is kept as the absence of the setting, not as a value of its own.
        QVERIFY(!platform::settings().contains("AppleInterfaceStyle"));
    }

    // Follows a repeating task through its life: refused rules, a valid one, closing, undoing and
    // taking the rule away. The task is in the list file and its rule in a separate one under the
    // task's key, so each step has to keep the two in line.
    void weeklyTaskFromTheAddFormRepeatsAndMovesOnWhenClosed()
    {
        openWindow();
        auto* undo = m_window->findChild<QAction*>("undo");
        m_window->openAddForm();
        auto* add = m_window->findChild<QDialog*>("ViewControllerAdd");
        QVERIFY(add);
        add->findChild<QLineEdit*>("txtTaskName")->setText("Visit Acme");
        auto* repeat = add->findChild<QComboBox*>("repeatRule");
        QVERIFY(repeat->isEnabled());
        // A text that is no rule is said so and refused when the task is added.
        repeat->setEditText("FREQ=NEVER");
        QCOMPARE(add->findChild<QLabel*>("repeatSummary")->text(), QStringLiteral("Not a repeat rule"));
        QTest::mouseClick(add->findChild<QPushButton*>("btnAddTask"), Qt::LeftButton);
        QCOMPARE(m_alerts->notices.size(), 1);
        // The add is refused as a whole; the task must not slip in without its rule.
        QVERIFY(!storeTask("Visit Acme"));
        // A shorthand for rules is not understood either; the field takes the FREQ= form.
        repeat->setEditText("weekly:mon,thu;count=3");
        QCOMPARE(add->findChild<QLabel*>("repeatSummary")->text(), QStringLiteral("Not a repeat rule"));
        repeat->setEditText("FREQ=WEEKLY;COUNT=3");
        QCOMPARE(add->findChild<QLabel*>("repeatSummary")->text(), QStringLiteral("Every week, 3 times"));
        QTest::mouseClick(add->findChild<QPushButton*>("btnAddTask"), Qt::LeftButton);
        const task* added = storeTask("Visit Acme");
        QVERIFY(added);
        // The key and the date are copied now, since closing changes the list and the pointer may
        // not be used after that.
        const std::string key = added->key;
        const TimePoint first = added->date;
        RuleFile rules;
        // Read from the file again before each check, because this object does not notice what the
        // window writes.
        QVERIFY(rules.load());
        QCOMPARE(rules.rule(key), std::string("FREQ=WEEKLY;COUNT=3"));
        // The mark in front of the name tells that the task repeats. It is part of the shown text,
        // so clickTask() below needs it too.
        QVERIFY(rowNames().contains(QStringLiteral("\u21BB Visit Acme")));

        // Closing it keeps a closed copy and moves the series a week on, as one change.
        clickTask(QStringLiteral("\u21BB Visit Acme"));
        QTest::mouseClick(button("closeButton"), Qt::LeftButton);
        // Picks the task by key. By name it would be unclear which one is meant, as the closed
        // copy is called the same.
        m_services->tasks.findTask(key);
        const task moved = m_services->tasks.selectedTask();
        QCOMPARE(moved.status, 0);
        // Day numbers are subtracted rather than times, so a change of the clock within the week
        // cannot spoil the 7.
        QCOMPARE(m_services->app.calendar.dayNumber(moved.date) - m_services->app.calendar.dayNumber(first), 7);
        // The closed copy has no mark: it is a finished single task, and the repeating one carries
        // the series on.
        QVERIFY(rowNames().contains(QStringLiteral("Visit Acme")));
        QVERIFY(rules.load());
        // One of the three occurrences is used up.
        QCOMPARE(rules.rule(key), std::string("FREQ=WEEKLY;COUNT=2"));
        // A single undo has to remove the closed copy, move the task back and put the rule back to
        // three.
        undo->trigger();
        QCOMPARE(rowNames().count(QStringLiteral("\u21BB Visit Acme")), 1);
        QVERIFY(!rowNames().contains(QStringLiteral("Visit Acme")));
        QVERIFY(rules.load());
        QCOMPARE(rules.rule(key), std::string("FREQ=WEEKLY;COUNT=3"));

        // The edit form shows the rule and can take it away.
        clickTask(QStringLiteral("\u21BB Visit Acme"));
        m_window->openEditForm();
        auto* form = m_window->findChild<ViewControllerEdit*>();
        QVERIFY(form);
        QCOMPARE(form->findChild<QLabel*>("repeatSummary")->text(), QStringLiteral("Every week, 3 times"));
        // The first entry of the list stands for no repeating.
        form->findChild<QComboBox*>("repeatRule")->setCurrentIndex(0);
        QTest::mouseClick(form->findChild<QPushButton*>("btnEditTask"), Qt::LeftButton);
        QVERIFY(rules.load());
        // An empty text is how the rule file answers for a key without a rule.
        QCOMPARE(rules.rule(key), std::string());
        QVERIFY(rowNames().contains(QStringLiteral("Visit Acme")));
    }

    // A reload notice from elsewhere makes the window show the store as it is and save it. The new
    // rows may lie differently, so the task buttons go off until the next click.
    void reloadNotificationRefreshesTableAndWritesFile()
    {
        openWindow();
        clickTask("Invoice Globex");
        // Goes straight into the store, so the window knows nothing of it until the notification
        // below.
        m_services->tasks.addTask("", platform::now(), "Added elsewhere", "", Color{}, platform::now(), 0, 0, "Open",
                                  "Low", false, 8, 0, 9, 0, "", "");
        platform::notifications().post(platform::kReloadNotification);
        QVERIFY(rowNames().contains("Added elsewhere"));
        QVERIFY(fileBytes().find("Added elsewhere") != std::string::npos);
        QCOMPARE(taskButtonsEnabled(), QStringList());
    }

    void updateNotificationShowsLastMessage()
    {
        openWindow();
        auto* status = m_window->findChild<QLabel*>("statusMessageLabel");
        QCOMPARE(status->text(), QString());
        // Set before the notification is posted, because the window reads the message when that
        // arrives.
        m_services->tasks.lastMessage = "No iCloud account";
        platform::notifications().post(platform::kUpdateNotification);
        QCOMPARE(status->text(), QStringLiteral("No iCloud account"));
    }

    void doubleClickOnRowOpensEditFormForIt()
    {
        openWindow();
        const QRect rect = table()->visualRect(table()->model()->index(rowOf("Invoice Globex"), 3));
        // The first click picks the row, so the double click opens the form on a picked task.
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, rect.center());
        auto* form = m_window->findChild<ViewControllerEdit*>();
        QVERIFY(form);
        QCOMPARE(form->findChild<QLineEdit*>("txtTaskName")->text(), QStringLiteral("Invoice Globex"));
        form->close();
    }

    void doubleClickOnEmptyAreaOpensNothing()
    {
        openWindow();
        // Five pixels above the lower edge, below the last of the four rows.
        QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, QPoint(20, table()->viewport()->height() - 5));
        QVERIFY(!m_window->findChild<ViewControllerEdit*>());
    }

    // The three ways of sharing must hand out the same text. What the clipboard gets is checked
    // against the task, and the mail and the saved file are then compared with that.
    void shareMenuCopiesMailsAndSavesTheTaskText()
    {
        openWindow();
        clickTask("Call back plumber");
        // The menu opens on the press already, so the release is sent after it has come up.
        QTest::mousePress(button("shareButton"), Qt::LeftButton);
        QTRY_VERIFY(ShareMenu::current());
        ShareMenu* menu = ShareMenu::current();
        QTest::mouseRelease(button("shareButton"), Qt::LeftButton);

        menu->findChild<QAction*>("shareCopy")->trigger();
        const QString copied = QApplication::clipboard()->text();
        // The file has the start time as 8|5, which is written out as 08:05.
        QVERIFY(copied.startsWith("ToDo\n\nTask: Call back plumber\nStart Date: 1/5/24\nStart Time: 08:05\n"));
        QVERIFY(copied.contains("Task Key: KEY-PLUMBER\n"));

        menu->findChild<QAction*>("shareEmail")->trigger();
        // The services record the address instead of starting a mail program.
        QCOMPARE(m_services->openedUrls.size(), std::size_t(1));
        const QUrl mailed = m_services->openedUrls.front();
        QCOMPARE(mailed.scheme(), QStringLiteral("mailto"));
        QUrlQuery query(mailed);
        QCOMPARE(query.queryItemValue("subject", QUrl::FullyDecoded), QStringLiteral("ToDo: Call back plumber"));
        QString body = query.queryItemValue("body", QUrl::FullyDecoded);
        // The mail body has \r\n as its line ends, so they are turned into \n before the
        // comparison.
        QCOMPARE(body.replace("\r\n", "\n"), copied);
        QVERIFY(m_alerts->notices.isEmpty());

        // Without a mail program the user is told, rather than nothing happening.
        m_services->urlOpenerAnswer = false;
        menu->findChild<QAction*>("shareEmail")->trigger();
        QCOMPARE(m_alerts->notices.size(), 1);
        QVERIFY(m_alerts->notices.front().startsWith("No e-mail program is set up on this computer."));

        const auto saved = tamsel::testing::environment().home / "shared.txt";
        // What the file dialog will return; no dialog appears.
        m_alerts->nextFileName = QString::fromStdString(saved.string());
        menu->findChild<QAction*>("shareSaveToFile")->trigger();
        QCOMPARE(QString::fromStdString(tamsel::testing::readBytes(saved)), copied);
        menu->close();
    }

    void unreadableFileIsKeptAsideAndTheUserToldOnce()
    {
        // The byte e9 followed by a bar is not valid UTF-8, so the file cannot be read as text at
        // all, unlike a file with single bad rows.
        tamsel::testing::writeBytes(taskFilePath(), "1/5/24|Caf\xe9|^");
        openWindow();
        // The notice may come shortly after the window is up, so it is waited for.
        QTRY_COMPARE(m_alerts->notices.size(), 1);
        QCOMPARE(table()->model()->rowCount(), 0);
        const QString notice = m_alerts->notices.first();
        QVERIFY2(notice.contains("tamsellist.txt.unreadable"), qPrintable(notice));
        // The kept file still holds the bytes; the next write tells nobody again.
        QTest::mouseClick(button("addButton"), Qt::LeftButton);
        platform::notifications().post(platform::kReloadNotification);
        QCoreApplication::processEvents();
        QCOMPARE(m_alerts->notices.size(), 1);
    }

    void unreadableRowsAreToldOnceAndKept()
    {
        // Two rows that fail in different ways: the first has three fields, the second a due date
        // with month 13 and day 45.
        const std::string broken = "not|a|task^1/5/24|Bad date|x|1.0|1.0|1.0|1.0|13/45/24|0|0|Open|Low|K|false^";
        tamsel::testing::writeBytes(taskFilePath(), fixtureText() + broken);
        openWindow();
        QTRY_COMPARE(m_alerts->notices.size(), 1);
        QVERIFY2(m_alerts->notices.first().startsWith("2 rows of the task list file could not be read"),
                 qPrintable(m_alerts->notices.first()));
        // Neither a change nor a reload tells again, and the rows stay in the file.
        clickTask("Invoice Globex");
        // The clone causes a write, which is the moment at which rows the program cannot read
        // would be lost if they were not carried along.
        QTest::mouseClick(button("cloneButton"), Qt::LeftButton);
        platform::notifications().post(platform::kReloadNotification);
        QCoreApplication::processEvents();
        QCOMPARE(m_alerts->notices.size(), 1);
        // Both rows are found as one piece, byte for byte and in their old order.
        QVERIFY(tamsel::testing::readBytes(taskFilePath()).find(broken) != std::string::npos);
    }

    void replacementByAnotherProgramIsReloaded()
    {
        openWindow();
        auto* watcher = m_window->findChild<TaskFileWatcher*>();
        QVERIFY(watcher);
        // Counts how often the watcher reports a change. The count is what tells a reload caused
        // by another program from one caused by the window's own write.
        QSignalSpy reloads(watcher, &TaskFileWatcher::changedOnDisk);
        // Another program writes a list with one more task.
        const std::string extra = "1/7/24|From the command line||1.0|1.0|1.0|1.0|1/7/24|0|0|Open|Low|KEY-CLI|false|"
                                  "8|0|9|0|||^";
        QVERIFY(platform::writeFileAtomically(taskFilePath(), fixtureText() + extra).ok);
        // Up to five seconds, because the watcher has to notice the file by itself; the test does
        // not call the window.
        QTRY_VERIFY_WITH_TIMEOUT(rowNames().contains("From the command line"), 5000);
        QCOMPARE(reloads.count(), 1);
        QCOMPARE(m_services->tasks.fullList().size(), std::size_t(6));
        // Our own writes do not come back as changes: the file is not reloaded after them.
        clickTask("Invoice Globex");
        QTest::mouseClick(button("cloneButton"), Qt::LeftButton);
        // Long enough for a mistaken report to turn up. Without the wait the count would be
        // compared before the watcher had a chance to be wrong.
        QTest::qWait(600);
        QCOMPARE(reloads.count(), 1);
        // Six tasks after the reload and the clone.
        QCOMPARE(m_services->tasks.fullList().size(), std::size_t(7));
    }

    void reloadWhileEditingKeepsTheFormOnItsTask()
    {
        openWindow();
        clickTask("Invoice Globex");
        m_window->openEditForm();
        auto* form = m_window->findChild<ViewControllerEdit*>();
        QVERIFY(form);
        // Another program puts a new task first, so every stored task moves one place.
        const std::string first = "1/2/24|Inserted first||1.0|1.0|1.0|1.0|1/2/24|0|0|Open|Low|KEY-FIRST|false|"
                                  "8|0|9|0|||^";
        // The new row is put in front, so the invoice moves from place 4 to place 5 of the file.
        QVERIFY(platform::writeFileAtomically(taskFilePath(), first + fixtureText()).ok);
        QTRY_VERIFY_WITH_TIMEOUT(storeTask("Inserted first"), 5000);
        form->findChild<QLineEdit*>("txtTaskName")->setText("Invoice Globex, revised");
        QTest::mouseClick(form->findChild<QPushButton*>("btnEditTask"), Qt::LeftButton);
        QVERIFY(storeTask("Invoice Globex, revised"));
        // The edit has to find its task by key. By its old position it would have overwritten a
        // neighbour, which is why the other tasks are looked for as well.
        QCOMPARE(storeTask("Invoice Globex, revised")->key, std::string("KEY-INVOICE"));
        QVERIFY(storeTask("Inserted first"));
        QVERIFY(storeTask("Call back plumber"));
    }

    // Walks through close, edit and add, each with its undo, and compares whole files. Two
    // snapshots serve as landmarks: closed, after the first command, and reopened, after its undo.
    void undoAndRedoNameTheChangeAndRestoreTheFile()
    {
        openWindow();
        // Key shortcuts work in the active window, so this must come before the Ctrl+Z below.
        QApplication::setActiveWindow(m_window.get());
        auto* undo = m_window->findChild<QAction*>("undo");
        auto* redo = m_window->findChild<QAction*>("redo");
        QVERIFY(m_window->menuBar()->actions().at(1)->menu()->actions().contains(undo));
        QVERIFY(!undo->isEnabled());
        QVERIFY(!redo->isEnabled());

        clickTask("Call back plumber");
        QTest::mouseClick(button("closeButton"), Qt::LeftButton);
        const std::string closed = fileBytes();
        QVERIFY(closed.find("|1|1|Closed|Medium|KEY-PLUMBER|") != std::string::npos);
        QVERIFY(undo->isEnabled());
        QCOMPARE(undo->text(), QStringLiteral("Undo Close \u201CCall back plumber\u201D"));
        QVERIFY(!redo->isEnabled());

        QTest::keyClick(table(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(storeTask("Call back plumber")->status, 0);
        // Kept as a snapshot of its own, because it is not the fixture's text: the task is open
        // again, but the dates are now in the program's form.
        const std::string reopened = fileBytes();
        QVERIFY(reopened.find("|0|1|Open|Medium|KEY-PLUMBER|") != std::string::npos);
        QVERIFY(!undo->isEnabled());
        QVERIFY(redo->isEnabled());
        QCOMPARE(redo->text(), QStringLiteral("Redo Close \u201CCall back plumber\u201D"));

        QTest::keyClick(table(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        // Redo must give the same bytes as the first close, not just a closed task.
        QCOMPARE(fileBytes(), closed);
        QCOMPARE(undo->text(), QStringLiteral("Undo Close \u201CCall back plumber\u201D"));
        QVERIFY(!redo->isEnabled());

        // What the edit form saves is a command as well.
        clickTask("Invoice Globex");
        m_window->openEditForm();
        auto* form = m_window->findChild<ViewControllerEdit*>();
        QVERIFY(form);
        form->findChild<QLineEdit*>("txtTaskName")->setText("Invoice Globex, revised");
        QTest::mouseClick(form->findChild<QPushButton*>("btnEditTask"), Qt::LeftButton);
        QVERIFY(fileBytes().find("Invoice Globex, revised") != std::string::npos);
        // Named after the task as it was before the edit.
        QCOMPARE(undo->text(), QStringLiteral("Undo Edit \u201CInvoice Globex\u201D"));
        undo->trigger();
        // Undoing the edit gives back the state after the close, which is the step below it.
        QCOMPARE(fileBytes(), closed);

        // And what the add form adds.
        m_window->openAddForm();
        auto* add = m_window->findChild<QDialog*>("ViewControllerAdd");
        QVERIFY(add);
        add->findChild<QLineEdit*>("txtTaskName")->setText("Water the plants");
        QTest::mouseClick(add->findChild<QPushButton*>("btnAddTask"), Qt::LeftButton);
        QVERIFY(storeTask("Water the plants"));
        QCOMPARE(undo->text(), QStringLiteral("Undo Add \u201CWater the plants\u201D"));
        undo->trigger();
        QVERIFY(!storeTask("Water the plants"));
        QCOMPARE(fileBytes(), closed);
        // The close is now the last change left, so a third undo in a row opens the task again.
        undo->trigger();
        QCOMPARE(fileBytes(), reopened);
    }

    // Three meetings with another program: it changes a different task, deletes the picked task,
    // and renames the task whose close is to be undone. In the first case both changes must
    // survive; in the other two the window has to say why it does nothing and leave the file
    // alone.
    void changeOfAnotherProgramJustBeforeACommandIsKept()
    {
        openWindow();
        // Another program changes the list after the window read it, and the window's command comes
        // before its watcher has noticed.
        auto otherProgram = [this](const std::function<void(TaskManager&)>& change) {
            TaskManager other;
            TaskFile file(taskFilePath());
            file.loadTaskFile(file.readTaskFile(), other);
            change(other);
            QVERIFY(file.writeTaskFile(other));
        };
        clickTask("Call back plumber");
        otherProgram([](TaskManager& other) {
            other.findTask("KEY-INVOICE");
            task t = other.selectedTask();
            t.name = "Invoice Globex, from elsewhere";
            other.editTask(t);
        });
        // The window's store still has the invoice under its old name here. Writing that store as
        // it is would undo the other program's rename.
        QTest::mouseClick(button("closeButton"), Qt::LeftButton);
        const std::string both = fileBytes();
        QVERIFY(both.find("Invoice Globex, from elsewhere") != std::string::npos);
        QVERIFY(both.find("|1|1|Closed|Medium|KEY-PLUMBER|") != std::string::npos);
        QVERIFY(rowNames().contains("Invoice Globex, from elsewhere"));
        QVERIFY(m_alerts->notices.isEmpty());

        // The task was deleted elsewhere: the window says so and writes nothing.
        clickTask("Quarterly report");
        otherProgram([](TaskManager& other) {
            other.findTask("KEY-QUARTERLY");
            other.deleteSelectedTask();
        });
        // The file as the other program left it; the refused command must not change a byte of it.
        const std::string theirs = fileBytes();
        QTest::mouseClick(button("hideButton"), Qt::LeftButton);
        QCOMPARE(m_alerts->notices.size(), 1);
        QVERIFY(m_alerts->notices.first().contains("\u201CQuarterly report\u201D was deleted since"));
        QCOMPARE(fileBytes(), theirs);
        // The refusal also brings the table up to date, so the deleted task cannot be clicked
        // again.
        QVERIFY(!rowNames().contains("Quarterly report"));

        // Undoing the close of a task renamed elsewhere since is refused, and nothing is written.
        otherProgram([](TaskManager& other) {
            other.findTask("KEY-PLUMBER");
            task t = other.selectedTask();
            t.name = "Call back the plumber";
            other.editTask(t);
        });
        const std::string renamed = fileBytes();
        auto* undo = m_window->findChild<QAction*>("undo");
        QCOMPARE(undo->text(), QStringLiteral("Undo Close \u201CCall back plumber\u201D"));
        // The undo would put back the task as it was before the close, and with it the old name,
        // so it is refused.
        undo->trigger();
        QCOMPARE(m_alerts->notices.size(), 2);
        QCOMPARE(m_alerts->notices.last(), QStringLiteral("Cannot undo Close \u201CCall back plumber\u201D: "
                                                          "\u201CCall back plumber\u201D has changed since. "
                                                          "Nothing was changed."));
        QCOMPARE(fileBytes(), renamed);
        // The refused step is dropped rather than offered again, and there is none before it.
        QVERIFY(!undo->isEnabled());
    }

    void pullIsOneChangeUndoneAsOne()
    {
        platform::settings().setString(cloud::kCloudLocalFileKey,
                                       (tamsel::testing::environment().home / "cloud.sqlite").string());
        cloud::CloudSync sync(m_services->tasks);
        m_services->app.cloud = &sync;
        openWindow();
        // The outcome of a cloud run arrives through the main thread's queue, so it is drained on
        // each try. The count includes earlier notices, hence 1 after the push and 2 after the
        // pull.
        const auto waitForNotice = [&](int count) {
            QTRY_VERIFY((tamsel::testing::environment().mainThread->drain(), m_alerts->notices.size() >= count));
        };
        // Puts the five tasks into the cloud file while the plumber is still open.
        m_window->UpdateToCloud();
        waitForNotice(1);
        // Closed here after the push; the pull brings back the cloud's open copy.
        clickTask("Call back plumber");
        QTest::mouseClick(button("closeButton"), Qt::LeftButton);
        const std::string closed = fileBytes();
        // Yes to the question whether local changes may be overwritten.
        m_alerts->answers = {true};
        m_window->UpdateFromCoud();
        waitForNotice(2);
        QCOMPARE(m_alerts->notices.last(), QStringLiteral("Sync from iCloud succesfully!"));
        QCOMPARE(storeTask("Call back plumber")->status, 0);
        QVERIFY(fileBytes() != closed);

        auto* undo = m_window->findChild<QAction*>("undo");
        // A pull may touch many tasks and yet makes one step, and the close from before it stays
        // underneath.
        QCOMPARE(undo->text(), QStringLiteral("Undo Pull from Cloud"));
        undo->trigger();
        // A single undo gives back the whole list, including the closed plumber that the pull had
        // opened.
        QCOMPARE(fileBytes(), closed);
        QCOMPARE(undo->text(), QStringLiteral("Undo Close \u201CCall back plumber\u201D"));
        // The sync ends with this function, so the window that uses it has to go first.
        m_window.reset();
    }

    void cloudCommandsReportTheirOutcome()
    {
        // Without a cloud sync the push and pull are off.
        openWindow();
        auto* push = m_window->findChild<QAction*>("UpdateToCloud");
        auto* pull = m_window->findChild<QAction*>("UpdateFromCoud");
        QVERIFY(!push->isEnabled());
        QVERIFY(!pull->isEnabled());
        // Whether a cloud exists is settled when the window is made, so a new window is needed for
        // the rest.
        m_window.reset();

        // A usable cloud copy first, then one whose file cannot be made (a folder stands there).
        const auto home = tamsel::testing::environment().home;
        const auto usable = home / "cloud.sqlite";
        const auto unusable = home / "cloud-folder";
        // A folder with the name of the database file: SQLite cannot open it, so each run against
        // it fails.
        std::filesystem::create_directories(unusable);
        platform::settings().setString(cloud::kCloudLocalFileKey, usable.string());
        cloud::CloudSync sync(m_services->tasks);
        m_services->app.cloud = &sync;
        openWindow();
        // Fetched again, as the first two pointers belonged to the window that is gone.
        push = m_window->findChild<QAction*>("UpdateToCloud");
        pull = m_window->findChild<QAction*>("UpdateFromCoud");
        QVERIFY(push->isEnabled());
        QVERIFY(pull->isEnabled());
        const auto waitForNotice = [&](int count) {
            QTRY_VERIFY((tamsel::testing::environment().mainThread->drain(), m_alerts->notices.size() >= count));
        };
        m_window->UpdateToCloud();
        QVERIFY(!push->isEnabled()); // one run at a time
        waitForNotice(1);
        QVERIFY(push->isEnabled());
        // The path is changed between two runs of the same window, so it has to be looked up for
        // each run.
        platform::settings().setString(cloud::kCloudLocalFileKey, unusable.string());
        m_window->UpdateToCloud();
        waitForNotice(2);
        QCOMPARE(m_alerts->notices, QStringList({"Sync to iCloud succesfully!", "Error sync to iCloud!"}));

        // Declining the question pulls nothing; agreeing runs the pull, which fails here.
        m_alerts->notices.clear();
        // Used up in order: No for the first pull, Yes for the second.
        m_alerts->answers = {false, true};
        m_window->UpdateFromCoud();
        // Had the run started, the action would be off now, as with the push above.
        QVERIFY(pull->isEnabled());
        QVERIFY(m_alerts->notices.isEmpty());
        m_window->UpdateFromCoud();
        waitForNotice(1);
        QCOMPARE(m_alerts->notices, QStringList({"Error sync from iCloud!"}));
        // Both pulls ask the same, so the first recorded question will do.
        QCOMPARE(m_alerts->confirmations.first(),
                 QStringLiteral("Do you want to update from the Cloud?|Your eventual changes on existing tasks will be "
                                "overwritten. For security reasons, the extra tasks you may have saved locally vs what "
                                "is saved in the Cloud will not be deleted. Please delete these manually as needed."));
        m_window.reset();
    }

    void screenMenusOpenRegisteredScreens()
    {
        openWindow();
        auto* notes = m_window->findChild<QAction*>("openNotes");
        QVERIFY(notes);
        QWidget* openedWith = nullptr;
        // Registers one opener, for the notes. The whiteboard gets none, so its action must stay
        // off.
        m_services->screens.registerOpener(screen::kNotes, [&](QWidget* parent) { openedWith = parent; });
        // The menus set their actions on or off when they are about to open. Sending the signal
        // does this without popping up a menu.
        for (QMenu* menu : m_window->findChildren<QMenu*>())
            emit menu->aboutToShow();
        QVERIFY(notes->isEnabled());
        QVERIFY(!m_window->findChild<QAction*>("openWhiteboard")->isEnabled());
        notes->trigger();
        // The opener gets the main window as the parent for its screen.
        QCOMPARE(openedWith, m_window.get());
    }

    void everyScreenActionIsEnabledOnceTheScreensAreRegistered()
    {
        openWindow();
        tamsel::registerScreens(m_services->app);
        QMenu* window = nullptr;
        // The menu is looked up by its title; the & belongs to it, as it marks the access key.
        for (QMenu* menu : m_window->findChildren<QMenu*>())
            if (menu->title() == QStringLiteral("&Window"))
                window = menu;
        QVERIFY(window);
        emit window->aboutToShow();
        QStringList opening;
        for (QAction* a : window->actions()) {
            // What is left after the separators and the minimize entry are the actions that open a
            // screen.
            if (a->isSeparator() || a->objectName() == QStringLiteral("minimizeWindow"))
                continue;
            opening << a->objectName();
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
        }
        QCOMPARE(opening, QStringList({"openClients", "openTeamMembers", "openSendSchedule", "openNotes",
                                       "openWhiteboard", "openWeek"}));
        // The screens of the other menus too.
        for (const char* name : {"openMessagingSettings", "openCloudSettings", "addEnhancement"})
            QVERIFY2(m_window->findChild<QAction*>(name)->isEnabled(), name);

        // Each action opens its own screen, once, as a window of the main window.
        const std::vector<std::pair<const char*, std::function<QWidget*()>>> opens = {
            {"openClients", [this] { return m_window->findChild<ViewControllerClientMgmt*>(); }},
            {"openTeamMembers", [this] { return m_window->findChild<ViewControllerTeamMgmt*>(); }},
            {"openSendSchedule", [this] { return m_window->findChild<ViewControllerSending*>(); }},
            {"openNotes", [this] { return m_window->findChild<ViewControllerNotes*>(); }},
            {"openWhiteboard", [this] { return m_window->findChild<ViewControllerWhiteboard*>(); }},
            {"openMessagingSettings", [this] { return m_window->findChild<ViewControllerSettings*>(); }},
            {"openCloudSettings", [this] { return m_window->findChild<ViewControllerCloudSettings*>(); }},
        };
        for (const auto& [name, screen] : opens) {
            QVERIFY2(!screen(), name);
            m_window->findChild<QAction*>(name)->trigger();
            // The second time must bring up the screen that is already there; the count of notes
            // screens below would be 2 otherwise.
            m_window->findChild<QAction*>(name)->trigger();
            QWidget* opened = screen();
            // A screen has the main window as its parent but must be a window of its own, not a
            // widget inside it.
            QVERIFY2(opened && opened->isVisible() && opened->isWindow(), name);
        }
        QCOMPARE(m_window->findChildren<ViewControllerNotes*>().size(), 1);
    }

    // The same key can mean different things depending on where the focus is. Delete edits text in
    // the search field and asks to delete a task on the table, so both places are tried.
    void keyboardReachesTheCommands()
    {
        openWindow();
        QApplication::setActiveWindow(m_window.get());
        auto* field = m_window->findChild<QLineEdit*>("searchField");

        // Ctrl+F goes to the search field, where Delete edits the text and deletes no task.
        table()->setFocus();
        clickTask("Invoice Globex");
        QTest::keyClick(table(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(field->hasFocus());
        QTest::keyClicks(field, "abc");
        // Puts the cursor before the a, so that Delete has a letter to remove and "bc" is left.
        field->setCursorPosition(0);
        QTest::keyClick(field, Qt::Key_Delete);
        QCOMPARE(field->text(), QStringLiteral("bc"));
        QVERIFY(m_alerts->confirmations.isEmpty());
        // Escape empties the field, which also ends the search and brings the rows back.
        QTest::keyClick(field, Qt::Key_Escape);
        QCOMPARE(field->text(), QString());

        // On the table: Return edits, Delete asks, Ctrl+D clones, Ctrl+N adds.
        clickTask("Invoice Globex");
        QTest::keyClick(table(), Qt::Key_Return);
        auto* edit = m_window->findChild<ViewControllerEdit*>();
        QVERIFY(edit);
        edit->close();
        // Deleted at once, so that no closed form stays behind as a child of the window.
        delete edit;
        // No, so that the invoice is still there for the clone.
        m_alerts->answers = {false};
        QTest::keyClick(table(), Qt::Key_Delete);
        QCOMPARE(m_alerts->confirmations.size(), 1);
        // Picked again, because even a refused delete gives up the pick.
        clickTask("Invoice Globex");
        QTest::keyClick(table(), Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(m_services->tasks.fullList().size(), std::size_t(6));
        QTest::keyClick(table(), Qt::Key_N, Qt::ControlModifier);
        QVERIFY(m_window->findChild<QDialog*>("ViewControllerAdd"));
    }

    void windowSizeAndColumnWidthsAreRemembered()
    {
        openWindow();
        m_window->resize(1300, 700);
        table()->horizontalHeader()->resizeSection(3, 333);
        m_window->close();
        QCoreApplication::processEvents();
        // The size has to come from what was stored, so the first window is destroyed and a second
        // one is built on the same services.
        m_window.reset();
        openWindow();
        QCOMPARE(table()->horizontalHeader()->sectionSize(3), 333);
        // The window manager may round the restored frame by a pixel.
        QVERIFY2(qAbs(m_window->width() - 1300) <= 2 && qAbs(m_window->height() - 700) <= 2,
                 qPrintable(QStringLiteral("%1x%2").arg(m_window->width()).arg(m_window->height())));
    }
};

// The moc output is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
TAMSEL_UI_TEST(ViewControllerTest)
#include "view_controller_test.moc"
