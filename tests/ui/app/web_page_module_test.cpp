// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/screen_wiring.h"
#include "app/web_page_module.h"

#include "platform/services.h"
#include "support/test_environment.h"
#include "ui/ui_test.h"
#include "ui/web/view_controller_web.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tamsel;

// The web page window lives in a module of its own that the program loads when the window first
// opens; these tests load it the way the program does, from the test program's folder (the build
// folder, where the module is built).
class WebPageModuleTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<tamsel::testing::TestServices> m_services;

    static QList<QWidget*> webPanes()
    {
        QList<QWidget*> panes;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("webPageWindow") && w->isVisible())
                panes << w;
        return panes;
    }

private slots:
    void init()
    {
        tamsel::testing::resetEnvironment();
        m_services = std::make_unique<tamsel::testing::TestServices>();
        // Nothing listens there: the pane shows its message at once instead of a page.
        platform::settings().setString(ui::kWebStartPageKey, "http://127.0.0.1:9/");
    }

    void cleanup()
    {
        for (QWidget* pane : webPanes())
            pane->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_services.reset();
    }

    // What the Help menu's item does: the registered opener loads the module and opens the pane;
    // a second open brings the same window forward.
    void theRegisteredOpenerLoadsTheModuleAndOpensOnePane()
    {
        registerScreens(m_services->app);
        QVERIFY(m_services->screens.has(ui::screen::kWebPage));
        m_services->screens.open(ui::screen::kWebPage, nullptr);
        QCOMPARE(webPanes().size(), 1);
        QVERIFY(qobject_cast<ui::ViewControllerWeb*>(webPanes().first()));
        m_services->screens.open(ui::screen::kWebPage, nullptr);
        QCOMPARE(webPanes().size(), 1);
        QVERIFY(m_services->alerts.notices.isEmpty());
    }

    // A module that is missing, or a file of its name that is no module: the user is told, and no
    // window opens. The first folder that holds the file is the one used.
    void aModuleThatCannotBeLoadedIsToldAndOpensNothing_data()
    {
        QTest::addColumn<QByteArray>("fileContents"); // empty: no file at all
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << QByteArray() << QString("was not found in");
        QTest::newRow("not a library") << QByteArray("this is no shared library\n") << QString();
    }
    void aModuleThatCannotBeLoadedIsToldAndOpensNothing()
    {
        QFETCH(QByteArray, fileContents);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        if (!fileContents.isEmpty()) {
            QFile file(folder.filePath("libtamsel_web.so"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(fileContents);
        }
        // The build folder comes second: a broken module in the first folder is not skipped.
        const QStringList folders{folder.path(), fileContents.isEmpty() ? folder.path() : webModuleFolders().first()};
        QVERIFY(!openWebPane(m_services->app, nullptr, folders));
        QVERIFY(webPanes().isEmpty());
        QCOMPARE(m_services->alerts.notices.size(), 1);
        const QString notice = m_services->alerts.notices.first();
        QVERIFY2(notice.startsWith("The web page window could not be opened."), qPrintable(notice));
        QVERIFY2(notice.contains("libtamsel_web.so"), qPrintable(notice));
        QVERIFY2(notice.contains(reason), qPrintable(notice));
    }
};

#include "web_page_module_test.moc"
TAMSEL_UI_TEST(WebPageModuleTest)
