// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/editor/task_color_well.h"

#include "ui/util/ui_util_qt.h"

#include <QColorDialog>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace tamsel::ui {

TaskColorWell::TaskColorWell(QWidget* parent) : QToolButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setToolTip(tr("The task's row colour: click to choose"));
    connect(this, &QToolButton::clicked, this, &TaskColorWell::openChooser);
}

QSize TaskColorWell::sizeHint() const
{
    return {64, 26};
}

void TaskColorWell::setColor(const Color& color)
{
    // Kept as given; the conversions to QColor below serve only the description and the painting.
    m_color = color;
    setAccessibleDescription(toQColor(color).name(QColor::HexArgb));
    update();
}

void TaskColorWell::choose(const Color& color)
{
    // The colour is stored before the signal, because a listener reads it through color(). A
    // listener may put another colour back with setColor, which emits nothing and so cannot loop.
    setColor(color);
    emit colorPicked();
}

void TaskColorWell::openChooser()
{
    const QColor picked =
        QColorDialog::getColor(toQColor(m_color), window(), tr("Task Colour"), QColorDialog::ShowAlphaChannel);
    // Cancelling the dialog returns an invalid QColor; the old colour then stays and no signal
    // goes out.
    if (picked.isValid())
        choose(fromQColor(picked));
}

void TaskColorWell::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // Without text and icon the style draws just the button's frame and state, leaving the middle
    // free for the swatch.
    option.text.clear();
    option.icon = QIcon();
    p.drawComplexControl(QStyle::CC_ToolButton, option);

    const QRectF swatch = QRectF(rect()).adjusted(6, 5, -6, -5);
    p.setRenderHint(QPainter::Antialiasing);
    // A checkerboard under the swatch shows how transparent the colour is.
    p.save();
    QPainterPath clip;
    clip.addRoundedRect(swatch, 3, 3);
    p.setClipPath(clip);
    const int cell = 5;
    // At the 64 by 26 size hint the swatch is 52 by 16, giving 11 columns and 4 rows. The last
    // ones overhang, and the clip path cuts them off.
    for (int y = 0; y * cell < swatch.height(); ++y)
        for (int x = 0; x * cell < swatch.width(); ++x)
            p.fillRect(QRectF(swatch.left() + x * cell, swatch.top() + y * cell, cell, cell),
                       (x + y) % 2 ? QColor(0xcc, 0xcc, 0xcc) : QColor(0xff, 0xff, 0xff));
    p.fillRect(swatch, toQColor(m_color));
    // Drops the clip first, or the outer half of the border line would be cut away.
    p.restore();
    QColor border = palette().color(QPalette::Mid);
    p.setPen(QPen(border, 1));
    p.drawRoundedRect(swatch, 3, 3);
}

} // namespace tamsel::ui
