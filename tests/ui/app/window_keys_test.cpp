// SPDX-License-Identifier: GPL-3.0-or-later
// Every secondary window as the keyboard finds it: Tab visits its controls in the order of its
// layout, each control has a mnemonic of its own (in its text or in its label), Ctrl+W closes it
// and a dialog also closes with Escape; and it opens over the main window, wholly on the screen.

#include "app/screen_wiring.h"
#include "support/test_environment.h"
#include "ui/main/view_controller.h"
#include "ui/ui_test.h"
#include "ui/window_keys.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QScreen>
#include <QTest>

#include <memory>

using namespace tamsel;
using namespace tamsel::ui;

class WindowKeysTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<tamsel::testing::TestServices> m_services;
    std::unique_ptr<ViewController> m_window;

    QWidget* open(const QString& action)
    {
        // The menus bring their screen actions up to date as they open.
        for (QMenu* menu : m_window->findChildren<QMenu*>())
            emit menu->aboutToShow();
        QAction* opener = m_window->findChild<QAction*>(action);
        if (!opener || !opener->isEnabled())
            return nullptr;
        opener->trigger();
        QCoreApplication::processEvents();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != m_window.get() && !qobject_cast<QMenu*>(w))
                return w;
        return nullptr;
    }

private slots:
    void init()
    {
        tamsel::testing::resetEnvironment();
        m_services = std::make_unique<tamsel::testing::TestServices>();
        m_window = std::make_unique<ViewController>(m_services->app);
        tamsel::registerScreens(m_services->app);
        // Within the offscreen screen (800 by 800), as a main window is within its screen.
        m_window->setMinimumSize(0, 0);
        m_window->resize(760, 600);
        static_cast<QWidget*>(m_window.get())->move(20, 30);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != m_window.get() && w->isWindow() && w->isVisible())
                w->close();
        m_window.reset();
        m_services.reset();
    }

    void everyWindowIsReachedByTheKeyboardAndClosesWithItsKeys_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("dialog");
        QTest::newRow("Messaging Settings") << "openMessagingSettings" << true;
        QTest::newRow("Clients") << "openClients" << true;
        QTest::newRow("Team Members") << "openTeamMembers" << true;
        QTest::newRow("Cloud Settings") << "openCloudSettings" << true;
        QTest::newRow("Send Schedule") << "openSendSchedule" << true;
        QTest::newRow("Notes") << "openNotes" << false;
        QTest::newRow("Whiteboard") << "openWhiteboard" << false;
    }

    void everyWindowIsReachedByTheKeyboardAndClosesWithItsKeys()
    {
        QFETCH(QString, action);
        QFETCH(bool, dialog);
        QWidget* window = open(action);
        QVERIFY2(window, qPrintable(action));
        QVERIFY(QTest::qWaitForWindowExposed(window));

        // Opened over the main window and wholly on its screen; a window that cannot be made as
        // small as the test's screen (800 by 800; the whiteboard's canvas is larger) starts at its
        // top left, and fits the 1280 by 800 screens it is made for.
        const QRect available = window->screen()->availableGeometry();
        const QRect frame = window->frameGeometry();
        const QString where =
            action +
            QStringLiteral(" at %1,%2, %3 by %4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
        if (window->minimumSize().width() < available.width() && window->minimumSize().height() < available.height()) {
            QVERIFY2(available.contains(frame), qPrintable(where));
        } else {
            QCOMPARE(frame.topLeft(), available.topLeft());
            QVERIFY2(frame.width() <= 1280 && frame.height() <= 800 - 40, qPrintable(where));
        }
        QVERIFY2(m_window->frameGeometry().contains(window->frameGeometry().center()), qPrintable(action));

        // Tab follows the layout, and every control has a mnemonic no other control of the window has.
        const QString problem = tamsel::testing::windowKeyProblem(window);
        QVERIFY2(problem.isEmpty(), qPrintable(action + ": " + problem));

        // Ctrl+W closes every window; Escape closes a dialog.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        if (dialog) {
            QTest::keyClick(window, Qt::Key_Escape);
            QTRY_VERIFY2(!window->isVisible(), qPrintable(action));
            window = open(action);
            QVERIFY(window);
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window));
        }
        QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
        QTRY_VERIFY2(!window->isVisible(), qPrintable(action));
    }

    void escapeInACellBeingEditedEndsTheEditAndLeavesTheWindowOpen()
    {
        QWidget* window = open("openClients");
        QVERIFY(window);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::mouseClick(window->findChild<QPushButton*>("addButton"), Qt::LeftButton);
        auto* table = window->findChild<QAbstractItemView*>();
        QVERIFY(table);
        QTRY_VERIFY(table->indexWidget(table->currentIndex()) || qobject_cast<QLineEdit*>(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        QVERIFY(window->isVisible());
        QVERIFY(!qobject_cast<QLineEdit*>(QApplication::focusWidget()));
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!window->isVisible());
    }
};

TAMSEL_UI_TEST(WindowKeysTest)
#include "window_keys_test.moc"
