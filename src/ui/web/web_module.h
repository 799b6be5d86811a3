// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace tamsel::ui {
struct AppServices;
}

/// The web page window's module is loaded by name when that window first opens; this is the one
/// function the program looks up in it. It opens the pane, or brings the open one to the front.
extern "C" void tamselOpenWebPane(tamsel::ui::AppServices& services, QWidget* parent);

/// The name the program looks the function up by.
inline constexpr const char* kWebPaneEntryName = "tamselOpenWebPane";
