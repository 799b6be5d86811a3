// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/task.h"
#include "platform/time_point.h"

namespace tamsel::ui {

/// How a task form compares its start and due dates: the add form by calendar day (the time of
/// day never matters), the edit form by the exact instant.
enum class DateCheck
{
    ByDay,
    ByInstant
};

/// A new start date is refused when it lies after the due date.
bool startDateRefused(TimePoint start, TimePoint due, DateCheck check);
/// A new due date is refused when it lies before the start date.
bool dueDateRefused(TimePoint start, TimePoint due, DateCheck check);

/// The colour a new task's well proposes: white in the light appearance, black in the dark one.
Color defaultWellColor(bool dark);
/// The colour the description is written in: black in the light appearance, white in the dark one.
Color descriptionTextColor(bool dark);
/// A colour picked for a task is refused when it is exactly the description's text colour, so a
/// task never takes the colour its text is drawn in.
bool colorChoiceRefused(const Color& chosen, const Color& textColor);

} // namespace tamsel::ui
