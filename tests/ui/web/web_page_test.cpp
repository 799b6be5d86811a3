// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/web/view_controller_web.h"

#include "platform/services.h"
#include "support/test_environment.h"
#include "ui/ui_test.h"

#include <QLabel>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebEngineView>

using namespace tamsel;

// Drives the web pane against a loopback server that accepts connections and stays silent, and
// checks that the pane swaps its page for a plain message once the load time runs out. The start
// page address goes through the settings, so it has to be stored before the pane is built. The
// test services are rebuilt around each test.
class WebPageTest : public QObject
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

    // A loopback server that takes the connection and never answers: the page can only spin.
    void pageThatNeverLoadsGivesWayToAPlainMessage()
    {
        QTcpServer server;
        // With no port given the system picks a free one, so the address below can only be built
        // after this call.
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QList<QTcpSocket*> held;
        connect(&server, &QTcpServer::newConnection, &server, [&] {
            while (QTcpSocket* socket = server.nextPendingConnection())
                held << socket;
        });
        const QString address = QString("http://127.0.0.1:%1/start").arg(server.serverPort());
        platform::settings().setString(ui::kWebStartPageKey, address.toStdString());
        QCOMPARE(ui::ViewControllerWeb::startPage(m_services->app.settings), QUrl(address));

        auto* pane = new ui::ViewControllerWeb(m_services->app);
        QPointer<ui::ViewControllerWeb> guard(pane);
        // 1.5 seconds keeps the test short; the message gives it in whole seconds, as 2.
        pane->setTimeoutInterval(1500);
        pane->show();
        QVERIFY(QTest::qWaitForWindowExposed(pane));
        QVERIFY(pane->webView()->isVisible());
        QVERIFY(!pane->isShowingMessage());

        QTRY_VERIFY_WITH_TIMEOUT(!held.isEmpty(), 20'000); // the start page was asked for
        QTRY_VERIFY_WITH_TIMEOUT(pane->isShowingMessage(), 20'000);
        QVERIFY(pane->message()->isVisible());
        QCOMPARE(pane->message()->text(),
                 QString("The page did not load within 2 seconds. Check your internet connection, then try again."));
        // Deleting through the guard does nothing if the pane has already gone.
        delete guard.data();
    }
};

#include "web_page_test.moc"
TAMSEL_UI_TEST(WebPageTest)
