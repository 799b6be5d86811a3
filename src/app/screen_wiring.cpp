#include "app/screen_wiring.h"

#include "ui/util/screens.h"

namespace tamsel {

void registerScreens()
{
    // Each screen adds its opener here, e.g.
    // ui::screens::registerOpener("notes", [](QWidget* parent) { ... });
}

} // namespace tamsel
