#include "app/screen_wiring.h"

#include "contacts/view_controller_client_mgmt.h"
#include "contacts/view_controller_team_mgmt.h"
#include "ui/util/screens.h"

namespace tamsel {

void registerScreens()
{
    // Each screen adds its opener here, e.g.
    // ui::screens::registerOpener("notes", [](QWidget* parent) { ... });
    ui::screens::registerOpener("clients", &contacts::ViewControllerClientMgmt::open);
    ui::screens::registerOpener("teamMembers", &contacts::ViewControllerTeamMgmt::open);
}

} // namespace tamsel
