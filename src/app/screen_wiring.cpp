#include "app/screen_wiring.h"

#include "ui/cloud/cloud_commands_wiring.h"
#include "ui/cloud/view_controller_cloud_settings.h"
#include "ui/contacts/view_controller_client_mgmt.h"
#include "ui/contacts/view_controller_team_mgmt.h"
#include "ui/messaging/view_controller_sending.h"
#include "ui/messaging/view_controller_settings.h"
#include "ui/notes/view_controller_notes.h"
#include "ui/util/screens.h"
#include "ui/web/view_controller_web.h"
#include "ui/whiteboard/view_controller_whiteboard.h"

namespace tamsel {

void registerScreens()
{
    // Each screen adds its opener here, e.g.
    // ui::screens::registerOpener("notes", [](QWidget* parent) { ... });
    ui::screens::registerOpener("clients", &contacts::ViewControllerClientMgmt::open);
    ui::screens::registerOpener("teamMembers", &contacts::ViewControllerTeamMgmt::open);
    ui::screens::registerOpener("messagingSettings",
                                [](QWidget* parent) { messaging::ViewControllerSettings::open(parent); });
    ui::screens::registerOpener("sendSchedule",
                                [](QWidget* parent) { messaging::ViewControllerSending::open(parent); });
    ui::screens::registerOpener("notes", [](QWidget* parent) { ui::ViewControllerNotes::showPad(parent); });
    ui::screens::registerOpener("whiteboard", [](QWidget* parent) { ui::ViewControllerWhiteboard::showBoard(parent); });
    ui::screens::registerOpener("cloudSettings",
                                [](QWidget* parent) { cloud::ViewControllerCloudSettings::open(parent); });
    cloud::installCloudCommands();
    ui::screens::registerOpener("webPage", [](QWidget* parent) { ui::ViewControllerWeb::showPane(parent); });
}

} // namespace tamsel
