// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QToolButton>

class QColorDialog;

namespace tamsel::ui {

/// A colour well: a button showing a colour swatch. Clicking it activates the well and opens the
/// shared colour panel; a colour chosen there becomes the well's colour and emits `colorChosen`.
/// Setting the colour from code emits nothing.
class ColorWell : public QToolButton
{
    Q_OBJECT
public:
    explicit ColorWell(QWidget* parent = nullptr);
    ~ColorWell() override;

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    bool isActive() const { return m_active; }
    /// Opens the shared colour panel for this well.
    void activate();
    /// Stops listening to the shared colour panel (the panel itself stays as it is).
    void deactivate();

    /// The one colour panel of the program, made on first use.
    static QColorDialog* sharedColorPanel();

signals:
    void colorChosen(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void panelChoseColor(const QColor& color);

    QColor m_color = Qt::black;
    bool m_active = false;
};

} // namespace tamsel::ui
