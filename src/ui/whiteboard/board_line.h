// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/whiteboard/view_controller_whiteboard.h"
#include "whiteboard/drawing_state.h"

#include <QColor>
#include <QPainterPath>
#include <QWidget>

namespace tamsel::ui {

/// The drawing layer: a transparent view over the board image that draws the stroke in progress,
/// and keeps showing the last stroke until the next one starts. A stroke is the polyline through
/// every point reported while the button is held, from the press point on; releasing the button
/// commits it through `parentVC`.
class ViewControllerWhiteboard::Line : public QWidget
{
public:
    /// Each stroke takes its pen and mode from `state` as it starts.
    explicit Line(const whiteboard::DrawingState& state, QWidget* parent = nullptr);

    /// The stroke in progress, or the last one.
    QPainterPath myPath;
    /// The whiteboard that commits the strokes; set right after creation.
    ViewControllerWhiteboard* parentVC = nullptr;

    /// The pen of the current stroke, taken from the drawing state when the stroke starts.
    QColor strokeColor() const { return m_strokeColor; }
    double strokeWidth() const { return m_strokeWidth; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const whiteboard::DrawingState& m_state;
    QColor m_strokeColor = Qt::black;
    double m_strokeWidth = 5.0;
    bool m_stroking = false;
};

} // namespace tamsel::ui
