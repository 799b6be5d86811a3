// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <functional>

class QAbstractItemView;
class QWidget;

namespace tamsel::ui {

/// Runs `then` once, from the event loop right after the first paint of `widget` for which `ready`
/// holds (any paint when `ready` is empty): by then that picture has reached the screen. For work
/// that the first picture need not wait for.
void whenFirstPainted(QWidget* widget, std::function<bool()> ready, std::function<void()> then);

/// Writes one timing line once the table has first been painted with rows: how many rows, and the
/// milliseconds since the process started, which is how long the user waited for the list. It
/// watches only while timing lines are on (TAMSEL_TRACE=1 or TAMSEL_TRACE=timing).
void traceFirstPaint(QAbstractItemView* table);

} // namespace tamsel::ui
