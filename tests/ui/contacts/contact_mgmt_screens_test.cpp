// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/screen_wiring.h"
#include "contacts/contact_store.h"
#include "ui/contacts/contact_table_model.h"
#include "ui/contacts/view_controller_client_mgmt.h"
#include "ui/contacts/view_controller_team_mgmt.h"
#include "support/log_capture.h"
#include "support/test_environment.h"
#include "ui/recording_alerts.h"
#include "ui/ui_test.h"
#include "ui/util/screens.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace tamsel::contacts;
using namespace tamsel::ui;
using tamsel::testing::readBytes;
using tamsel::testing::writeBytes;

namespace {

// Opens a new container and context on every call, so the result is what has been written to the
// store and not what an open window holds in memory. That is how the tests tell a pending change
// from a saved one.
std::vector<Contact> stored(Entity entity)
{
    return ManagedObjectContext(std::make_shared<PersistentContainer>(), entity).objects();
}

// Writes through a context of its own, separate from the one a screen uses. To a screen this looks
// like another program saving contacts.
void store(Entity entity, const std::vector<Contact>& contacts)
{
    ManagedObjectContext ctx(std::make_shared<PersistentContainer>(), entity);
    for (const auto& c : contacts)
        ctx.insert(c);
    QVERIFY(ctx.save());
}

// Goes to the database file directly, past the contact classes, to set up conditions they offer no
// way to create. Tables named in the statement must already exist, so call store() first.
void sqlOn(const std::string& statement)
{
    sqlite3* db = nullptr;
    sqlite3_open(PersistentContainer::defaultFile().c_str(), &db);
    char* err = nullptr;
    sqlite3_exec(db, statement.c_str(), nullptr, nullptr, &err);
    // SQLite leaves the message null on success, so it serves as both the condition and the
    // failure text.
    QVERIFY2(!err, err);
    sqlite3_close(db);
}

// The caller owns the screen, which keeps using the services and so must be destroyed before
// cleanup() resets them.
std::unique_ptr<ContactMgmtScreen> makeScreen(tamsel::ui::AppServices& services, Entity entity)
{
    if (entity == Entity::Clients)
        return std::make_unique<ViewControllerClientMgmt>(services);
    return std::make_unique<ViewControllerTeamMgmt>(services);
}

/// Types into the cell editor the table has open, as a user does after pressing Add.
QWidget* openEditor(ContactMgmtScreen& screen)
{
    // Only looks the editor up; the typing is left to the caller. The result is null when the
    // current cell has no editor, and it belongs to that one cell, so look it up again after
    // moving to another.
    return screen.tableView()->indexWidget(screen.tableView()->currentIndex());
}

QPushButton* button(QWidget& screen, const char* name)
{
    return screen.findChild<QPushButton*>(name);
}

} // namespace

// Lets QTest carry an Entity in a data column; addColumn and QFETCH need the type to be known to
// the meta-object system. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(tamsel::contacts::Entity)

class ContactMgmtScreensTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<tamsel::testing::TestServices> m_services;
    // Points into m_services, so it is valid only from init() to cleanup() and is set anew for
    // each test.
    tamsel::testing::RecordingAlerts* m_alerts = nullptr;
    // Optional so that capturing starts and stops with each test instead of lasting as long as the
    // test object.
    std::optional<tamsel::testing::LogCapture> m_log;

private slots:
    void init()
    {
        tamsel::testing::resetEnvironment();
        m_services = std::make_unique<tamsel::testing::TestServices>();
        m_alerts = &m_services->alerts;
        // Capturing starts last, so lines logged while the services are built do not count, and
        // cleanup() ends it first.
        m_log.emplace();
    }
    void cleanup()
    {
        m_log.reset();
        m_services.reset();
    }

    void outletsCarryTheirNames()
    {
        ViewControllerClientMgmt clients(m_services->app);
        QVERIFY(clients.findChild<QTableView*>("clientTableView"));
        QVERIFY(clients.findChild<QWidget*>("clientTable"));
        QVERIFY(clients.findChild<QLineEdit*>("nameField"));
        QVERIFY(clients.findChild<ContactTableModel*>("clientTableArray"));
        ViewControllerTeamMgmt team(m_services->app);
        QVERIFY(team.findChild<QTableView*>("teamTable"));
        // The name doubles as the failure message, since one check inside two loops would not
        // otherwise tell which button is absent.
        for (QWidget* w : {static_cast<QWidget*>(&clients), static_cast<QWidget*>(&team)})
            for (const char* name : {"addButton", "removeButton", "okButton"})
                QVERIFY2(button(*w, name), name);
    }

    // Crosses both kinds of contact with both ways of closing, so OK and the close button are held
    // to the same result.
    void typedRowIsSavedWhenTheWindowIsClosed_data()
    {
        QTest::addColumn<Entity>("entity");
        QTest::addColumn<bool>("withOk");
        QTest::newRow("clients, close button") << Entity::Clients << false;
        QTest::newRow("clients, OK") << Entity::Clients << true;
        QTest::newRow("team members, close button") << Entity::TeamMembers << false;
        QTest::newRow("team members, OK") << Entity::TeamMembers << true;
    }
    void typedRowIsSavedWhenTheWindowIsClosed()
    {
        QFETCH(Entity, entity);
        QFETCH(bool, withOk);
        auto screen = makeScreen(m_services->app, entity);
        screen->show();
        QTest::mouseClick(button(*screen, "addButton"), Qt::LeftButton);
        QWidget* editor = openEditor(*screen);
        QVERIFY(editor);
        QTest::keyClicks(editor, "Ann O'Neil");
        QTest::keyClick(editor, Qt::Key_Tab); // on to the phone number
        // Tab has moved the current index to the phone cell, so the earlier pointer no longer
        // stands for the open editor.
        editor = openEditor(*screen);
        QVERIFY(editor);
        QTest::keyClicks(editor, "+15551234567");
        // Still typing in the cell when the window goes away: the text is saved all the same.
        QVERIFY(stored(entity).empty());
        if (withOk)
            QTest::mouseClick(button(*screen, "okButton"), Qt::LeftButton);
        else
            QVERIFY(screen->close());
        // close() is not called on the OK path, so this shows that the button itself closes the
        // window.
        QVERIFY(!screen->isVisible());

        auto saved = stored(entity);
        QCOMPARE(saved.size(), std::size_t(1));
        QCOMPARE(saved[0].name, std::optional<std::string>("Ann O'Neil"));
        // The name was committed by Tab, but the number was still in its editor. It can reach the
        // store only if closing commits the open editor before saving.
        QCOMPARE(saved[0].phoneNo, std::optional<std::string>("+15551234567"));
        // The other kind must stay empty, which catches a screen that saves into the wrong table.
        QVERIFY(stored(entity == Entity::Clients ? Entity::TeamMembers : Entity::Clients).empty());
        QVERIFY(m_alerts->notices.isEmpty());
    }

    void untouchedNewRowSavesAsAbsentAndShowsEmptyNextTime()
    {
        {
            ViewControllerTeamMgmt screen(m_services->app);
            screen.show();
            QTest::mouseClick(button(screen, "addButton"), Qt::LeftButton);
            // Escape drops the editor but not the row that Add has already inserted.
            QTest::keyClick(openEditor(screen), Qt::Key_Escape);
            screen.close();
        }
        auto saved = stored(Entity::TeamMembers);
        QCOMPARE(saved.size(), std::size_t(1));
        // A cell that was never filled must be stored as no value, which is not equal to an empty
        // string here.
        QCOMPARE(saved[0].name, std::nullopt);
        QCOMPARE(saved[0].phoneNo, std::nullopt);

        // A second screen loads the row back from the store: the row still counts, and its absent
        // name is shown as empty text.
        ViewControllerTeamMgmt again(m_services->app);
        QCOMPARE(again.tableView()->model()->rowCount(), 1);
        QCOMPARE(again.tableView()->model()->index(0, 0).data().toString(), QString());
    }

    void clearingACellMakesTheValueAbsent()
    {
        store(Entity::Clients, {{0, "Acme", "+1555"}});
        ViewControllerClientMgmt screen(m_services->app);
        screen.show();
        auto* model = screen.tableView()->model();
        // An empty text set through the model must become an absent value, while the name in the
        // same row stays as it was.
        QVERIFY(model->setData(model->index(0, ContactTableModel::PhoneColumn), QString(), Qt::EditRole));
        screen.close();
        QCOMPARE(stored(Entity::Clients)[0].phoneNo, std::nullopt);
        QCOMPARE(stored(Entity::Clients)[0].name, std::optional<std::string>("Acme"));
    }

    void removeTakesTheSelectedRowsEvenWhenSorted()
    {
        store(Entity::Clients, {{0, "Bravo", "2"}, {0, "alpha", "1"}, {0, "Charlie", "3"}});
        ViewControllerClientMgmt screen(m_services->app);
        screen.show();
        auto* remove = button(screen, "removeButton");
        QVERIFY(!remove->isEnabled()); // nothing selected, nothing to remove
        // Clicking a disabled button does nothing, so all three rows must remain.
        QTest::mouseClick(remove, Qt::LeftButton);
        QCOMPARE(screen.tableView()->model()->rowCount(), 3);

        // Sort by name, descending: Charlie, Bravo, alpha. Select the first two rows shown.
        screen.tableView()->sortByColumn(ContactTableModel::NameColumn, Qt::DescendingOrder);
        // Pins the sort as one that ignores case: by plain character codes, lower-case alpha would
        // come first in descending order.
        QCOMPARE(screen.tableView()->model()->index(0, 0).data().toString(), QString("Charlie"));
        screen.tableView()->selectRow(0);
        // Select adds to the selection where selectRow() would replace it, and Rows widens the
        // single index to its whole row.
        screen.tableView()->selectionModel()->select(screen.tableView()->model()->index(1, 0),
                                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QVERIFY(remove->isEnabled());
        QTest::mouseClick(remove, Qt::LeftButton);
        QCOMPARE(screen.tableView()->model()->rowCount(), 1);
        QVERIFY(stored(Entity::Clients).size() == 3); // not written before the window closes
        screen.close();

        auto saved = stored(Entity::Clients);
        QCOMPARE(saved.size(), std::size_t(1));
        // Shown rows 0 and 1 are Charlie and Bravo, but in stored order rows 0 and 1 are Bravo and
        // alpha. Had the shown numbers been used on the stored order, Charlie would be left; alpha
        // remaining proves that they are mapped back.
        QCOMPARE(saved[0].name, std::optional<std::string>("alpha"));
    }

    void nameFieldEditsTheSelectedClientAndNameChangeOnlyTraces()
    {
        store(Entity::Clients, {{0, "Old name", "1"}, {0, "Other", "2"}});
        ViewControllerClientMgmt screen(m_services->app);
        screen.show();
        auto* field = screen.nameField();
        QVERIFY(!field->isEnabled());
        // Making a row current is what fills the name field, which is disabled until then.
        screen.tableView()->setCurrentIndex(screen.tableView()->model()->index(0, 0));
        QCOMPARE(field->text(), QString("Old name"));

        // Cleared so that the next comparison can demand exactly one line, whatever was logged
        // while the screen opened.
        m_log->clear();
        screen.nameChange();
        QCOMPARE(m_log->lines(), std::vector<std::string>{"Name Change"});
        QVERIFY(!screen.managedObjectContext()->hasChanges());

        field->setText("New name");
        // setText() does not emit editingFinished, so the test emits it to stand for the user
        // leaving the field.
        emit field->editingFinished();
        QCOMPARE(screen.tableView()->model()->index(0, 0).data().toString(), QString("New name"));
        screen.close();
        QCOMPARE(stored(Entity::Clients)[0].name, std::optional<std::string>("New name"));
        QCOMPARE(stored(Entity::Clients)[1].name, std::optional<std::string>("Other"));
    }

    void unopenableStoreIsReportedOnceAndLeftAsItWas()
    {
        const auto file = PersistentContainer::defaultFile();
        const std::string bytes = "these are not the contacts you are looking for";
        writeBytes(file, bytes);

        ViewControllerClientMgmt screen(m_services->app);
        screen.show();
        // Retries for a while because the notice need not have been raised by the time show()
        // returns.
        QTRY_COMPARE(m_alerts->notices.size(), 1);
        QVERIFY2(m_alerts->notices[0].contains("could not be opened"), qPrintable(m_alerts->notices[0]));
        QVERIFY(m_alerts->notices[0].contains(QString::fromStdString(file.string())));
        QCOMPARE(screen.tableView()->model()->rowCount(), 0);
        QVERIFY(m_log->contains("Unable to Add Persistent Store"));

        // Nothing is loaded, so nothing can be added, and the window says so where the rows would be.
        QVERIFY(!button(screen, "addButton")->isEnabled());
        auto* hint = screen.findChild<QLabel*>("emptyHint");
        QVERIFY(hint->isVisible());
        QVERIFY2(hint->text().contains("could not be opened") && hint->text().contains("Nothing can be added"),
                 qPrintable(hint->text()));
        screen.close();

        // Opening the window again says nothing new about the store, which is still as it was.
        screen.show();
        // Runs the event loop briefly so that a late second notice would have time to arrive and
        // be counted.
        QTest::qWait(20);
        QCOMPARE(m_alerts->notices.size(), 1);
        QVERIFY(!button(screen, "addButton")->isEnabled());
        // Neither opening nor closing may replace or repair a file that could not be read as a
        // store.
        QCOMPARE(readBytes(file), bytes);
        screen.close();

        // Once the file is out of the way, opening the window again opens the store.
        std::filesystem::remove(file);
        // The same screen object is used throughout, so the store must be tried again on each show
        // and not just at construction.
        screen.show();
        QVERIFY(button(screen, "addButton")->isEnabled());
        QTest::mouseClick(button(screen, "addButton"), Qt::LeftButton);
        QTest::keyClicks(openEditor(screen), "After the retry");
        screen.close();
        QCOMPARE(stored(Entity::Clients).size(), std::size_t(1));
        QCOMPARE(stored(Entity::Clients)[0].name, std::optional<std::string>("After the retry"));
        QCOMPARE(m_alerts->notices.size(), 1);
    }

    void failedSaveIsReportedAndKeptUntilItCanBeWritten()
    {
        store(Entity::TeamMembers, {{0, "Existing", "1"}});
        // Refuses inserts only. The screen can still load Existing, and the failure comes when the
        // new row is saved; the message in RAISE is the one looked for in the confirmation below.
        sqlOn("CREATE TRIGGER refuse BEFORE INSERT ON TeamMembers BEGIN SELECT RAISE(ABORT, 'disk says no'); END");

        ViewControllerTeamMgmt screen(m_services->app);
        screen.show();
        QTest::mouseClick(button(screen, "addButton"), Qt::LeftButton);
        QTest::keyClicks(openEditor(screen), "Newcomer");

        // Closing asks before it lets the typed row go; declining keeps the window and the row.
        m_alerts->answers = {false};
        QVERIFY(!screen.close());
        QVERIFY(screen.isVisible());
        QCOMPARE(m_alerts->confirmations.size(), 1);
        QVERIFY2(m_alerts->confirmations[0].contains("could not be saved") &&
                     m_alerts->confirmations[0].contains("disk says no"),
                 qPrintable(m_alerts->confirmations[0]));
        // Existing plus Newcomer: the refused save must not drop the pending row from the table.
        QCOMPARE(screen.tableView()->model()->rowCount(), 2);

        // Closing anyway is told nothing more; the store is unchanged.
        QVERIFY(screen.close());
        // Each failed attempt to close asks again, so the count goes from 1 to 2, and the failure
        // is never raised as a notice as well.
        QCOMPARE(m_alerts->confirmations.size(), 2);
        QVERIFY(m_alerts->notices.isEmpty());
        QCOMPARE(stored(Entity::TeamMembers).size(), std::size_t(1));

        // Reopened, the window still holds the unsaved row; once the store accepts it, closing saves it.
        screen.show();
        // Showing a window normally reloads from the store, but a reload here would leave one row.
        // Unsaved changes must take precedence.
        QCOMPARE(screen.tableView()->model()->rowCount(), 2);
        sqlOn("DROP TRIGGER refuse");
        screen.close();
        // The count is still 2 because a save that succeeds asks nothing.
        QCOMPARE(m_alerts->confirmations.size(), 2);
        QCOMPARE(stored(Entity::TeamMembers).size(), std::size_t(2));
        QCOMPARE(stored(Entity::TeamMembers)[1].name, std::optional<std::string>("Newcomer"));
    }

    // The counterpart to the failed save: with nothing unsaved, showing the window again must pick
    // up rows written by another context while it was hidden.
    void reopenedWindowShowsWhatOthersSavedMeanwhile()
    {
        ViewControllerClientMgmt screen(m_services->app);
        screen.show();
        screen.close();
        store(Entity::Clients, {{0, "Added by the command line", {}}});
        screen.show();
        QCOMPARE(screen.tableView()->model()->rowCount(), 1);
    }

    void menuOpenerShowsOneWindowPerParent()
    {
        // The screens have to be registered before open() can find them by key.
        tamsel::registerScreens(m_services->app);
        QWidget mainWindow;
        QVERIFY(m_services->screens.open(tamsel::ui::screen::kClients, &mainWindow));
        // Opening the same key for the same parent again must succeed and bring up the existing
        // window, so one client window is found below, not two.
        QVERIFY(m_services->screens.open(tamsel::ui::screen::kClients, &mainWindow));
        QVERIFY(m_services->screens.open(tamsel::ui::screen::kTeamMembers, &mainWindow));
        auto clients = mainWindow.findChildren<ViewControllerClientMgmt*>();
        QCOMPARE(clients.size(), 1);
        QVERIFY(clients[0]->isVisible());
        // The window is a child of the main window, which therefore destroys it, yet it must still
        // be a window of its own and not be embedded in its parent.
        QVERIFY(clients[0]->isWindow());
        QCOMPARE(mainWindow.findChildren<ViewControllerTeamMgmt*>().size(), 1);
    }
};

TAMSEL_UI_TEST(ContactMgmtScreensTest)
#include "contact_mgmt_screens_test.moc"
