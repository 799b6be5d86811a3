// SPDX-License-Identifier: GPL-3.0-or-later
#include "cloud/caldav_database.h"
#include "cloud/cloud_settings.h"
#include "cloud/cloud_sync.h"
#include "cloud/http_client.h"
#include "cloud/sqlite_cloud_database.h"
#include "core/cloud/radicale_server.h"
#include "ui/cloud/view_controller_cloud_settings.h"
#include "model/task_manager.h"
#include "platform/services.h"
#include "support/test_environment.h"
#include "ui/main/view_controller.h"
#include "ui/recording_alerts.h"
#include "ui/ui_test.h"
#include "ui/util/appearance.h"

#include <httplib.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <future>
#include <map>
#include <thread>

using namespace tamsel;
using tamsel::testing::RecordingAlerts;

namespace {

// Drives the window's cloud commands and the cloud settings form against back ends on this
// machine: an SQLite file, a small HTTP service in a thread and a Radicale server. Each fixture's
// init resets the environment and builds new services; the two window fixtures also write the task
// list and create the CloudSync that the app points to. Answers reach the window through the
// manual main thread, so the waits drain it on each try. Notices, questions and opened addresses
// are recorded by the test services, and the tests compare them as text.
const char* const kList =
    "01/08/24|Quarterly report|Compile figures|1.0|0.5|0.25|1.0|01/12/24|0|2|Open|High|KEY-QUARTERLY|false|9|0|12|30|"
    "Acme Corp|Dana^"
    "01/05/24|Call back plumber|kitchen sink|0.2|0.4|1.0|0.5|01/05/24|0|1|Open|Medium|KEY-PLUMBER|false|8|5|8|30|"
    "UnAssigned|UnAssigned^";

} // namespace

// The SQLite file plays the remote side. The tests look into it through a database object of their
// own, so they check what was stored and not what the window reports.
class CloudWindowTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<tamsel::testing::TestServices> m_services;
    std::unique_ptr<cloud::CloudSync> m_cloud;
    RecordingAlerts* m_alerts = nullptr;
    std::unique_ptr<ui::ViewController> m_window;
    std::filesystem::path m_cloudFile;

    // Work for the main thread runs when a test calls this, which lets a test look at the window
    // between the start of a command and its answer.
    void drain() { tamsel::testing::environment().mainThread->drain(); }
    // Turns the callback of queryAll into a plain return value: the callback fills the promise and
    // get() waits for it. This thread is blocked meanwhile, so the callback must not depend on
    // drain().
    std::vector<cloud::CloudRecord> cloudRecords()
    {
        auto db = std::make_shared<cloud::SqliteCloudDatabase>(m_cloudFile);
        std::promise<cloud::QueryAnswer> p;
        db->queryAll(cloud::kTaskRecordType, [&](cloud::QueryAnswer a) { p.set_value(std::move(a)); });
        return p.get_future().get().records;
    }
    QAction* action(const char* name) { return m_window->findChild<QAction*>(name); }
    QString statusLine() { return m_window->findChild<QLabel*>("statusMessageLabel")->text(); }

private slots:
    void init()
    {
        tamsel::testing::resetEnvironment();
        m_services = std::make_unique<tamsel::testing::TestServices>();
        // The window's cloud sync opens the database the settings choose, as the program's does.
        m_cloud = std::make_unique<cloud::CloudSync>(m_services->tasks);
        // The app gets a bare pointer, so m_cloud has to outlive the window that uses it.
        m_services->app.cloud = m_cloud.get();
        m_alerts = &m_services->alerts;
        // The file lies in this test's own home, which is new after each reset, so no records are
        // left over from another test. No back end is chosen here, and the local file is the one
        // used by default.
        m_cloudFile = tamsel::testing::environment().home / "cloud.sqlite";
        platform::settings().setString(cloud::kCloudLocalFileKey, m_cloudFile.string());
        tamsel::testing::writeBytes(tamsel::testing::environment().documents / "tamsellist.txt", kList);
    }

    void cleanup()
    {
        // Taken down from the user to the used: the window works with the sync object, and the
        // sync object with the services' tasks.
        m_window.reset();
        m_cloud.reset();
        m_services.reset();
    }

    void pushDeleteAndPullThroughTheWindow()
    {
        m_window = std::make_unique<ui::ViewController>(m_services->app);
        m_window->show();
        QVERIFY(action("UpdateToCloud")->isEnabled());

        action("UpdateToCloud")->trigger();
        // While the push runs the window answers, but neither cloud command starts again.
        QVERIFY(!action("UpdateToCloud")->isEnabled());
        QVERIFY(!action("UpdateFromCoud")->isEnabled());
        // Called directly, past the disabled actions, to show that the methods themselves also
        // turn a second start away: no question is asked.
        m_window->UpdateToCloud();
        m_window->UpdateFromCoud();
        QVERIFY(m_alerts->confirmations.isEmpty());
        // The comma expression drains the main thread first and then looks for the notice, again
        // on each retry. Without the drain the answer would stay in the queue.
        QTRY_VERIFY((drain(), !m_alerts->notices.isEmpty()));
        QCOMPARE(m_alerts->notices, QStringList{"Sync to iCloud succesfully!"});
        QVERIFY(action("UpdateToCloud")->isEnabled());
        // One record for each of the two tasks in kList.
        QCOMPARE(cloudRecords().size(), 2u);

        // Deleting a task deletes its record too, without waiting for it.
        m_services->tasks.findTask("KEY-PLUMBER");
        // findTask has also made the plumber task the selected one, and the selected task is the
        // one this deletes.
        m_window->btnDeleteTask_Click();
        // The task leaves the list at once, so this is a plain comparison; its record goes later,
        // so the next check retries.
        QCOMPARE(m_services->tasks.tasks.size(), 1u);
        QTRY_VERIFY((drain(), cloudRecords().size() == 1));

        // Another machine changed the remaining record; the pull brings it in.
        {
            auto db = std::make_shared<cloud::SqliteCloudDatabase>(m_cloudFile);
            // The stored record is copied whole and one field is changed, so the save replaces
            // that record instead of adding another.
            cloud::CloudRecord r = cloudRecords().front();
            r.fields["name"] = std::string("Quarterly report, revised");
            std::promise<cloud::SaveAnswer> p;
            db->save(r, [&](cloud::SaveAnswer a) { p.set_value(std::move(a)); });
            QVERIFY(!p.get_future().get().error);
        }
        m_alerts->notices.clear();
        // The answers are lined up before the command starts, because no user is there when it
        // asks.
        m_alerts->answers = {true, true};
        action("UpdateFromCoud")->trigger();
        QTRY_VERIFY((drain(), !m_alerts->notices.isEmpty()));
        QCOMPARE(m_alerts->notices, QStringList{"Sync from iCloud succesfully!"});
        QCOMPARE(statusLine(), QStringLiteral("----iCloud:Update Complete!----"));
        QCOMPARE(QString::fromStdString(m_services->tasks.tasks.at(0).name),
                 QStringLiteral("Quarterly report, revised"));
        // The pull has to reach the task file as well as the list in memory, so the file is read
        // back from disk.
        const std::string file =
            tamsel::testing::readBytes(tamsel::testing::environment().documents / "tamsellist.txt");
        QVERIFY(file.find("Quarterly report, revised") != std::string::npos);
    }

    void aLongPushShowsItsProgressAndCanBeCancelled()
    {
        // Enough tasks for the push to go in three parts.
        const std::size_t total = 2 * cloud::CloudSync::kPushPartTasks + 200;
        std::string list;
        for (std::size_t i = 0; i < total; ++i)
            list += "01/08/24|Task " + std::to_string(i) + "||1.0|0.5|0.25|1.0|01/12/24|0|2|Open|High|KEY-" +
                    std::to_string(i) + "|false|9|0|12|30|Acme Corp|Dana^";
        tamsel::testing::writeBytes(tamsel::testing::environment().documents / "tamsellist.txt", list);
        m_window = std::make_unique<ui::ViewController>(m_services->app);
        m_window->show();
        auto* progress = m_window->findChild<QProgressBar*>("cloudProgress");
        auto* cancel = m_window->findChild<QToolButton*>("cancelCloudButton");
        QVERIFY(progress && cancel);
        QVERIFY(!progress->isVisible());

        // The user cancels once the first part is in.
        QList<int> values;
        // The slot runs inside the progress bar's own signal, so the click lands as soon as the
        // first part is reported and before a later value can be shown.
        connect(progress, &QProgressBar::valueChanged, this, [&](int v) {
            values << v;
            if (v == static_cast<int>(cloud::CloudSync::kPushPartTasks))
                QTest::mouseClick(cancel, Qt::LeftButton);
        });
        action("UpdateToCloud")->trigger();
        QVERIFY(progress->isVisible());
        QVERIFY(cancel->isVisible() && cancel->isEnabled());
        QCOMPARE(progress->maximum(), static_cast<int>(total));
        QTRY_VERIFY((drain(), !m_alerts->notices.isEmpty()));
        // The bar went from 0 to the first part and no further: a value of twice the part size
        // would mean that the push went on after the click.
        QCOMPARE(values, (QList<int>{0, static_cast<int>(cloud::CloudSync::kPushPartTasks)}));
        QCOMPARE(m_alerts->notices,
                 QStringList{QStringLiteral("Push cancelled\n\n%1 task(s) were not saved to the cloud; every task "
                                            "that was sent is saved whole. Push again to send the rest.")
                                 .arg(total - cloud::CloudSync::kPushPartTasks)});
        // The cloud is counted too, so the notice's claim about what was saved is held against the
        // file.
        QCOMPARE(cloudRecords().size(), cloud::CloudSync::kPushPartTasks);
        QCOMPARE(statusLine(), QStringLiteral("----iCloud:Push cancelled, %1 of %2 task(s) saved, %3 not saved----")
                                   .arg(cloud::CloudSync::kPushPartTasks)
                                   .arg(total)
                                   .arg(total - cloud::CloudSync::kPushPartTasks));
        QVERIFY(!progress->isVisible() && !cancel->isVisible());
        QVERIFY(action("UpdateToCloud")->isEnabled());

        // A pull does not know its amount: the bar is busy until the user cancels, and nothing changes.
        m_alerts->notices.clear();
        m_alerts->answers = {true};
        const std::string before =
            tamsel::testing::readBytes(tamsel::testing::environment().documents / "tamsellist.txt");
        action("UpdateFromCoud")->trigger();
        QVERIFY(progress->isVisible());
        // With its minimum at 0 as well, a maximum of 0 makes QProgressBar show a busy bar without
        // a percentage.
        QCOMPARE(progress->maximum(), 0);
        QTest::mouseClick(cancel, Qt::LeftButton);
        QTRY_VERIFY((drain(), !m_alerts->notices.isEmpty()));
        QCOMPARE(m_alerts->notices, QStringList{QStringLiteral("Pull cancelled\n\nNo task was changed by the pull.")});
        // Compared byte for byte, so even a rewrite with the same tasks in another form would be
        // noticed.
        QCOMPARE(tamsel::testing::readBytes(tamsel::testing::environment().documents / "tamsellist.txt"), before);
        QVERIFY(!progress->isVisible());
    }

    void anUnusableCloudShowsTheErrorAndTheStatusLine()
    {
        // SQLite cannot open a folder as a database, so the push fails for any user; taking away
        // file permissions would not stop root.
        std::filesystem::create_directories(m_cloudFile); // a folder where the file should be
        m_window = std::make_unique<ui::ViewController>(m_services->app);
        m_window->show();
        action("UpdateToCloud")->trigger();
        QTRY_VERIFY((drain(), !m_alerts->notices.isEmpty()));
        QCOMPARE(m_alerts->notices, QStringList{"Error sync to iCloud!"});
        QCOMPARE(statusLine(), QStringLiteral("----iCloud:Cannot Login (Unknown)----"));
    }
};

// Works on the settings form without a main window or a CloudSync. For the CloudKit sign-in the
// tests play both outside parties, the browser with callBack and the service with SignInService,
// and the form listens between them.
class CloudSettingsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<tamsel::testing::TestServices> m_services;
    RecordingAlerts* m_alerts = nullptr;

    // findChild matches the type as well as the object name, so a control that changes its class
    // needs its lookups here changed too.
    template <typename T> static T* child(QWidget* w, const char* name) { return w->findChild<T*>(name); }

private slots:
    void init()
    {
        tamsel::testing::resetEnvironment();
        m_services = std::make_unique<tamsel::testing::TestServices>();
        m_alerts = &m_services->alerts;
    }

    void savesTheChoicesAndKeepsTheTokenOutOfTheSettingsFile()
    {
        ui::ViewControllerCloudSettings window(m_services->app);
        window.show();
        // Before anything is chosen, the form offers a default file in the data folder, and the
        // CloudKit fields are disabled.
        QCOMPARE(child<QLineEdit>(&window, "localFile")->text(),
                 QString::fromStdString((tamsel::testing::environment().dataDir / "cloud.sqlite").string()));
        QVERIFY(!child<QLineEdit>(&window, "container")->isEnabled());

        // Index 1 is CloudKit, as the chosenBackend() check below confirms. The choice has to come
        // first, since the container field takes no keys while it is disabled.
        child<QComboBox>(&window, "backendChoice")->setCurrentIndex(1);
        QVERIFY(child<QLineEdit>(&window, "container")->isEnabled());
        QTest::keyClicks(child<QLineEdit>(&window, "container"), "iCloud.com.example.tamsel");
        child<QComboBox>(&window, "environment")->setCurrentIndex(1);
        QTest::keyClicks(child<QLineEdit>(&window, "apiToken"), "secret-api-token");
        QTest::mouseClick(child<QPushButton>(&window, "saveButton"), Qt::LeftButton);

        QCOMPARE(cloud::chosenBackend(), std::string(cloud::kBackendCloudKit));
        QCOMPARE(cloud::cloudKitSettings().container, std::string("iCloud.com.example.tamsel"));
        QCOMPARE(cloud::cloudKitSettings().environment, std::string("production"));
        // The token is filed under the container's name, so each container can have its own.
        QCOMPARE(platform::credentialStore().lookup(cloud::kApiTokenKind, "iCloud.com.example.tamsel").value_or(""),
                 std::string("secret-api-token"));
        const std::string settingsFile = tamsel::testing::readBytes(platform::settings().file());
        // Finding the container first shows that the file was written; without that, the missing
        // token in the next check would prove nothing.
        QVERIFY(settingsFile.find("iCloud.com.example.tamsel") != std::string::npos);
        QVERIFY(settingsFile.find("secret-api-token") == std::string::npos);
    }

    void savesTheCalDavChoicesWithThePasswordInTheKeyring()
    {
        ui::ViewControllerCloudSettings window(m_services->app);
        window.show();
        QVERIFY(!child<QLineEdit>(&window, "calDavServer")->isEnabled());
        auto* backend = child<QComboBox>(&window, "backendChoice");
        // Looked up by its data and not by its position, so the order of the choices does not
        // matter here.
        backend->setCurrentIndex(backend->findData(QString(cloud::kBackendCalDav)));
        QVERIFY(child<QLineEdit>(&window, "calDavServer")->isEnabled());
        QVERIFY(!child<QLineEdit>(&window, "container")->isEnabled());
        QTest::keyClicks(child<QLineEdit>(&window, "calDavServer"), "https://dav.example.com/");
        QTest::keyClicks(child<QLineEdit>(&window, "calDavUser"), "alice");
        QTest::keyClicks(child<QLineEdit>(&window, "calDavPassword"), "app-password-123");
        QTest::mouseClick(child<QPushButton>(&window, "saveButton"), Qt::LeftButton);

        QCOMPARE(cloud::chosenBackend(), std::string(cloud::kBackendCalDav));
        const cloud::CalDavSettings dav = cloud::calDavSettings();
        QCOMPARE(dav.server, std::string("https://dav.example.com/"));
        QCOMPARE(dav.user, std::string("alice"));
        QCOMPARE(dav.calendar, std::string()); // the "Tamsel" list, found or made
        // The account name is worked out from the saved settings, so the lookup uses them as they
        // were read back.
        QCOMPARE(platform::credentialStore().lookup(cloud::kCalDavPasswordKind, cloud::calDavAccount(dav)).value_or(""),
                 std::string("app-password-123"));
        QVERIFY(tamsel::testing::readBytes(platform::settings().file()).find("app-password-123") == std::string::npos);

        // Opened again, the form shows the choices and a typed task list address is kept as typed.
        window.viewWillAppear();
        QCOMPARE(backend->currentData().toString(), QString(cloud::kBackendCalDav));
        QCOMPARE(child<QLineEdit>(&window, "calDavUser")->text(), QStringLiteral("alice"));
        // The stored password is not put back into the form; the field is empty although the
        // keyring holds one.
        QVERIFY(child<QLineEdit>(&window, "calDavPassword")->text().isEmpty());
        child<QComboBox>(&window, "calDavCalendar")->setEditText("https://dav.example.com/alice/work/");
        QTest::mouseClick(child<QPushButton>(&window, "saveButton"), Qt::LeftButton);
        QCOMPARE(cloud::calDavSettings().calendar, std::string("https://dav.example.com/alice/work/"));
    }

private:
    // The browser comes back to the callback address with a token; what the callback answers.
    // The browser comes back to the callback address (served by this thread's event loop, which
    // runs while the answer is awaited); what the callback answers.
    static QByteArray callBack(quint16 port, const QByteArray& requestLine)
    {
        QTcpSocket browser;
        browser.connectToHost(QHostAddress::LocalHost, port);
        // Up to 200 waits of 10 ms, about 2 seconds. A refused connection falls back to the
        // unconnected state and returns early; the tests take "not connected" as the sign that the
        // address is closed.
        for (int i = 0; i < 200 && browser.state() != QAbstractSocket::ConnectedState; ++i) {
            if (browser.state() == QAbstractSocket::UnconnectedState)
                return "not connected";
            QTest::qWait(10);
        }
        if (browser.state() != QAbstractSocket::ConnectedState)
            return "not connected";
        browser.write(requestLine + "\r\nHost: 127.0.0.1\r\n\r\n");
        QByteArray answer;
        // Reads until the other side closes the connection, for about 3 seconds at most. The last
        // readAll() after the loop picks up bytes that arrived together with the close.
        for (int i = 0; i < 300 && browser.state() == QAbstractSocket::ConnectedState; ++i) {
            QTest::qWait(10);
            answer += browser.readAll();
        }
        return answer + browser.readAll();
    }

    // The service asks for a sign-in, naming its page, and names the user of the tokens it knows.
    struct SignInService
    {
        httplib::Server server;
        std::thread thread;
        int port = 0;
        SignInService()
        {
            // One worker thread, so requests are handled one after another. The server takes
            // ownership of the pool.
            server.new_task_queue = [] { return new httplib::ThreadPool(1); };
            server.Get(R"(/database/1/.*/users/current)", [](const httplib::Request& req, httplib::Response& res) {
                // The value arrives already decoded, and is empty when the request has no token.
                // An empty token is not in the table, so it gets the sign-in answer further down.
                const std::string token = req.get_param_value("ckWebAuthToken");
                const std::map<std::string, std::string> users = {
                    {"web+token/==", R"({"userRecordName":"_alice","firstName":"Alice","lastName":"Example"})"},
                    {"planted", R"({"userRecordName":"_mallory","emailAddress":"mallory@example.com"})"}};
                if (auto it = users.find(token); it != users.end()) {
                    // Each known token is answered with a successor: "web+token/==" gives
                    // "web+token/==next". That lets a test tell the token that came from the one
                    // that was kept.
                    res.set_header("X-Apple-CloudKit-Web-Auth-Token", token + "next");
                    res.set_content(it->second, "application/json");
                    return;
                }
                // Used for a missing token and for an unknown one alike. The first makes the form
                // open the sign-in page, the second makes it drop what the callback brought.
                res.status = 421;
                res.set_content(
                    R"({"serverErrorCode":"AUTHENTICATION_REQUIRED","redirectURL":"https://signin.example.com/x"})",
                    "application/json");
            });
            // Bound before the thread starts, so the port is known when the constructor returns.
            port = server.bind_to_any_port("127.0.0.1");
            thread = std::thread([this] { server.listen_after_bind(); });
        }
        ~SignInService()
        {
            // Stopping the server ends listen_after_bind(); join() would wait for ever without it.
            server.stop();
            thread.join();
        }
    };

    // Sign In… up to the browser: the callback address listens and the sign-in page was opened.
    quint16 startSignIn(ui::ViewControllerCloudSettings& window, int servicePort)
    {
        quint16 callbackPort = 0;
        {
            // Listening on port 0 lets the system pick a free one. The probe closes at the end of
            // this block, which frees the port for the form to listen on.
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost, 0))
                return 0;
            callbackPort = probe.serverPort();
        }
        auto& s = platform::settings();
        s.setString(cloud::kCloudBackendKey, cloud::kBackendCloudKit);
        s.setString(cloud::kCloudKitServerKey, "http://127.0.0.1:" + std::to_string(servicePort));
        s.setString(cloud::kCloudKitContainerKey, "iCloud.x");
        s.setInt(cloud::kCloudKitCallbackPortKey, callbackPort);
        platform::credentialStore().store(cloud::kApiTokenKind, "iCloud.x", "api");
        // The form was made before these settings were written, so it has to read them again.
        window.viewWillAppear();
        m_services->openedUrls.clear();
        QTest::mouseClick(child<QPushButton>(&window, "signInButton"), Qt::LeftButton);
        // This helper returns a value, so it cannot use QVERIFY; 0 tells the caller that the
        // sign-in did not get as far as the browser.
        if (window.callbackPort() != callbackPort)
            return 0;
        // The address to open comes from the service's answer, which needs both the main thread's
        // queue and the event loop to run. The wait ends after about 2 seconds.
        for (int i = 0; i < 200 && m_services->openedUrls.empty(); ++i) {
            tamsel::testing::environment().mainThread->drain();
            QTest::qWait(10);
        }
        return m_services->openedUrls.empty() ? 0 : callbackPort;
    }

private slots:
    void signsInThroughTheBrowserAndTheLoopbackCallbackOnceConfirmed()
    {
        SignInService service;
        ui::ViewControllerCloudSettings window(m_services->app);
        window.show();
        QCOMPARE(child<QLabel>(&window, "signInStatus")->text().startsWith("Not signed in."), true);
        const quint16 port = startSignIn(window, service.port);
        QVERIFY2(port != 0, qPrintable(child<QLabel>(&window, "signInStatus")->text()));
        QCOMPARE(m_services->openedUrls.front(), QUrl("https://signin.example.com/x"));

        // Another request first (the browser's icon, a probe): turned away, and the address stays open.
        QVERIFY(callBack(port, "GET /favicon.ico HTTP/1.1").startsWith("HTTP/1.1 404"));
        QCOMPARE(window.callbackPort(), port);

        // The token: the browser is answered, the address closes, and the account is shown before
        // anything is kept; the token kept is the service's successor of the one that came.
        const QByteArray answer = callBack(port, "GET /?ckWebAuthToken=web%2Btoken%2F%3D%3D HTTP/1.1");
        QVERIFY2(answer.startsWith("HTTP/1.1 200 OK"), answer.constData());
        QVERIFY(answer.contains("Return to Tamsel to confirm"));
        QTRY_COMPARE(window.callbackPort(), quint16(0));
        QTRY_VERIFY((tamsel::testing::environment().mainThread->drain(), !m_alerts->confirmations.isEmpty()));
        // The recorded question is the title and the text joined by "|". No answer was lined up in
        // this test, and the question counts as confirmed.
        QVERIFY2(m_alerts->confirmations.front().startsWith(
                     "Sign in to CloudKit as Alice Example, user record _alice?|A sign-in to the container iCloud.x"),
                 qPrintable(m_alerts->confirmations.front()));
        QCOMPARE(platform::credentialStore().lookup(cloud::kWebAuthTokenKind, "iCloud.x").value_or(""),
                 std::string("web+token/==next"));
        QCOMPARE(child<QLabel>(&window, "signInStatus")->text().startsWith("Signed in."), true);
        // The first token closed the address for good, so a later one does not even get a
        // connection.
        QVERIFY(callBack(port, "GET /?ckWebAuthToken=late HTTP/1.1") == "not connected");

        QTest::mouseClick(child<QPushButton>(&window, "signOutButton"), Qt::LeftButton);
        QVERIFY(!platform::credentialStore().lookup(cloud::kWebAuthTokenKind, "iCloud.x"));

        // A pasted callback address is the user's own doing: kept as it is.
        child<QLineEdit>(&window, "pastedToken")->setText("http://127.0.0.1/?ckWebAuthToken=pasted%3D");
        QTest::mouseClick(child<QPushButton>(&window, "useTokenButton"), Qt::LeftButton);
        // The %3D has been decoded, and there is no "next" at the end, since this token did not
        // come by way of the service.
        QCOMPARE(platform::credentialStore().lookup(cloud::kWebAuthTokenKind, "iCloud.x").value_or(""),
                 std::string("pasted="));
    }

    // While Sign In… waits, any local program can call the address: what it sends is shown for what
    // it is and dropped when the user says no, and a token the service knows nobody by is dropped
    // without a question. Either way the address is closed after the first token.
    void keepsNoTokenTheUserDoesNotConfirm_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("status");
        // The service knows this token, but as another person's, so the name in the question is
        // what lets the user refuse it.
        QTest::newRow("another account, refused") << QByteArray("GET /?ckWebAuthToken=planted HTTP/1.1")
                                                  << "Sign in to CloudKit as mallory@example.com, user record _mallory?"
                                                  << "The sign-in that came back was not kept.";
        // An empty question means that no confirmation may appear at all. The service answers 421
        // for "forged", so there is no name to ask about.
        QTest::newRow("unknown token") << QByteArray("GET /callback?ckWebAuthToken=forged HTTP/1.1") << QString()
                                       << "The sign-in that came back was not kept: CloudKit did not say whose it is";
    }
    void keepsNoTokenTheUserDoesNotConfirm()
    {
        QFETCH(QByteArray, request);
        QFETCH(QString, question);
        QFETCH(QString, status);
        SignInService service;
        ui::ViewControllerCloudSettings window(m_services->app);
        window.show();
        const quint16 port = startSignIn(window, service.port);
        QVERIFY2(port != 0, qPrintable(child<QLabel>(&window, "signInStatus")->text()));
        // Needed by the first row; in the second row the answer stays unused.
        m_alerts->answers = {false};

        // The browser gets 200 in both rows, because it is answered before the account is looked
        // up. The refusal shows in the form's status.
        QVERIFY(callBack(port, request).startsWith("HTTP/1.1 200 OK"));
        QTRY_VERIFY((tamsel::testing::environment().mainThread->drain(),
                     child<QLabel>(&window, "signInStatus")->text().startsWith(status)));
        QCOMPARE(m_alerts->confirmations.size(), question.isEmpty() ? 0 : 1);
        if (!question.isEmpty())
            QVERIFY2(m_alerts->confirmations.front().startsWith(question + "|"),
                     qPrintable(m_alerts->confirmations.front()));
        QVERIFY(!platform::credentialStore().lookup(cloud::kWebAuthTokenKind, "iCloud.x"));
        QCOMPARE(window.callbackPort(), quint16(0));
        // Even a token that the service knows comes too late now: the address is closed, and the
        // store stays empty.
        QVERIFY(callBack(port, "GET /?ckWebAuthToken=web%2Btoken%2F%3D%3D HTTP/1.1") == "not connected");
        QVERIFY(!platform::credentialStore().lookup(cloud::kWebAuthTokenKind, "iCloud.x"));
    }
};

// The window against a CalDAV calendar another client writes too: Cloud > Sync, one notice naming
// each conflict, the status line saying what the run did.
class CalDavWindowTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<tamsel::testing::RadicaleServer> m_server;
    std::unique_ptr<tamsel::testing::TestServices> m_services;
    std::unique_ptr<cloud::CloudSync> m_cloud;
    RecordingAlerts* m_alerts = nullptr;
    std::unique_ptr<ui::ViewController> m_window;

    void drain() { tamsel::testing::environment().mainThread->drain(); }
    QString statusLine() { return m_window->findChild<QLabel*>("statusMessageLabel")->text(); }
    // Returns the notices of this one run, joined by "|", or an empty string when none came within
    // 30 seconds. The old notices are cleared first, as the wait would otherwise end on one from
    // the run before.
    QString syncAndWait()
    {
        m_alerts->notices.clear();
        m_window->findChild<QAction*>("syncWithCloud")->trigger();
        if (!QTest::qWaitFor([&] { return drain(), !m_alerts->notices.isEmpty(); }, 30000))
            return {};
        return m_alerts->notices.join("|");
    }
    // Another client renames the task on the server.
    void renameOnServer(const std::string& key, const std::string& name)
    {
        // A task's entry on the server is named after its key, as in alice/tamsel/KEY-PLUMBER.ics.
        const std::string url = m_server->address() + "alice/tamsel/" + key + ".ics";
        cloud::HttpClient http;
        cloud::HttpRequest get;
        get.url = url;
        get.user = tamsel::testing::RadicaleServer::kUser;
        get.password = tamsel::testing::RadicaleServer::kPassword;
        const cloud::HttpResponse got = http.perform(get);
        QCOMPARE(got.status, 200L);
        std::string text = got.body;
        const std::size_t at = text.find("SUMMARY:");
        // Replaces the text from "SUMMARY:" up to the line feed and keeps the rest as the server
        // sent it. "SUMMARY:Call back plumber" becomes "SUMMARY:Renamed elsewhere KEY-PLUMBER", so
        // the name is the one field that differs.
        text.replace(at, text.find('\n', at) - at, "SUMMARY:" + name);
        // Copied from the GET, so the address, user and password carry over.
        cloud::HttpRequest put = get;
        put.method = "PUT";
        put.body = text;
        put.headers = {"Content-Type: text/calendar; charset=utf-8"};
        QVERIFY(http.perform(put).status < 300);
    }

private slots:
    void init()
    {
        tamsel::testing::resetEnvironment();
        m_server = std::make_unique<tamsel::testing::RadicaleServer>();
        m_services = std::make_unique<tamsel::testing::TestServices>();
        m_cloud = std::make_unique<cloud::CloudSync>(m_services->tasks);
        m_services->app.cloud = m_cloud.get();
        m_alerts = &m_services->alerts;
        auto& s = platform::settings();
        s.setString(cloud::kCloudBackendKey, cloud::kBackendCalDav);
        s.setString(cloud::kCalDavServerKey, m_server->address());
        s.setString(cloud::kCalDavUserKey, tamsel::testing::RadicaleServer::kUser);
        // Comes after the server and the user are set, because the account name under which the
        // password is filed is worked out from them.
        platform::credentialStore().store(cloud::kCalDavPasswordKind, cloud::calDavAccount(cloud::calDavSettings()),
                                          tamsel::testing::RadicaleServer::kPassword);
        tamsel::testing::writeBytes(tamsel::testing::environment().documents / "tamsellist.txt", kList);
    }

    void cleanup()
    {
        m_window.reset();
        m_cloud.reset();
        m_services.reset();
        // The server goes last, so that it is still there while the window and the sync object are
        // taken down.
        m_server.reset();
    }

    void syncNamesEveryConflictInOneNotice()
    {
        m_window = std::make_unique<ui::ViewController>(m_services->app);
        m_window->show();
        QMenu* cloudMenu = nullptr;
        for (QMenu* m : m_window->findChildren<QMenu*>())
            if (m->title() == QStringLiteral("&Cloud"))
                cloudMenu = m;
        QVERIFY(cloudMenu);
        QVERIFY(cloudMenu->actions().contains(m_window->findChild<QAction*>("syncWithCloud")));

        // The calendar starts out empty and the list has two tasks, hence 2 sent and 0 received.
        // This run also gives both sides a common state, which the later changes are measured
        // against.
        QCOMPARE(syncAndWait(),
                 QStringLiteral("Synced with the CalDAV server\n\nCalDAV: 0 received, 2 sent, 0 deleted, "
                                "0 conflicts"));
        QCOMPARE(statusLine(), QStringLiteral("CalDAV: 0 received, 2 sent, 0 deleted, 0 conflicts"));

        // Both sides rename both tasks, each to its own name.
        for (const char* key : {"KEY-PLUMBER", "KEY-QUARTERLY"}) {
            renameOnServer(key, std::string("Renamed elsewhere ") + key);
            QVERIFY(m_services->tasks.findTask(key) >= 0);
            // A copy of the task that findTask has just selected; the change reaches the list when
            // editTask is called.
            task t = m_services->tasks.selectedTask();
            t.name = std::string("Renamed here ") + key;
            m_services->tasks.editTask(t);
        }
        // Both tasks differ on both sides, so nothing is sent or received and each task counts as
        // a conflict.
        const QString notice = syncAndWait();
        QVERIFY2(notice.startsWith(QStringLiteral("The CalDAV server was not fully synced\n\nCalDAV: 0 received, 0 "
                                                  "sent, 0 deleted, 2 conflicts\n")),
                 qPrintable(notice));
        for (const char* key : {"KEY-PLUMBER", "KEY-QUARTERLY"})
            QVERIFY2(notice.contains(QStringLiteral("\"Renamed here %1\" (%1) was changed here and on the server: name")
                                         .arg(QLatin1String(key))),
                     qPrintable(notice));
        // Two conflicts, but still one notice.
        QCOMPARE(m_alerts->notices.size(), 1);
        QVERIFY(!statusLine().contains(QStringLiteral("Update Complete")));
        // The local name stays after the conflict; the server's name has not replaced it.
        QVERIFY(m_services->tasks.findTask("KEY-PLUMBER") >= 0);
        QCOMPARE(QString::fromStdString(m_services->tasks.selectedTask().name),
                 QStringLiteral("Renamed here KEY-PLUMBER"));
    }
};

TAMSEL_UI_TEST(CloudWindowTest)
TAMSEL_UI_TEST(CalDavWindowTest)
TAMSEL_UI_TEST(CloudSettingsTest)

#include "cloud_ui_test.moc"
