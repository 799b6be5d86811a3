// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tamsel::ui {
struct AppServices;
}

namespace tamsel {

/// Registers the opener of every secondary screen with the services' screen registry (one line per
/// screen); each screen is made with the same services.
void registerScreens(ui::AppServices& services);

} // namespace tamsel
