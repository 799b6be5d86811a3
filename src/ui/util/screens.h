// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <string>

namespace tamsel::ui {

/// The names of the secondary screens the main window opens from its menus.
namespace screen {
inline constexpr const char* kClients = "clients";
inline constexpr const char* kTeamMembers = "teamMembers";
inline constexpr const char* kMessagingSettings = "messagingSettings";
inline constexpr const char* kSendSchedule = "sendSchedule";
inline constexpr const char* kCloudSettings = "cloudSettings";
inline constexpr const char* kNotes = "notes";
inline constexpr const char* kWhiteboard = "whiteboard";
inline constexpr const char* kWebPage = "webPage";
inline constexpr const char* kWeek = "week";
} // namespace screen

/// Brings a window to the front: shown, raised above the others and given the keyboard focus.
void raiseWindow(QWidget& window);
/// The keys that close a secondary window: Ctrl+W and the desktop's own close keys.
QList<QKeySequence> closeKeys();
/// Ctrl+W and Escape close the window, unless it has a close action of its own (an editor).
void addCloseKeys(QWidget& window);
/// Moves a new window to the centre of the window it was opened from, within that screen.
void placeOverParent(QWidget& window);

/// The secondary screens by name. The application's wiring (src/app) registers each screen's
/// opener; a menu item whose screen is not registered is disabled. The registry also keeps the
/// one open window of each screen, so that opening a screen again brings its window to the front.
class ScreenRegistry
{
public:
    using Opener = std::function<void(QWidget* parent)>;
    void registerOpener(const std::string& name, Opener opener);
    bool has(const std::string& name) const;
    /// Opens the screen; false when none is registered under the name.
    bool open(const std::string& name, QWidget* parent) const;

    /// Shows the screen's one window: the open one brought to the front, or else a new one from
    /// `make`. A window that was closed and is waiting to be deleted counts as gone.
    QWidget* showWindow(const std::string& name, const std::function<QWidget*()>& make);
    /// The same for a window class: `showWindow<ViewControllerNotes>(screen::kNotes, make)`.
    template <class Window, class Make> Window* showWindow(const std::string& name, Make make)
    {
        return static_cast<Window*>(showWindow(name, std::function<QWidget*()>([&]() -> QWidget* { return make(); })));
    }

private:
    std::map<std::string, Opener> m_openers;
    struct OpenWindow
    {
        QPointer<QWidget> window;
        bool deletesItself = false;
    };
    std::map<std::string, OpenWindow> m_windows;
};

} // namespace tamsel::ui
