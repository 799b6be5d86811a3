// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tamsel {

/// Builds the real platform services, the main window and the screens, and runs the event loop.
int runApplication(int argc, char** argv);

} // namespace tamsel
