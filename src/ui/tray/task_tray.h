// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QMenu;
class QSystemTrayIcon;

namespace tamsel::ui {

struct AppServices;
class ViewController;

/// The icon in the desktop's tray, where there is one: its menu offers Quick Add… (the New Task
/// form over the main window), the next three tasks of today (a click opens one in the edit
/// form), Show Tamsel and Quit. The menu is filled afresh each time it opens.
class TaskTray : public QObject
{
    Q_OBJECT
public:
    TaskTray(AppServices& services, ViewController& window, QObject* parent = nullptr);
    ~TaskTray() override;

    /// The menu, whether or not a tray shows it.
    QMenu* menu() const { return m_menu; }
    /// The icon, or null where the desktop has no tray.
    QSystemTrayIcon* icon() const { return m_icon; }

public slots:
    /// Rebuilds the menu from the store as it is now.
    void fillMenu();

private:
    AppServices& m_services;
    ViewController& m_window;
    QMenu* m_menu = nullptr;
    QSystemTrayIcon* m_icon = nullptr;
};

} // namespace tamsel::ui
