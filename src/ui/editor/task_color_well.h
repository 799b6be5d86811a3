// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/task.h"

#include <QToolButton>

namespace tamsel::ui {

/// A button showing a colour swatch; clicking it opens the colour chooser. It holds the store's
/// colour exactly (four doubles), so an unchanged colour is saved unchanged.
class TaskColorWell : public QToolButton
{
    Q_OBJECT
public:
    explicit TaskColorWell(QWidget* parent = nullptr);

    const Color& color() const { return m_color; }
    /// Shows a colour without announcing a choice.
    void setColor(const Color& color);
    /// The user's choice: shows the colour and announces it with `colorPicked`.
    void choose(const Color& color);

    QSize sizeHint() const override;

signals:
    void colorPicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void openChooser();
    Color m_color;
};

} // namespace tamsel::ui
