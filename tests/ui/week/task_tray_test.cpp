// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/tray/task_tray.h"

#include "model/task_manager.h"
#include "support/test_environment.h"
#include "ui/editor/view_controller_add.h"
#include "ui/editor/view_controller_edit.h"
#include "ui/main/view_controller.h"
#include "ui/ui_test.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <memory>

using namespace tamsel;
using namespace tamsel::ui;

// Checks the tray menu against a task file whose rows each test one rule of the selection: begun,
// closed, hidden, tomorrow's, or one too many. The window is built over that file, and each test
// puts its own tray on top of the window. Menu contents depend on the test clock and are refreshed
// when the menu is about to show, so a test that moves the clock emits that signal before it reads
// the menu again. The second test triggers entries and looks for the resulting forms among the
// window's children.
class TaskTrayTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<tamsel::testing::TestServices> m_services;
    // Built on the app inside the services, so it has to be destroyed before them; cleanup keeps
    // that order.
    std::unique_ptr<ViewController> m_window;

    // Flattens the menu into strings, so one comparison covers order, separators and enabled
    // state: a separator becomes "--" and a disabled entry gets " (off)" appended.
    QStringList menuTexts(QMenu* menu) const
    {
        QStringList out;
        for (QAction* a : menu->actions())
            out << (a->isSeparator() ? QStringLiteral("--") : a->text() + (a->isEnabled() ? "" : " (off)"));
        return out;
    }

private slots:
    void init()
    {
        tamsel::testing::resetEnvironment();
        m_services = std::make_unique<tamsel::testing::TestServices>();
        // Now is 5 January 2024, 15:30: of today's open tasks, those not begun yet, by time.
        tamsel::testing::writeBytes(
            tamsel::testing::environment().documents / "tamsellist.txt",
            "01/05/24|Morning call||1.0|1.0|1.0|1.0|01/05/24|0|0|Open||K1|false|9|0|9|30|Acme|Bob^"
            "01/05/24|Late review||1.0|1.0|1.0|1.0|01/05/24|0|0|Open||K2|false|18|0|19|0|Acme|Bob^"
            "01/05/24|Q&A session||1.0|1.0|1.0|1.0|01/05/24|0|0|Open||K3|false|16|0|17|0|Acme|Bob^"
            "01/05/24|Closed one||1.0|1.0|1.0|1.0|01/05/24|1|0|Closed||K4|false|16|30|17|0|Acme|Bob^"
            "01/05/24|Hidden one||1.0|1.0|1.0|1.0|01/05/24|0|0|Open||K5|true|16|30|17|0|Acme|Bob^"
            "01/05/24|Evening||1.0|1.0|1.0|1.0|01/05/24|0|0|Open||K6|false|20|0|21|0|Acme|Bob^"
            "01/05/24|Last||1.0|1.0|1.0|1.0|01/05/24|0|0|Open||K7|false|22|0|23|0|Acme|Bob^"
            "01/06/24|Tomorrow||1.0|1.0|1.0|1.0|01/06/24|0|0|Open||K8|false|8|0|9|0|Acme|Bob^");
        // The task file has to be written by now, as the window shows what is in it.
        m_window = std::make_unique<ViewController>(m_services->app);
        m_window->show();
    }
    void cleanup()
    {
        m_window.reset();
        m_services.reset();
    }

    void menuOffersQuickAddAndTheNextThreeTasksOfToday()
    {
        TaskTray tray(m_services->app, *m_window);
        // Of the eight rows four qualify, and "Last" at 22:00 is cut off as the fourth. The file
        // has "Late review" before "Q&A session", so this also proves the sorting. The doubled
        // ampersand is Qt's escape in menu texts; a single one would mark a shortcut letter.
        QCOMPARE(menuTexts(tray.menu()),
                 QStringList({"&Quick Add...", "--", "16:00–17:00  Q&&A session", "18:00–19:00  Late review",
                              "20:00–21:00  Evening", "--", "&Show Tamsel", "&Quit"}));
        // Later in the evening only one is left; after it, none.
        tamsel::testing::environment().clock->set(tamsel::testing::kTestNow + 6.5 * 3600);
        // It is now 22:00, the very minute "Last" begins, and a task starting right now is still
        // offered. Index 2 is the first entry after Quick Add and the separator.
        emit tray.menu()->aboutToShow();
        QCOMPARE(menuTexts(tray.menu()).mid(2, 1), QStringList({"22:00–23:00  Last"}));
        tamsel::testing::environment().clock->set(tamsel::testing::kTestNow + 7 * 3600);
        emit tray.menu()->aboutToShow();
        QCOMPARE(menuTexts(tray.menu()).mid(2, 1), QStringList({"No more tasks today (off)"}));
    }

    void quickAddOpensTheNewTaskFormAndATaskItsEditForm()
    {
        TaskTray tray(m_services->app, *m_window);
        QAction* quick = nullptr;
        QAction* first = nullptr;
        for (QAction* a : tray.menu()->actions()) {
            if (a->objectName() == QStringLiteral("trayQuickAdd"))
                quick = a;
            // Only the first match is kept; the entries are in time order, so it is the 16:00
            // task.
            if (!first && a->objectName() == QStringLiteral("trayTask"))
                first = a;
        }
        QVERIFY(quick && first);
        quick->trigger();
        auto* add = m_window->findChild<ViewControllerAdd*>();
        QVERIFY(add && add->isVisible());
        QVERIFY(add->findChild<QLineEdit*>("txtQuickAdd"));
        add->close();
        first->trigger();
        auto* edit = m_window->findChild<ViewControllerEdit*>();
        QVERIFY(edit);
        // The form shows the plain name, with the single ampersand that the menu had to double.
        QCOMPARE(edit->findChild<QLineEdit*>("txtTaskName")->text(), QStringLiteral("Q&A session"));
        edit->close();
    }
};

TAMSEL_UI_TEST(TaskTrayTest)
#include "task_tray_test.moc"
