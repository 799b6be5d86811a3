// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/util/appearance.h"

#include "model/task_manager.h"
#include "platform/log.h"
#include "platform/notification_center.h"
#include "platform/settings.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QStyle>

namespace tamsel::ui {

namespace {
// The first key holds the user's choice, the second its outcome: apply() stores "Dark" there or
// removes the key for light.
constexpr const char* kModeKey = "appearanceMode";
constexpr const char* kStyleKey = "AppleInterfaceStyle";
const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString kSchemeKey = QStringLiteral("color-scheme");

/// Unwraps the nested variants older portals answer with.
QVariant unwrap(QVariant v)
{
    // Each pass peels off one layer, so a 1 wrapped twice comes out as a plain 1 that toInt() can
    // read.
    while (v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    return v;
}
} // namespace

// Only stores the references: no palette is set and the desktop is not watched until the other
// methods are called.
Appearance::Appearance(platform::Settings& settings, platform::NotificationCenter& notifications, TaskManager& store)
    : m_settings(settings), m_notifications(notifications), m_store(store)
{
}

QString Appearance::modeName(AppearanceMode mode)
{
    switch (mode) {
    case AppearanceMode::Light:
        return QStringLiteral("Light");
    case AppearanceMode::Dark:
        return QStringLiteral("Dark");
    case AppearanceMode::System:
        break;
    }
    return QStringLiteral("System");
}

AppearanceMode Appearance::modeFromName(const QString& name)
{
    if (name == QLatin1String("Light"))
        return AppearanceMode::Light;
    if (name == QLatin1String("Dark"))
        return AppearanceMode::Dark;
    // An empty, unknown or differently capitalised name falls back to System.
    return AppearanceMode::System;
}

AppearanceMode Appearance::mode() const
{
    return modeFromName(QString::fromStdString(m_settings.getString(kModeKey)));
}

void Appearance::setMode(AppearanceMode mode)
{
    // Written first, because apply() reads the mode back from the settings.
    m_settings.setString(kModeKey, modeName(mode).toStdString());
    // Comes before apply(), so that the first resolution already has the desktop's answer.
    if (mode == AppearanceMode::System)
        followDesktop();
    apply();
}

// Returns the portal's number, or -1 when there is no bus or no usable answer. It blocks the
// calling thread for up to 800 ms per method, so about 1.6 seconds if both time out.
int Appearance::desktopColorScheme()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return -1;
    auto ask = [&](const QString& method) -> int {
        QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalInterface, method);
        call << kAppearanceGroup << kSchemeKey;
        QDBusMessage answer = bus.call(call, QDBus::Block, 800);
        if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty())
            return -1;
        bool ok = false;
        const int v = unwrap(answer.arguments().first()).toInt(&ok);
        // A failed toInt() yields 0, which is also a possible answer; the flag keeps the two
        // apart.
        return ok ? v : -1;
    };
    int scheme = ask(QStringLiteral("ReadOne"));
    if (scheme < 0)
        scheme = ask(QStringLiteral("Read"));
    return scheme;
}

void Appearance::setDesktopSchemeOverride(int scheme)
{
    m_schemeOverride = scheme;
}

bool Appearance::desktopPrefersDark() const
{
    // Here -2 means "not set", whereas -1 means "asked, but no answer". The override wins, then
    // the last known value, and only without both is the portal asked. A remembered -1 therefore
    // gives light without another blocking call.
    const int scheme = m_schemeOverride != -2     ? m_schemeOverride
                       : m_lastPortalScheme != -2 ? m_lastPortalScheme
                                                  : desktopColorScheme();
    return scheme == 1;
}

void Appearance::followDesktop()
{
    // A second connection would deliver each change twice.
    if (m_following)
        return;
    m_following = true;
    m_lastPortalScheme = desktopColorScheme();
    QDBusConnection bus = QDBusConnection::sessionBus();
    // SLOT() is matched by name at run time, so renaming the slot or changing its parameters still
    // compiles but breaks the connection.
    if (bus.isConnected())
        bus.connect(kPortalService, kPortalPath, kPortalInterface, QStringLiteral("SettingChanged"), this,
                    SLOT(portalSettingChanged(QString, QString, QDBusVariant)));
}

void Appearance::portalSettingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    if (group != kAppearanceGroup || key != kSchemeKey)
        return;
    bool ok = false;
    const int scheme = unwrap(value.variant()).toInt(&ok);
    // Remembered in Light and Dark mode too: followDesktop() does not ask again, so a later switch
    // to System relies on this value.
    m_lastPortalScheme = ok ? scheme : -1;
    if (mode() == AppearanceMode::System)
        apply();
}

bool Appearance::apply()
{
    bool dark = false;
    switch (mode()) {
    case AppearanceMode::Light:
        break;
    case AppearanceMode::Dark:
        dark = true;
        break;
    case AppearanceMode::System:
        dark = desktopPrefersDark();
        break;
    }
    // Read before the style key changes, so that it is the state from before this call.
    const bool wasDark = m_store.isDarkMode();
    if (dark)
        m_settings.setString(kStyleKey, "Dark");
    else if (m_settings.contains(kStyleKey))
        m_settings.remove(kStyleKey);

    // Set even when the darkness is unchanged, since the application may not have this palette
    // yet, and before the notification, so that observers already find the new colours.
    if (qApp)
        QApplication::setPalette(palette(dark));
    if (dark != wasDark) {
        TAMSEL_TRACE("Appearance now " << (dark ? "dark" : "light"));
        m_notifications.post(platform::kAppearanceChangedNotification);
        emit appearanceChanged(dark);
    }
    return dark;
}

QPalette Appearance::palette(bool dark)
{
    if (!dark)
        return QApplication::style() ? QApplication::style()->standardPalette() : QPalette();

    const QColor window(0x2b, 0x2d, 0x31);
    // The page is darker than the window around it, with alternate rows in between: 1e, 26 and 2b
    // in the red channel.
    const QColor base(0x1e, 0x1f, 0x22);
    const QColor alternate(0x26, 0x28, 0x2c);
    const QColor text(0xe6, 0xe7, 0xea);
    const QColor button(0x36, 0x39, 0x3e);
    const QColor disabledText(0x7c, 0x80, 0x87);
    const QColor highlight(0x3d, 0x7b, 0xd9);

    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, alternate);
    p.setColor(QPalette::ToolTipBase, QColor(0x3a, 0x3d, 0x42));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, disabledText);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, QColor(0xff, 0x6b, 0x6b));
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x6c, 0xa8, 0xff));
    p.setColor(QPalette::LinkVisited, QColor(0xb0, 0x8c, 0xff));
    p.setColor(QPalette::Light, QColor(0x4a, 0x4d, 0x53));
    p.setColor(QPalette::Midlight, QColor(0x40, 0x43, 0x49));
    p.setColor(QPalette::Mid, QColor(0x30, 0x32, 0x37));
    p.setColor(QPalette::Dark, QColor(0x1a, 0x1b, 0x1e));
    p.setColor(QPalette::Shadow, QColor(0x0f, 0x10, 0x12));
    // Must follow the calls above: setColor() without a group writes all groups and would
    // overwrite these disabled colours.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x4a, 0x4d, 0x53));
    return p;
}

} // namespace tamsel::ui
