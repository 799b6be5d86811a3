#include "whiteboard/drawing_state.h"

namespace tamsel::whiteboard {

DrawingState& drawingState()
{
    static DrawingState state;
    return state;
}

void selectStrokeColor(const Color& color)
{
    drawingState().strokeColor = color;
    drawingState().strokeWidth = kPenWidth;
}

void selectEraser()
{
    drawingState().strokeColor = kBoardWhite;
    drawingState().strokeWidth = kEraserWidth;
}

bool toggleStraightLineMode()
{
    drawingState().straightLineMode = !drawingState().straightLineMode;
    return drawingState().straightLineMode;
}

} // namespace tamsel::whiteboard
