// SPDX-License-Identifier: GPL-3.0-or-later
#include "contacts/contact_store.h"
#include "ui/contacts/view_controller_client_mgmt.h"
#include "ui/contacts/view_controller_team_mgmt.h"
#include "model/task_manager.h"
#include "support/test_environment.h"
#include "ui/editor/view_controller_add.h"
#include "ui/editor/view_controller_edit.h"
#include "ui/recording_alerts.h"
#include "ui/ui_test.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace tamsel::contacts;
using tamsel::ui::ContactMgmtScreen;
using tamsel::ui::ViewControllerClientMgmt;
using tamsel::ui::ViewControllerTeamMgmt;

namespace {

// Reads only the item list, so a text that the combo shows without offering it does not turn up
// here. The edit form test relies on that difference.
QStringList items(QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

/// Adds a contact the way a user does: Add on the window, type the name, close the window.
void addThroughScreen(ContactMgmtScreen& screen, const char* name)
{
    screen.show();
    QTest::mouseClick(screen.findChild<QPushButton*>("addButton"), Qt::LeftButton);
    // The editor is found through the current index, so this works only after Add has made the new
    // row's cell current and opened it.
    QWidget* editor = screen.tableView()->indexWidget(screen.tableView()->currentIndex());
    QVERIFY(editor);
    QTest::keyClicks(editor, name);
    QVERIFY(screen.close());
}

} // namespace

// Each test fills the contact store first and builds the form afterwards, because a form takes its
// client and team member lists when it is constructed.
class ContactFormListsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<tamsel::testing::TestServices> m_services;

private slots:
    void init()
    {
        tamsel::testing::resetEnvironment();
        m_services = std::make_unique<tamsel::testing::TestServices>();
    }

    void cleanup() { m_services.reset(); }

    void addFormOffersNamesSavedOnTheScreensBeforeItOpened()
    {
        // Built while the store is still empty, so its list must still count 0 after Globex is
        // saved.
        auto openedEarlier = std::make_unique<tamsel::ui::ViewControllerAdd>(m_services->app);
        {
            ViewControllerClientMgmt clients(m_services->app);
            addThroughScreen(clients, "Globex");
            ViewControllerTeamMgmt team(m_services->app);
            addThroughScreen(team, "Hank Scorpio");
        }

        tamsel::ui::ViewControllerAdd form(m_services->app);
        auto* client = form.findChild<QComboBox*>("client");
        auto* member = form.findChild<QComboBox*>("teamMember");
        QVERIFY(client && member);
        // Comparing whole lists also shows that the two kinds stay apart: Globex must not appear
        // among the team members, nor Hank Scorpio among the clients.
        QCOMPARE(items(client), QStringList{"Globex"});
        QCOMPARE(items(member), QStringList{"Hank Scorpio"});
        QCOMPARE(client->currentText(), QString()); // offered, not chosen

        // A form that was already open keeps the names as they were when it opened.
        QCOMPARE(openedEarlier->findChild<QComboBox*>("client")->count(), 0);
    }

    void listsSkipNamelessContactsAndOfferARepeatedNameOnce()
    {
        ManagedObjectContext ctx(std::make_shared<PersistentContainer>(), Entity::Clients);
        ctx.insert({0, "Acme", "1"});
        // A contact with no name at all. The four rows Acme, none, Acme, Initech must come out as
        // Acme, Initech; the two Acme rows differ in phone number, so only the name decides what
        // counts as a repeat.
        ctx.insert({});
        ctx.insert({0, "Acme", "2"});
        ctx.insert({0, "Initech", "3"});
        QVERIFY(ctx.save());

        tamsel::ui::ViewControllerAdd form(m_services->app);
        QCOMPARE(items(form.findChild<QComboBox*>("client")), (QStringList{"Acme", "Initech"}));
        QVERIFY(items(form.findChild<QComboBox*>("teamMember")).isEmpty());
    }

    void editFormShowsAClientThatIsNoLongerAContactAndKeepsIt()
    {
        ManagedObjectContext ctx(std::make_shared<PersistentContainer>(), Entity::Clients);
        ctx.insert({0, "Current Client", {}});
        QVERIFY(ctx.save());
        auto& store = m_services->tasks;
        const std::string key =
            store.addTask("", tamsel::testing::kTestNow, "Invoice", "", tamsel::Color{}, tamsel::testing::kTestNow, 0,
                          0, "Open", "Low", false, 9, 0, 10, 0, "Former Client", "");
        // The lookup comes before the form is built, which then shows this task's client.
        QVERIFY(store.findTask(key) >= 0);

        tamsel::ui::ViewControllerEdit form(m_services->app);
        auto* client = form.findChild<QComboBox*>("client");
        QCOMPARE(client->currentText(), QString("Former Client"));
        // The former client is the current text but not an item, so the form must save what it
        // shows rather than a chosen entry.
        QCOMPARE(items(client), QStringList{"Current Client"});
        form.btnEditTask_Click();
        store.findTask(key);
        QCOMPARE(store.selectedTask().client, std::string("Former Client"));
    }
};

// The Q_OBJECT class is declared in a .cpp, so its moc output has to be included after the class.
TAMSEL_UI_TEST(ContactFormListsTest)
#include "contact_form_lists_test.moc"
