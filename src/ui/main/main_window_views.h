#pragma once

#include <array>
#include <cstdint>

namespace tamsel::ui {

/// The ten views of the main window's view chooser and View menu, by view number.
inline constexpr std::array<const char*, 10> kViewNames = {
    "All Tasks",           "Open Tasks", "Closed Tasks",      "Hidden Tasks",        "Hidden Open Tasks",
    "Hidden Closed Tasks", "Global-All", "Open, with Hidden", "Closed, with Hidden", "Due Today"};

/// The view in which tasks can be moved up and down.
inline constexpr std::int64_t kGlobalAllView = 6;

/// The height of a task table row.
inline constexpr int kRowHeight = 30;

} // namespace tamsel::ui
