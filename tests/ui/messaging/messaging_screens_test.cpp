// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/messaging/view_controller_sending.h"
#include "ui/messaging/view_controller_settings.h"

#include "contacts/contact_store.h"
#include "messaging/messaging_settings.h"
#include "messaging/schedule_run.h"
#include "model/task_manager.h"
#include "platform/services.h"
#include "support/test_environment.h"
#include "ui/recording_alerts.h"
#include "ui/ui_test.h"
#include "core/messaging/loopback_gateway.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <sqlite3.h>

#include <memory>

using namespace tamsel;
using namespace tamsel::messaging;
using tamsel::ui::ViewControllerSending;
using tamsel::ui::ViewControllerSettings;
using namespace std::chrono_literals;

namespace {

/// A keyring that answers but refuses every write.
class RefusingKeyring : public platform::MemoryCredentialStore
{
public:
    // Answers yes, so the refusal comes out only when store() is called, which is at save time.
    bool available() override { return true; }
    bool store(const std::string&, const std::string&, const std::string&) override { return false; }
};

// Looks a widget up by object name and type among all descendants. Callers use the result without
// a check, so a missing name or a different type ends the whole program through qFatal instead of
// failing one test.
template <typename T> T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(name);
    if (!c)
        qFatal("no child %s", name);
    return c;
}

} // namespace

// Qt Test calls init() before and cleanup() after each test function, so a test starts from a
// reset environment with newly built services and whatever it stores itself. The tests drive the
// form through its widgets, then compare with what the settings and the credential store hold.
class MessagingSettingsScreenTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<tamsel::testing::TestServices> m_services;
    // Points into m_services and owns nothing. Whoever replaces m_services has to set this again,
    // as init() and the refusing keyring test do.
    tamsel::testing::RecordingAlerts* m_alerts = nullptr;

    // The screen is built over m_services->app, so it must go before the services do. The tests
    // keep it in a local variable, which is destroyed before cleanup() runs.
    std::unique_ptr<ViewControllerSettings> openScreen()
    {
        auto screen = std::make_unique<ViewControllerSettings>(m_services->app);
        screen->show();
        return screen;
    }

private slots:
    void init()
    {
        // Comes first, so that the services are built over the fresh environment and not over what
        // the previous test left.
        tamsel::testing::resetEnvironment();
        m_services = std::make_unique<tamsel::testing::TestServices>();
        m_alerts = &m_services->alerts;
    }

    void cleanup() { m_services.reset(); }

    void newInstallationShowsAnEmptyFormAndSaysWhereTheSecretLives()
    {
        auto s = openScreen();
        for (const char* name :
             {"secureID", "passPhrase", "sendingPhoneNo", "messageTitle", "testPhoneNo", "messageFooter"})
            QCOMPARE(child<QLineEdit>(s.get(), name)->text(), QString());
        QVERIFY(!child<QCheckBox>(s.get(), "sendSMS")->isChecked());
        QVERIFY(!child<QCheckBox>(s.get(), "overwritePhoneNo")->isChecked());
        QVERIFY(!child<QCheckBox>(s.get(), "oneMessage")->isChecked());
        QCOMPARE(child<QLineEdit>(s.get(), "delayMS")->text(), QString("0"));
        QCOMPARE(child<QLineEdit>(s.get(), "passPhrase")->echoMode(), QLineEdit::Password);
        // The store that the reset environment provides gives this wording. With a keyring that
        // reports itself available the label speaks of the desktop keyring instead, as the refusal
        // test checks.
        QVERIFY(child<QLabel>(s.get(), "keyringStatus")->text().contains("this session only"));
    }

    void saveStoresEveryFieldAndKeepsTheSecretOutOfTheSettingsFile()
    {
        auto s = openScreen();
        QTest::keyClicks(child<QLineEdit>(s.get(), "secureID"), "AC42");
        QTest::keyClicks(child<QLineEdit>(s.get(), "passPhrase"), "tok&en");
        QTest::keyClicks(child<QLineEdit>(s.get(), "sendingPhoneNo"), "+15005550006");
        QTest::keyClicks(child<QLineEdit>(s.get(), "messageTitle"), "Acme");
        QTest::keyClicks(child<QLineEdit>(s.get(), "testPhoneNo"), "+1555");
        QTest::keyClicks(child<QLineEdit>(s.get(), "messageFooter"), "Bye");
        child<QCheckBox>(s.get(), "sendSMS")->setChecked(true);
        QTest::mouseClick(child<QCheckBox>(s.get(), "oneMessage"), Qt::LeftButton);
        // setText() puts the letters in even where a validator would stop them from being typed.
        // The save takes the number out of the mixed text, so "250ms" is stored as 250.
        child<QLineEdit>(s.get(), "delayMS")->setText("250ms");
        QTest::mouseClick(child<QPushButton>(s.get(), "setSettings"), Qt::LeftButton);

        // A save that succeeds closes the window; one that the keyring refuses leaves it open.
        QVERIFY(!s->isVisible());
        // The flags after the footer are sending on, overwriting the number off (its box was not
        // touched), a delay of 250 and one message on.
        const MessagingSettings expected{"AC42", "tok&en", "+15005550006", "Acme", "+1555",
                                         "Bye",  true,     false,          250,    true};
        QCOMPARE(readMessagingSettings() == expected, true);
        // Searches the raw bytes of the file, so the secret would be found under whichever key it
        // had been written.
        QVERIFY(!QString::fromStdString(tamsel::testing::readBytes(platform::settings().file())).contains("tok&en"));

        // Letters only save 0; the form shows the stored values when it appears again.
        s->show();
        QCOMPARE(child<QLineEdit>(s.get(), "passPhrase")->text(), QString("tok&en"));
        QVERIFY(child<QCheckBox>(s.get(), "oneMessage")->isChecked());
        child<QLineEdit>(s.get(), "delayMS")->setText("abc");
        s->setSettings();
        QCOMPARE(platform::settings().getInt(kDelayKey), 0);
    }

    void legacyPlainSecretIsShownAndMovedByTheNextSave()
    {
        // The secret is kept in the credential store under the account SID, so the SID has to be
        // set before the screen opens. It is the name used for the lookup at the end.
        platform::settings().setString(kSidKey, "AC1");
        platform::settings().setString(kLegacySecretKey, "legacy");
        auto s = openScreen();
        QCOMPARE(child<QLineEdit>(s.get(), "passPhrase")->text(), QString("legacy"));
        s->setSettings();
        // Moving takes both halves: the old key is gone from the settings and the keyring has the
        // value. Checking one alone would miss a lost or a duplicated secret.
        QVERIFY(!platform::settings().contains(kLegacySecretKey));
        QCOMPARE(platform::credentialStore().lookup(kSecretKind, "AC1").value_or(""), std::string("legacy"));
    }

    void clearingTheFormAndClosingChangesNothing()
    {
        // Nearly all fields get a value that differs from the cleared form, so a field wrongly
        // written back as empty, off or 0 shows in the final comparison.
        saveMessagingSettings({"AC1", "sec", "+1", "T", "+2", "F", true, true, 99});
        auto s = openScreen();
        // The button empties the widgets only. Nothing reaches the settings without setSettings(),
        // and close() does not call for a save.
        QTest::mouseClick(child<QPushButton>(s.get(), "resetToOriginal"), Qt::LeftButton);
        QCOMPARE(child<QLineEdit>(s.get(), "secureID")->text(), QString());
        QCOMPARE(child<QLineEdit>(s.get(), "delayMS")->text(), QString("0"));
        QVERIFY(!child<QCheckBox>(s.get(), "sendSMS")->isChecked());
        s->close();
        QCOMPARE(readMessagingSettings() == (MessagingSettings{"AC1", "sec", "+1", "T", "+2", "F", true, true, 99}),
                 true);
    }

    void aKeyringThatRefusesTheSecretKeepsTheWindowOpenAndSaysSo()
    {
        // The services from init() were built over the earlier store, so the keyring is installed
        // first and the services are built again. The old alerts object dies with the old
        // services, hence the new pointer.
        platform::setCredentialStore(std::make_shared<RefusingKeyring>());
        m_services = std::make_unique<tamsel::testing::TestServices>(); // over the refusing keyring
        m_alerts = &m_services->alerts;
        auto s = openScreen();
        QVERIFY(child<QLabel>(s.get(), "keyringStatus")->text().contains("desktop keyring"));
        child<QLineEdit>(s.get(), "passPhrase")->setText("sec");
        s->setSettings();
        // Staying open keeps the typed secret in the form, and the single notice tells the user
        // why the window did not close.
        QVERIFY(s->isVisible());
        QCOMPARE(m_alerts->notices.size(), 1);
        QVERIFY(m_alerts->notices[0].contains("keyring did not take"));
    }
};

// Runs the sending window against a gateway on this machine, with contacts and tasks written by
// init(). A run takes one step for each pair of recipient and task. A recipient with a matching
// task in the date range gets a header, one message for each such task and a footer if one is set.
// "Schedules Sent" counts the task messages alone, so the totals expected below follow from the
// contacts and tasks in init(). Settings and contacts are read when the window appears, so a test
// changes them before openScreen() or hides and shows the window again.
class SendingScreenTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<tamsel::testing::LoopbackGateway> m_server;
    std::unique_ptr<tamsel::testing::TestServices> m_services;
    // Points into m_services, so it is valid only as long as the services set up by init() live.
    tamsel::testing::RecordingAlerts* m_alerts = nullptr;

    // Writes through a context of its own, so an open window does not learn of the change from
    // this call. QVERIFY in a helper returns from the helper alone: a failed save marks the test
    // as failed, but the test goes on.
    void addContacts(contacts::Entity entity, std::vector<contacts::Contact> list)
    {
        contacts::ManagedObjectContext ctx(std::make_shared<contacts::PersistentContainer>(), entity);
        for (auto& c : list)
            ctx.insert(c);
        QVERIFY(ctx.save());
    }

    // The task runs from 09:00 to 17:00 on the given day of January 2024. The client and team
    // names decide who is texted about it.
    void addTask(const char* name, const char* client, const char* team, int day)
    {
        auto& cal = platform::calendar();
        m_services->tasks.addTask("", cal.make(2024, 1, day, 9), name, "", {}, cal.make(2024, 1, day, 17), 0, 0, "", "",
                                  false, 9, 0, 17, 0, client, team);
    }

    std::unique_ptr<ViewControllerSending> openScreen()
    {
        auto s = std::make_unique<ViewControllerSending>(m_services->app);
        s->show();
        // Set after show(), so that these dates win over any the window fills in as it appears.
        // Both ends count: the tasks of the 10th and the 11th fall inside, the one of the 20th
        // does not.
        child<QDateEdit>(s.get(), "startSendDate")->setDate(QDate(2024, 1, 10));
        child<QDateEdit>(s.get(), "endSendDate")->setDate(QDate(2024, 1, 11));
        return s;
    }

private slots:
    void init()
    {
        tamsel::testing::resetEnvironment();
        resumePauses();
        m_services = std::make_unique<tamsel::testing::TestServices>();
        m_alerts = &m_services->alerts;
        m_server = std::make_unique<tamsel::testing::LoopbackGateway>();
        setSmsGateway(std::make_shared<SmsGateway>(SmsGateway::Options{1000ms, 2000ms}));
        saveMessagingSettings({"AC5", "sec", "+15005550006", "Acme", "", "", true, false, 0});
        // Needs the running server for its address, and has to be stored before a window opens,
        // because the send buttons are decided as the window appears.
        platform::settings().setString(kGatewayUrlKey, m_server->baseUrl());
        // The third client has a number but no name. It matches no task, yet it still counts as a
        // recipient in the steps.
        addContacts(contacts::Entity::Clients, {{0, "Ann", "+111"}, {0, "Bob", "+222"}, {0, std::nullopt, "+333"}});
        addContacts(contacts::Entity::TeamMembers, {{0, "Tom", "+999"}});
        // The client is written "ANN" and the contact "Ann". The client run expects Ann to get
        // this task, so names have to match regardless of case.
        addTask("Fit boiler", "ANN", "Tom", 10);
        addTask("Paint", "Bob", "Tom", 11);
        // Lies outside the dates set by openScreen(). It adds a step for each recipient but never
        // a message.
        addTask("Far away", "Ann", "Tom", 20);
    }
    void cleanup()
    {
        // Runs are stopped first, while the gateway, the server and the services they may be using
        // still exist. After that these are taken down one by one.
        ScheduleRun::shutdownAll();
        resumePauses();
        setSmsGateway(nullptr);
        m_server.reset();
        m_services.reset();
    }

    void sendButtonsFollowTheSettingsWhenTheWindowAppears()
    {
        auto s = openScreen();
        QVERIFY(child<QPushButton>(s.get(), "sendMsgClients")->isEnabled());
        QVERIFY(child<QPushButton>(s.get(), "sendMsgTeamMembers")->isEnabled());
        // isHidden() tells whether the label itself was hidden, whatever the state of its parents,
        // which isVisible() would mix in.
        QVERIFY(child<QLabel>(s.get(), "sendingHint")->isHidden());

        // Switched off while the window is open: nothing changes until it appears again.
        platform::settings().setBool(kNotificationsKey, false);
        QVERIFY(child<QPushButton>(s.get(), "sendMsgClients")->isEnabled());
        s->hide();
        s->show();
        QVERIFY(!child<QPushButton>(s.get(), "sendMsgClients")->isEnabled());
        QVERIFY(!child<QPushButton>(s.get(), "sendMsgTeamMembers")->isEnabled());
        QVERIFY(!child<QLabel>(s.get(), "sendingHint")->isHidden());
    }

    void selectAllCheckboxesSelectAndClearEveryRow()
    {
        auto s = openScreen();
        auto* table = child<QTableWidget>(s.get(), "clientsTable");
        QCOMPARE(table->rowCount(), 3);
        // setChecked() emits toggled() but not clicked(), so the selection has to follow the state
        // of the box and not just a mouse click.
        child<QCheckBox>(s.get(), "allClients")->setChecked(true);
        QCOMPARE(table->selectionModel()->selectedRows().size(), 3);
        child<QCheckBox>(s.get(), "allClients")->setChecked(false);
        QCOMPARE(table->selectionModel()->selectedRows().size(), 0);
        child<QCheckBox>(s.get(), "allTeamMembers")->setChecked(true);
        QCOMPARE(child<QTableWidget>(s.get(), "teamMembers")->selectionModel()->selectedRows().size(), 1);
    }

    void aClientRunSendsShowsTheSummaryAndReportsEachAnswer()
    {
        // The pause between messages keeps the run under way while the lines after the click look
        // at the busy state.
        platform::settings().setInt(kDelayKey, 30);
        auto s = openScreen();
        child<QCheckBox>(s.get(), "allClients")->setChecked(true);
        auto* send = child<QPushButton>(s.get(), "sendMsgClients");
        QTest::mouseClick(send, Qt::LeftButton);
        QVERIFY(!send->isEnabled());
        QVERIFY(!child<QPushButton>(s.get(), "sendMsgTeamMembers")->isEnabled());
        QCOMPARE(child<QLabel>(s.get(), "sendingInfo")->text(), QString("Sending..."));
        QCOMPARE(child<QProgressBar>(s.get(), "progressBar")->maximum(), 9);

        // 3 recipients x 3 tasks; Ann: header + Fit boiler, Bob: header + Paint, the nameless client nothing.
        // The line after the summary counts what did not get through, once every answer is in.
        QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>(s.get(), "sendingInfo")->text(),
                                  QString("Steps Performed:9 Schedules Sent:2\nRefused or failed: 0 of 4 messages"),
                                  10000);
        QVERIFY(send->isEnabled());
        QVERIFY(m_server->waitFor(4));
        auto* report = child<QTableWidget>(s.get(), "runReport");
        QCOMPARE(report->rowCount(), 4);
        // The report columns are name, number, message and answer. A row begins as soon as its
        // message is listed and its answer arrives later, so the check is repeated until the text
        // is there.
        for (int row = 0; row < 4; ++row)
            QTRY_VERIFY(report->item(row, 3)->text().startsWith("Accepted (HTTP 201)"));
        QCOMPARE(report->item(0, 0)->text(), QString("Ann"));
        QCOMPARE(report->item(0, 1)->text(), QString("+111"));
        // Row 0 is Ann's header and row 1 her task, in sending order. The message reads start-end,
        // task name, then the team member.
        QCOMPARE(report->item(1, 2)->text(), QString("1/10/24 09:00AM-1/10/24 05:00PM Fit boiler-Tom"));
        // The nameless client is the last recipient the run worked through, although it got no
        // message.
        QCOMPARE(s->sendingClientTask().phoneNo, std::string("+333"));

        // The report is saved as a file.
        m_alerts->nextFileName = QString::fromStdString((tamsel::testing::environment().home / "report.txt").string());
        QTest::mouseClick(child<QPushButton>(s.get(), "saveReport"), Qt::LeftButton);
        const std::string saved = tamsel::testing::readBytes(tamsel::testing::environment().home / "report.txt");
        QVERIFY(saved.find("1. Header to Ann <+111>: Accepted (HTTP 201)") != std::string::npos);
        QVERIFY(saved.find("Steps Performed:9 Schedules Sent:2") != std::string::npos);
        // The stored secret is "sec", so no contact, task or title in this test may contain those
        // letters.
        QVERIFY(saved.find("sec") == std::string::npos);
    }

    void aContactWithoutANumberIsNamedBeforeTheRunAndLeftOut()
    {
        addContacts(contacts::Entity::Clients, {{0, "Cy", ""}});
        // Gives Cy a task inside the date range, so the missing number is the one reason why
        // nothing can be sent.
        addTask("Cy's roof", "Cy", "Tom", 10);
        auto s = openScreen();
        auto* table = child<QTableWidget>(s.get(), "clientsTable");
        // Finds the row by its text, so the test does not depend on the order of the list. The
        // item is checked for null first, as a row may lack one.
        for (int row = 0; row < table->rowCount(); ++row)
            if (table->item(row, 0) && table->item(row, 0)->text() == "Cy")
                table->selectRow(row);
        // Cy alone: nothing can go, and the window says so.
        s->SendScheduleToClients();
        QCOMPARE(m_alerts->notices.size(), 1);
        QVERIFY2(m_alerts->notices[0].startsWith("1 selected contact(s) have no phone number and will not be texted: "
                                                 "Cy."),
                 qPrintable(m_alerts->notices[0]));
        QVERIFY(!ScheduleRun::active());

        // With Ann: the question first; No sends nothing, Yes sends to Ann only.
        child<QCheckBox>(s.get(), "allClients")->setChecked(true);
        // Queues a single answer, which the first question uses up. The second call finds none
        // queued and goes ahead, which is the Yes case.
        m_alerts->answers = {false};
        s->SendScheduleToClients();
        QCOMPARE(m_alerts->confirmations.size(), 1);
        QVERIFY(m_alerts->confirmations[0].endsWith("|Send the schedule to the others?"));
        QVERIFY(!ScheduleRun::active());
        s->SendScheduleToClients();
        // Cy is left out, so 3 recipients x 4 tasks make 12 steps, with one task message each for
        // Ann and Bob. section() keeps the first line and drops the count of refused messages.
        QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>(s.get(), "sendingInfo")->text().section('\n', 0, 0),
                                  QString("Steps Performed:12 Schedules Sent:2"), 10000);
        QVERIFY(m_server->waitFor(4));
        // Ann and Bob are both selected and have a number, so either may appear in a request.
        for (const auto& r : m_server->requests())
            QVERIFY(r.param("To") == "+111" || r.param("To") == "+222");
    }

    void theSummaryAndTheButtonsWaitForTheLastMessage()
    {
        platform::settings().setInt(kDelayKey, 150);
        platform::settings().setString(kMessageFooterKey, "Bye");
        auto s = openScreen();
        child<QTableWidget>(s.get(), "teamMembers")->selectRow(0);
        QTest::mouseClick(child<QPushButton>(s.get(), "sendMsgTeamMembers"), Qt::LeftButton);
        // Tom: header, two task lines and the footer, 150 ms apart. While they go out no second run starts.
        QTest::qWait(200);
        // Four messages with three pauses of 150 ms need at least 450 ms, so after 200 ms the run
        // cannot be finished.
        QVERIFY(ScheduleRun::active());
        QVERIFY(!child<QPushButton>(s.get(), "sendMsgClients")->isEnabled());
        // Called directly because the disabled button would swallow a click. The method has to
        // turn down a second run by itself.
        s->SendScheduleToClients();
        QVERIFY(child<QLabel>(s.get(), "sendingInfo")->text().contains("still sending"));
        // One recipient x 3 tasks make 3 steps. Two of the tasks fall inside the dates, and the
        // header and footer are not counted as schedules.
        QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>(s.get(), "sendingInfo")->text().section('\n', 0, 0),
                                  QString("Steps Performed:3 Schedules Sent:2"), 10000);
        // Header, two tasks and footer. A second run slipping through would have changed this
        // number.
        QCOMPARE(s->report()->size(), std::size_t(4));
        QVERIFY(m_server->waitFor(4));
        QVERIFY(child<QPushButton>(s.get(), "sendMsgClients")->isEnabled());
    }

    void refusedMessagesAreCountedAfterTheSummaryAndTheMessageKeepsItsRoom()
    {
        m_server->setMode(tamsel::testing::LoopbackGateway::Mode::Refuse);
        // A very long answer, which would push the other columns out of view if the table sized
        // itself to the text.
        m_server->setRefuseMessage(std::string(400, 'w'));
        auto s = openScreen();
        child<QTableWidget>(s.get(), "clientsTable")->selectRow(0);
        QTest::mouseClick(child<QPushButton>(s.get(), "sendMsgClients"), Qt::LeftButton);
        // Ann has one task inside the dates, so her header and that task make 2 messages. The task
        // still counts under "Schedules Sent" when the gateway refuses it; the second line tells
        // what became of it.
        QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>(s.get(), "sendingInfo")->text(),
                                  QString("Steps Performed:3 Schedules Sent:1\nRefused or failed: 2 of 2 messages"),
                                  10000);
        auto* report = child<QTableWidget>(s.get(), "runReport");
        QVERIFY(report->item(0, 3)->text().startsWith("Refused (HTTP 400"));
        // However long the answer, every column fits the report's width and the message keeps a good part of it.
        const int width = report->viewport()->width();
        // length() is the sum of all column widths. In a report 800 pixels wide, the columns
        // together may take up to 800 and the message needs at least 200.
        QVERIFY2(report->horizontalHeader()->length() <= width && report->columnWidth(2) >= width / 4,
                 qPrintable(QString("message column %1, all columns %2, width %3")
                                .arg(report->columnWidth(2))
                                .arg(report->horizontalHeader()->length())
                                .arg(width)));
    }

    void everyReportColumnShowsItsWholeTitleBeforeTheFirstRun()
    {
        // Column titles of another language may be longer than the room a narrow first layout gives.
        auto s = openScreen();
        // The layout gives the columns their real widths only once the window is on screen;
        // measured earlier, the sizes would mean little.
        QVERIFY(QTest::qWaitForWindowExposed(s.get()));
        auto* header = child<QTableWidget>(s.get(), "runReport")->horizontalHeader();
        // Column 2, the message, is not measured here. The size hint of a section covers its
        // title, so a smaller section would cut the title off.
        for (int column : {0, 1, 3})
            QVERIFY2(header->sectionSize(column) >= header->sectionSizeHint(column),
                     qPrintable(QString("column %1: %2 < %3")
                                    .arg(column)
                                    .arg(header->sectionSize(column))
                                    .arg(header->sectionSizeHint(column))));
    }

    // Qt Test pairs this with the test of the same name and runs that once per row, with init()
    // and cleanup() around each. An empty gateway stands for the local server, and "said" is the
    // part of the hint to look for.
    void sendingHintSaysWhatKeepsSendingOff_data()
    {
        QTest::addColumn<QString>("sid");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("gateway");
        QTest::addColumn<QString>("said");
        QTest::newRow("no secret") << "AC5"
                                   << ""
                                   << "+1500"
                                   << ""
                                   << "the auth token is missing";
        QTest::newRow("no SID, no sender") << ""
                                           << "sec"
                                           << ""
                                           << ""
                                           << "the account SID and the sending number are missing";
        // Here and in the next row the SID, secret and sender are complete, so the address alone
        // keeps sending off.
        QTest::newRow("plain http elsewhere") << "AC5"
                                              << "sec"
                                              << "+1500"
                                              << "http://sms.example.com"
                                              << "plain http is only allowed to this machine";
        QTest::newRow("not an address") << "AC5"
                                        << "sec"
                                        << "+1500"
                                        << "not an address"
                                        << "not a valid address";
    }

    void sendingHintSaysWhatKeepsSendingOff()
    {
        QFETCH(QString, sid);
        QFETCH(QString, secret);
        QFETCH(QString, sender);
        QFETCH(QString, gateway);
        QFETCH(QString, said);
        // Replaces the working settings from init() before the window opens, since the hint is
        // worked out as it appears.
        saveMessagingSettings(
            {sid.toStdString(), secret.toStdString(), sender.toStdString(), "Acme", "", "", true, false, 0});
        platform::settings().setString(kGatewayUrlKey, gateway.isEmpty() ? m_server->baseUrl() : gateway.toStdString());
        auto s = openScreen();
        QVERIFY(!child<QPushButton>(s.get(), "sendMsgClients")->isEnabled());
        QVERIFY(!child<QLabel>(s.get(), "sendingHint")->isHidden());
        QVERIFY2(child<QLabel>(s.get(), "sendingHint")->text().contains(said),
                 qPrintable(child<QLabel>(s.get(), "sendingHint")->text()));
    }

    void contactsSavedLaterAppearWhenTheWindowComesBack()
    {
        auto s = openScreen();
        auto* table = child<QTableWidget>(s.get(), "clientsTable");
        // Row 1 is Bob. Cleo is added behind him, so a reload that keeps the selection leaves the
        // same row chosen.
        table->selectRow(1);
        addContacts(contacts::Entity::Clients, {{0, "Cleo", "+444"}});
        s->hide();
        s->show();
        QCOMPARE(table->rowCount(), 4);
        QCOMPARE(table->item(3, 0)->text(), QString("Cleo"));
        // The row chosen before stays chosen.
        QCOMPARE(table->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(table->selectionModel()->selectedRows()[0].row(), 1);
    }

    void aLockedContactStoreDoesNotFreezeTheWindow()
    {
        // Another program holds the store in an exclusive transaction (in rollback-journal mode,
        // where that shuts out readers too).
        const auto file = contacts::PersistentContainer::defaultFile();
        sqlite3* holder = nullptr;
        QCOMPARE(sqlite3_open(file.c_str(), &holder), SQLITE_OK);
        // The journal mode has to be set before BEGIN, because SQLite does not change it inside a
        // transaction.
        QCOMPARE(sqlite3_exec(holder, "PRAGMA journal_mode = DELETE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr),
                 SQLITE_OK);
        QElapsedTimer clock;
        clock.start();
        auto s = openScreen();
        // Opening must not sit out a long wait for the lock. The window comes up with empty lists
        // and a hint instead.
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        auto* hint = child<QLabel>(s.get(), "contactsHint");
        QVERIFY(!hint->isHidden());
        QVERIFY2(hint->text().contains("in use by another program"), qPrintable(hint->text()));
        QCOMPARE(child<QTableWidget>(s.get(), "clientsTable")->rowCount(), 0);

        // Once the other program lets go, the lists appear without reopening the window.
        sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(holder);
        // The repeated check keeps the event loop running, which lets the window try the store
        // again by itself.
        QTRY_COMPARE_WITH_TIMEOUT(child<QTableWidget>(s.get(), "clientsTable")->rowCount(), 3, 5000);
        QCOMPARE(child<QTableWidget>(s.get(), "teamMembers")->rowCount(), 1);
        QVERIFY(hint->isHidden());
    }

    void previewListsTheMessagesWithoutSending()
    {
        auto s = openScreen();
        child<QTableWidget>(s.get(), "clientsTable")->selectRow(1);
        QTest::mouseClick(child<QPushButton>(s.get(), "previewClients"), Qt::LeftButton);
        auto* report = child<QTableWidget>(s.get(), "runReport");
        QCOMPARE(report->rowCount(), 2);
        // The header message has three lines: the title from the settings, the client's name and
        // the chosen dates.
        QCOMPARE(report->item(0, 2)->text(), QString("Acme\nClient Schedule: Bob\n1/10/24-1/11/24"));
        QCOMPARE(report->item(1, 3)->text(), QString("Preview, not sent"));
        QVERIFY(child<QLabel>(s.get(), "sendingInfo")->text().contains("2 message(s)"));
        // Gives a message sent by mistake time to reach the server; counting at once could miss
        // it.
        QTest::qWait(50);
        QCOMPARE(m_server->count(), std::size_t(0));
    }

    void closingTheWindowDoesNotStopTheRun()
    {
        platform::settings().setInt(kDelayKey, 50);
        auto s = openScreen();
        child<QCheckBox>(s.get(), "allClients")->setChecked(true);
        QTest::mouseClick(child<QPushButton>(s.get(), "sendMsgClients"), Qt::LeftButton);
        // Destroys the window and does not merely close it, so the rest of the run has to manage
        // without any of its widgets.
        s.reset();
        QVERIFY(m_server->waitFor(4));
        // The server having seen all 4 messages does not yet mean that the run has ended, so this
        // waits for it separately.
        QTRY_VERIFY(!ScheduleRun::active());
    }
};

// Both classes use Q_OBJECT inside a .cpp file, so the moc output has to be included here, after
// their definitions.
TAMSEL_UI_TEST(MessagingSettingsScreenTest)
TAMSEL_UI_TEST(SendingScreenTest)
#include "messaging_screens_test.moc"
