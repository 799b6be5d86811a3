// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/editor/form_rules.h"

#include "model/ui_util.h"

namespace tamsel::ui {

bool startDateRefused(TimePoint start, TimePoint due, DateCheck check)
{
    // With start 18:00 and due 09:00 on one day, ByDay accepts the pair, while the instant
    // comparison below refuses it.
    if (check == DateCheck::ByDay)
        return UIUtil().compareDays(start, due) < 0; // the start's day is later
    return start > due;
}

bool dueDateRefused(TimePoint start, TimePoint due, DateCheck check)
{
    if (check == DateCheck::ByDay)
        return UIUtil().compareDays(due, start) > 0; // the due day is earlier
    // Equal instants pass here and in startDateRefused, so a task may start and fall due at the
    // same moment.
    return due < start;
}

Color defaultWellColor(bool dark)
{
    return dark ? Color{0.0, 0.0, 0.0, 1.0} : Color{1.0, 1.0, 1.0, 1.0};
}

Color descriptionTextColor(bool dark)
{
    return dark ? Color{1.0, 1.0, 1.0, 1.0} : Color{0.0, 0.0, 0.0, 1.0};
}

bool colorChoiceRefused(const Color& chosen, const Color& textColor)
{
    return chosen == textColor;
}

} // namespace tamsel::ui
