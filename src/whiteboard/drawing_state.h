// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/task.h"

namespace tamsel::whiteboard {

/// The drawing tools' state, shared by every whiteboard window for the life of the process, so
/// that closing and reopening the board keeps the chosen colour, width and mode.
struct DrawingState
{
    Color strokeColor{0.0, 0.0, 0.0, 1.0};
    double strokeWidth = 5.0;
    bool straightLineMode = false;
};

inline constexpr double kPenWidth = 5.0;
inline constexpr double kEraserWidth = 10.0;
inline constexpr Color kBoardWhite{1.0, 1.0, 1.0, 1.0};

/// The process-wide drawing state.
DrawingState& drawingState();

/// A colour chosen in the colour well: strokes in that colour, 5.0 wide.
void selectStrokeColor(DrawingState& state, const Color& color);
/// The eraser: white strokes, 10.0 wide (erasing is painting in the board's white).
void selectEraser(DrawingState& state);
/// Switches the straight-line mode; returns the new mode.
bool toggleStraightLineMode(DrawingState& state);

/// The same on the process-wide drawing state.
void selectStrokeColor(const Color& color);
void selectEraser();
bool toggleStraightLineMode();

} // namespace tamsel::whiteboard
