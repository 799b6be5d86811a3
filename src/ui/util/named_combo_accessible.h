// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tamsel::ui {

/// Makes every combo box that has an accessible name report that name to assistive technology,
/// with its current item as its value. Qt's own interface on Linux reports the current item as the
/// name, so a screen reader announced "Global - All" where the control is "View". Idempotent.
void installNamedComboAccessibility();

} // namespace tamsel::ui
