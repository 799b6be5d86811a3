// SPDX-License-Identifier: GPL-3.0-or-later
#include "whiteboard/drawing_state.h"

namespace tamsel::whiteboard {

// Holds the drawing tools' state in one static object, built on the first call, which the
// overloads without a state argument pass to those that change it.
DrawingState& drawingState()
{
    static DrawingState state;
    return state;
}

void selectStrokeColor(DrawingState& state, const Color& color)
{
    state.strokeColor = color;
    state.strokeWidth = kPenWidth;
}

void selectEraser(DrawingState& state)
{
    // This overwrites the pen's colour, so drawing again takes a new selectStrokeColor call.
    state.strokeColor = kBoardWhite;
    state.strokeWidth = kEraserWidth;
}

bool toggleStraightLineMode(DrawingState& state)
{
    state.straightLineMode = !state.straightLineMode;
    return state.straightLineMode;
}

void selectStrokeColor(const Color& color)
{
    selectStrokeColor(drawingState(), color);
}

void selectEraser()
{
    selectEraser(drawingState());
}

bool toggleStraightLineMode()
{
    return toggleStraightLineMode(drawingState());
}

} // namespace tamsel::whiteboard
