#pragma once

#include <functional>
#include <string>

class QWidget;

namespace tamsel::ui {

/// The secondary screens the main window opens from its menus, by name. The application's wiring
/// (src/app) registers each screen's opener; a menu item whose screen is not registered is disabled.
/// Names: "clients", "teamMembers", "messagingSettings", "sendSchedule", "cloudSettings", "notes",
/// "whiteboard", "webPage".
namespace screens {
using Opener = std::function<void(QWidget* parent)>;
void registerOpener(const std::string& name, Opener opener);
bool has(const std::string& name);
/// Opens the screen; false when none is registered under the name.
bool open(const std::string& name, QWidget* parent);
} // namespace screens

} // namespace tamsel::ui
