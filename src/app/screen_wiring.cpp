// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/screen_wiring.h"

#include "app/web_page_module.h"
#include "ui/app_services.h"
#include "ui/cloud/view_controller_cloud_settings.h"
#include "ui/contacts/view_controller_client_mgmt.h"
#include "ui/contacts/view_controller_team_mgmt.h"
#include "ui/messaging/view_controller_sending.h"
#include "ui/messaging/view_controller_settings.h"
#include "ui/notes/view_controller_notes.h"
#include "ui/util/screens.h"
#include "ui/whiteboard/view_controller_whiteboard.h"

namespace tamsel {

// Fills the screen registry with one callable per screen key, so that a screen can be opened by
// key with just a parent widget. Nothing is opened here; a screen's code runs when its opener is
// called.
void registerScreens(ui::AppServices& services)
{
    namespace screen = ui::screen;
    ui::ScreenRegistry& screens = services.screens;
    // The lambdas capture the services object by reference and are stored in that object's own
    // registry. They stay usable after this function returns, but only while that same object
    // lives at the same place: openers in a copied or moved AppServices would still refer to the
    // first one.
    screens.registerOpener(screen::kClients, [&](QWidget* p) { ui::ViewControllerClientMgmt::open(services, p); });
    screens.registerOpener(screen::kTeamMembers, [&](QWidget* p) { ui::ViewControllerTeamMgmt::open(services, p); });
    screens.registerOpener(screen::kMessagingSettings,
                           [&](QWidget* p) { ui::ViewControllerSettings::open(services, p); });
    screens.registerOpener(screen::kSendSchedule, [&](QWidget* p) { ui::ViewControllerSending::open(services, p); });
    screens.registerOpener(screen::kNotes, [&](QWidget* p) { ui::ViewControllerNotes::showPad(services, p); });
    screens.registerOpener(screen::kWhiteboard,
                           [&](QWidget* p) { ui::ViewControllerWhiteboard::showBoard(services, p); });
    screens.registerOpener(screen::kCloudSettings,
                           [&](QWidget* p) { ui::ViewControllerCloudSettings::open(services, p); });
    // The web page window's module (Qt WebEngine) is loaded when the window first opens.
    screens.registerOpener(screen::kWebPage, [&](QWidget* p) { openWebPane(services, p); });
}

} // namespace tamsel
