// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/time_point.h"

#include <cstdint>
#include <string>

namespace tamsel {

/// A colour as four components from 0 to 1.
struct Color
{
    double red = 1.0;
    double green = 1.0;
    double blue = 1.0;
    double alpha = 1.0;

    /// Red, green and blue replaced by 1 minus their value, alpha unchanged. Between stored and shown
    /// colours use `displayedColor` and `storedColor` (model/display_color.h): inverting back a
    /// second time can be off in the last bit.
    Color inverted() const { return {1.0 - red, 1.0 - green, 1.0 - blue, alpha}; }
    bool operator==(const Color&) const = default;
};

/// The one record of the program: a to-do item. A plain value; the store hands out copies.
struct task
{
    std::string key;
    TimePoint date = 0;
    std::string name;
    std::string desc;
    std::string client;
    std::string teamMember;
    Color color;
    TimePoint due = 0;
    std::int64_t status = 0;
    std::int64_t priority = 0;
    std::string statusName;
    std::string priorityName;
    bool hidden = false;
    std::int64_t startHour = 0;
    std::int64_t startMin = 0;
    std::int64_t endHour = 0;
    std::int64_t endMin = 0;

    bool operator==(const task&) const = default;
};

/// The client and team member of a task that concerns nobody in particular.
inline constexpr const char* kUnassigned = "UnAssigned";

} // namespace tamsel
