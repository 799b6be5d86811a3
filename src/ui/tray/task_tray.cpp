// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/tray/task_tray.h"

#include "model/task_manager.h"
#include "model/week_layout.h"
#include "ui/app_services.h"
#include "ui/main/view_controller.h"
#include "ui/util/screens.h"
#include "ui/util/ui_util_qt.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

namespace tamsel::ui {

// The menu is made without a parent, since a QMenu can only have a widget as parent and this class
// is a plain QObject; the destructor deletes it. The main window must outlive the tray, as the
// menu's actions use it.
TaskTray::TaskTray(AppServices& services, ViewController& window, QObject* parent)
    : QObject(parent), m_services(services), m_window(window), m_menu(new QMenu)
{
    m_menu->setObjectName(QStringLiteral("trayMenu"));
    connect(m_menu, &QMenu::aboutToShow, this, &TaskTray::fillMenu);
    fillMenu();
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_icon = new QSystemTrayIcon(QIcon(QStringLiteral(":/icons/tamsel.svg")), this);
    m_icon->setToolTip(QStringLiteral("Tamsel"));
    m_icon->setContextMenu(m_menu);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Only a plain click raises the window; other activations are ignored here, and the
        // context menu is opened by Qt.
        if (reason == QSystemTrayIcon::Trigger)
            raiseWindow(m_window);
    });
    m_icon->show();
}

TaskTray::~TaskTray()
{
    delete m_menu;
}

void TaskTray::fillMenu()
{
    // Deletes the actions of the last fill, so no pointer to one may be kept across fills.
    m_menu->clear();
    QAction* quickAdd = m_menu->addAction(tr("&Quick Add..."), this, [this] {
        raiseWindow(m_window);
        m_window.openAddForm();
    });
    quickAdd->setObjectName(QStringLiteral("trayQuickAdd"));
    m_menu->addSeparator();
    const TaskManager& store = m_services.tasks;
    const auto next = nextTasksToday(store, m_services.clock.now(), m_services.calendar, 3);
    if (next.empty()) {
        m_menu->addAction(tr("No more tasks today"))->setEnabled(false);
    }
    for (std::uint32_t slot : next) {
        const task* t = store.taskInSlot(slot);
        QString text = QStringLiteral("%1  %2").arg(qs(timeRange(*t)), qs(t->name));
        // A single ampersand would be taken as a mnemonic: "Tea & cake" becomes "Tea && cake",
        // which shows one.
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // Copies the key, because the pointer and the slot describe the store only as it was
        // during this fill.
        QAction* a = m_menu->addAction(text, this, [this, key = t->key] {
            raiseWindow(m_window);
            m_window.editTaskByKey(key);
        });
        a->setObjectName(QStringLiteral("trayTask"));
    }
    m_menu->addSeparator();
    m_menu->addAction(tr("&Show Tamsel"), this, [this] { raiseWindow(m_window); })
        ->setObjectName(QStringLiteral("trayShow"));
    m_menu->addAction(tr("&Quit"), &m_window, &QWidget::close)->setObjectName(QStringLiteral("trayQuit"));
}

} // namespace tamsel::ui
