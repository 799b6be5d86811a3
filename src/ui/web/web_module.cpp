// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/web/web_module.h"

#include "ui/web/view_controller_web.h"

// Forwards the exported, unmangled entry point to the web pane, ignoring the window returned.
extern "C" Q_DECL_EXPORT void tamselOpenWebPane(tamsel::ui::AppServices& services, QWidget* parent)
{
    tamsel::ui::ViewControllerWeb::showPane(services, parent);
}
