// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/whiteboard/board_line.h"

#include "platform/log.h"
#include "whiteboard/drawing_state.h"

#include <QMouseEvent>
#include <QPainter>

namespace tamsel::ui {

namespace {
// Turns drags with the left button into one path and hands the finished stroke to the whiteboard.
// The press copies colour and width from the shared drawing state and starts a new path, each move
// adds a point, and the release calls commitStroke. That call grabs the window and so paints this
// layer again, which is why the path has to outlast the release; the board empties it once the
// save has succeeded.
QColor toQColor(const Color& c)
{
    return QColor::fromRgbF(static_cast<float>(c.red), static_cast<float>(c.green), static_cast<float>(c.blue),
                            static_cast<float>(c.alpha));
}
} // namespace

ViewControllerWhiteboard::Line::Line(const whiteboard::DrawingState& state, QWidget* parent)
    : QWidget(parent), m_state(state)
{
    setObjectName("drawingLayer");
    // Transparent: the board image below shows through everywhere the stroke is not.
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setMouseTracking(true);
}

void ViewControllerWhiteboard::Line::paintEvent(QPaintEvent*)
{
    TAMSEL_TRACE("Draw... Draw... Draw...");
    TAMSEL_TRACE("Drawing");
    if (myPath.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(m_strokeColor, m_strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(myPath);
}

void ViewControllerWhiteboard::Line::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        // An ignored event goes on to the parent widget.
        event->ignore();
        return;
    }
    TAMSEL_TRACE("Mouse Down");
    const QPointF point = event->position();
    if (m_state.straightLineMode)
        TAMSEL_TRACE("LineStart: " << point.x() << ", " << point.y());
    const whiteboard::DrawingState& state = m_state;
    // A stroke keeps the pen it was drawn with: choosing another colour or the eraser afterwards
    // must not repaint (and, at the next save, rewrite) the stroke already on the board.
    m_strokeColor = toQColor(state.strokeColor);
    m_strokeWidth = state.strokeWidth;
    myPath = QPainterPath();
    // A path with only a start point counts as empty, so a click without a move paints nothing,
    // though its release still commits.
    myPath.moveTo(point);
    m_stroking = true;
    update();
}

void ViewControllerWhiteboard::Line::mouseMoveEvent(QMouseEvent* event)
{
    // Mouse tracking is on, so moves also arrive with no button held; these must not extend the
    // last stroke.
    if (!m_stroking || !(event->buttons() & Qt::LeftButton)) {
        TAMSEL_TRACE("Mouse Moved");
        return;
    }
    TAMSEL_TRACE("Mouse Dragged");
    myPath.lineTo(event->position());
    update();
}

void ViewControllerWhiteboard::Line::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_stroking) {
        event->ignore();
        return;
    }
    TAMSEL_TRACE("Mouse Up");
    if (m_state.straightLineMode)
        TAMSEL_TRACE("LineEnd: " << event->position().x() << ", " << event->position().y());
    // The release position is not added: the path ends at the last move reported.
    m_stroking = false;
    if (parentVC)
        parentVC->commitStroke();
}

} // namespace tamsel::ui
