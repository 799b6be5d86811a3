// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/week_layout.h"

#include <QWidget>

#include <cstdint>
#include <optional>

namespace tamsel {
class TaskManager;
}

namespace tamsel::ui {

/// The week's grid: a header of seven days, a column of names and, in each cell, the tasks of that
/// person or client on that day as coloured chips with their times. It draws the layout it is
/// given and reports what the user does: a double click or Return on a task, a task dragged to
/// another cell. The arrow keys move the current cell; within a cell Up and Down go through its
/// tasks before they leave it.
class WeekGrid : public QWidget
{
    Q_OBJECT
public:
    explicit WeekGrid(const TaskManager& store, QWidget* parent = nullptr);

    /// Shows a layout (the store's tasks it names must stay until the next one); the current cell
    /// stays where it was when it still exists.
    void setLayout(WeekLayout layout, QStringList dayTitles);
    const WeekLayout& weekLayout() const { return m_layout; }
    /// The column of today, drawn apart; -1 when the week shown is another.
    void setToday(int day);
    int today() const { return m_today; }

    /// The current cell and task (a place in the cell's list; -1 when the cell is empty).
    int currentRow() const { return m_row; }
    int currentDay() const { return m_day; }
    int currentIndex() const { return m_index; }
    void setCurrent(int row, int day, int index = 0);
    /// The slot of the current task, if the current cell has one.
    std::optional<std::uint32_t> currentSlot() const;

    /// Where a task chip is drawn (for tests and the accessibility text); empty when not shown.
    QRect chipRect(int row, int day, int index) const;
    /// The rectangle of a whole cell.
    QRect cellRect(int row, int day) const;

    QSize sizeHint() const override;

signals:
    void taskActivated(std::uint32_t slot);
    void taskDropped(std::uint32_t slot, int day, int row);
    void currentChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Hit
    {
        int row = -1;
        int day = -1;
        int index = -1; ///< the chip under the point; -1 for the cell's free space
    };
    Hit hitAt(QPoint p) const;
    int rowTop(int row) const;
    int rowHeight(int row) const;
    int columnWidth() const;
    void paintChip(QPainter& p, const QRect& r, const task& t, bool current) const;

    const TaskManager& m_store;
    WeekLayout m_layout;
    QStringList m_dayTitles;
    int m_row = 0;
    int m_day = 0;
    int m_index = -1;
    int m_today = -1;
    // A press on a chip that may become a drag.
    std::optional<std::uint32_t> m_pressedSlot;
    QPoint m_pressPoint;
    bool m_dragging = false;
    QPoint m_dragPoint;
};

} // namespace tamsel::ui
