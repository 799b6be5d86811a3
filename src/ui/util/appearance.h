// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusVariant>
#include <QObject>
#include <QPalette>
#include <QString>

namespace tamsel {
class TaskManager;
}
namespace tamsel::platform {
class NotificationCenter;
class Settings;
} // namespace tamsel::platform

namespace tamsel::ui {

/// The light or dark look of the program, chosen under View > Appearance.
enum class AppearanceMode
{
    Light,
    Dark,
    System ///< follow the desktop's colour scheme (the desktop portal)
};

/// Keeps the program's appearance: the user's choice (settings key "appearanceMode"), the setting
/// "AppleInterfaceStyle" ("Dark" while dark, absent while light) that the store and the task file
/// read, the application palette, and the appearance-changed notification the screens handle.
class Appearance : public QObject
{
    Q_OBJECT
public:
    /// The choice lives in `settings`; the appearance-changed notification goes to `notifications`;
    /// `store` tells whether the look is dark now.
    Appearance(platform::Settings& settings, platform::NotificationCenter& notifications, TaskManager& store);

    AppearanceMode mode() const;
    /// Stores the choice and applies it.
    void setMode(AppearanceMode mode);

    /// Works out light or dark from the choice (and the desktop, when following it), writes
    /// "AppleInterfaceStyle", sets the palette, and posts the appearance-changed notification
    /// when the look actually changed. Returns whether the look is dark.
    bool apply();

    /// Listens for the desktop's colour-scheme changes (while the choice is System).
    void followDesktop();

    /// The desktop portal's preference: 1 dark, 0 none, 2 light; -1 when there is no portal.
    static int desktopColorScheme();

    /// For tests: pretend the desktop reports this scheme (-2 asks the portal again).
    void setDesktopSchemeOverride(int scheme);

    static QPalette palette(bool dark);

    static QString modeName(AppearanceMode mode);
    static AppearanceMode modeFromName(const QString& name);

signals:
    void appearanceChanged(bool dark);

private slots:
    void portalSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    platform::Settings& m_settings;
    platform::NotificationCenter& m_notifications;
    TaskManager& m_store;
    bool desktopPrefersDark() const;
    int m_schemeOverride = -2;
    int m_lastPortalScheme = -2;
    bool m_following = false;
};

} // namespace tamsel::ui
