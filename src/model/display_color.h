// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/task.h"

namespace tamsel {

// The dark appearance shows every task colour with red, green and blue inverted (1 - x, alpha
// unchanged); the task list file and the cloud keep the light colour. These functions are the one
// rule for going between the two, used by the file, the cloud record, the command line and the
// screens.

/// The colour shown for a stored (light) colour: inverted in the dark appearance, else itself.
Color displayedColor(const Color& stored, bool dark);

/// The colour to store for one shown: in the dark appearance each of red, green and blue is
/// `lightComponent` of the shown one, else the colour itself. `storedColor(displayedColor(c, dark),
/// dark)` gives `c` back exactly for every colour the colour well gives (n/65535, which holds every
/// 8-bit colour), and for every component with up to 11 significant digits (0.2, 0.1, 1/3 as the
/// file writes it, 0, 1 and the like).
Color storedColor(const Color& displayed, bool dark);

/// The light component for one shown in the dark appearance: a value whose inversion gives back
/// exactly the shown one, preferring a colour-well value n/65535, then the one with the fewest
/// digits. Plain 1 - x is not enough: 0.2 is shown as 0.8, and 1 - 0.8 is 0.19999999999999996.
double lightComponent(double displayed);

} // namespace tamsel
