// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/whiteboard/color_well.h"

#include "ui/util/screens.h"

#include <QColorDialog>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace tamsel::ui {

// Shows a colour on a button and lets the wells take turns with one colour dialog. A click runs
// activate, which claims the dialog's colorSelected signal; an accepted colour comes back through
// panelChoseColor, which stores it before emitting colorChosen. Choosing a colour leaves the well
// active until deactivate is called.
ColorWell::ColorWell(QWidget* parent) : QToolButton(parent)
{
    setToolTip(tr("Stroke colour"));
    setFixedSize(44, 32);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QToolButton::clicked, this, &ColorWell::activate);
}

ColorWell::~ColorWell()
{
    deactivate();
}

QColorDialog* ColorWell::sharedColorPanel()
{
    // The dialog has no parent; should it be destroyed, the QPointer turns null and the next call
    // makes a new one.
    static QPointer<QColorDialog> panel;
    if (!panel) {
        panel = new QColorDialog();
        panel->setObjectName("colorPanel");
        panel->setWindowTitle(tr("Colours"));
        // The same panel on every desktop, and one the program can drive and close itself.
        panel->setOption(QColorDialog::DontUseNativeDialog, true);
        // An open panel alone does not keep the program running after its last window closes.
        panel->setAttribute(Qt::WA_QuitOnClose, false);
    }
    return panel;
}

void ColorWell::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void ColorWell::activate()
{
    QColorDialog* panel = sharedColorPanel();
    // Another well may have the panel; only one listens at a time.
    disconnect(panel, &QColorDialog::colorSelected, nullptr, nullptr);
    connect(panel, &QColorDialog::colorSelected, this, &ColorWell::panelChoseColor);
    m_active = true;
    panel->setCurrentColor(m_color);
    raiseWindow(*panel);
    update();
}

void ColorWell::deactivate()
{
    // Spares the destructor of a well that is not active from creating the panel just to
    // disconnect from it.
    if (!m_active)
        return;
    m_active = false;
    if (QColorDialog* panel = sharedColorPanel())
        disconnect(panel, &QColorDialog::colorSelected, this, &ColorWell::panelChoseColor);
    update();
}

void ColorWell::panelChoseColor(const QColor& color)
{
    if (!m_active || !color.isValid())
        return;
    setColor(color);
    emit colorChosen(color);
}

void ColorWell::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // Without text and icon the style draws just the button frame, and the swatch goes on top.
    option.text.clear();
    option.icon = QIcon();
    if (m_active)
        option.state |= QStyle::State_On | QStyle::State_Sunken;
    painter.drawComplexControl(QStyle::CC_ToolButton, option);

    QRect swatch = rect().adjusted(7, 7, -7, -7);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 0, 0, 90), 1));
    painter.setBrush(m_color);
    painter.drawRoundedRect(QRectF(swatch).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
}

} // namespace tamsel::ui
