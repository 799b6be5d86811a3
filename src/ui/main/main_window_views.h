// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <array>
#include <cstdint>

namespace tamsel::ui {

/// The views of the main window's view chooser and View menu, by view number (shown through
/// `ViewController::tr`): the ten, then Overdue (`TaskManager::kOverdueView`).
inline constexpr std::array<const char*, 11> kViewNames = {
    QT_TRANSLATE_NOOP("tamsel::ui::ViewController", "All Tasks"),
    QT_TRANSLATE_NOOP("tamsel::ui::ViewController", "Open Tasks"),
    QT_TRANSLATE_NOOP("tamsel::ui::ViewController", "Closed Tasks"),
    QT_TRANSLATE_NOOP("tamsel::ui::ViewController", "Hidden Tasks"),
    QT_TRANSLATE_NOOP("tamsel::ui::ViewController", "Hidden Open Tasks"),
    QT_TRANSLATE_NOOP("tamsel::ui::ViewController", "Hidden Closed Tasks"),
    QT_TRANSLATE_NOOP("tamsel::ui::ViewController", "Global-All"),
    QT_TRANSLATE_NOOP("tamsel::ui::ViewController", "Open, with Hidden"),
    QT_TRANSLATE_NOOP("tamsel::ui::ViewController", "Closed, with Hidden"),
    QT_TRANSLATE_NOOP("tamsel::ui::ViewController", "Due Today"),
    QT_TRANSLATE_NOOP("tamsel::ui::ViewController", "Overdue")};

/// The view in which tasks can be moved up and down.
inline constexpr std::int64_t kGlobalAllView = 6;

/// The height of a task table row.
inline constexpr int kRowHeight = 30;

} // namespace tamsel::ui
