#pragma once

namespace tamsel {

/// Registers the opener of every secondary screen with ui::screens (one line per screen).
void registerScreens();

} // namespace tamsel
