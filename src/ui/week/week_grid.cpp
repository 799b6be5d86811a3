// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/week/week_grid.h"

#include "model/task_manager.h"
#include "ui/util/ui_util_qt.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tamsel::ui {

namespace {
// Draws one week as seven day columns by name rows and turns mouse and keyboard input into
// signals; it changes no task itself. The layout holds only slots, which are looked up in the
// store while painting. Row and column positions are computed anew from the layout on each use,
// and painting and hit testing share them, so a chip is hit where it is drawn. Press, move and
// release work together through m_pressedSlot and m_dragging, and the press makes its cell the
// current one, which the release then compares with the drop target.
constexpr int kHeaderHeight = 28;
constexpr int kNameWidth = 150;
constexpr int kChipHeight = 38;
constexpr int kGap = 4;
constexpr int kMinColumn = 110;

// The row must exist: it is cast to an unsigned index, so -1 would turn into a huge one.
int cellCount(const WeekLayout& w, int row, int day)
{
    return static_cast<int>(w.cell(static_cast<std::size_t>(row), day).size());
}
} // namespace

WeekGrid::WeekGrid(const TaskManager& store, QWidget* parent) : QWidget(parent), m_store(store)
{
    setObjectName(QStringLiteral("weekGrid"));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("Week"));
    setMouseTracking(false);
}

// Keeps the current cell by position, not by task. With the fifth row current and a new layout of
// three rows, m_row goes from 4 to 2. No currentChanged is emitted here.
void WeekGrid::setLayout(WeekLayout layout, QStringList dayTitles)
{
    m_layout = std::move(layout);
    m_dayTitles = std::move(dayTitles);
    // The pressed slot came from the old layout, so a drag under way ends here.
    m_pressedSlot.reset();
    m_dragging = false;
    const int rows = static_cast<int>(m_layout.rows.size());
    // With no rows the upper bound would be -1, below the lower one, which std::clamp does not
    // allow; the inner max keeps it at 0.
    m_row = std::clamp(m_row, 0, std::max(0, rows - 1));
    m_day = std::clamp(m_day, 0, 6);
    const int n = rows > 0 ? cellCount(m_layout, m_row, m_day) : 0;
    // An index of -1 left by an empty cell becomes 0 when the cell now has tasks.
    m_index = n == 0 ? -1 : std::clamp(m_index, 0, n - 1);
    // The size hint grows with the rows, so a surrounding layout has to ask for it again.
    updateGeometry();
    update();
}

void WeekGrid::setToday(int day)
{
    m_today = day;
    update();
}

// Clamps what is out of range instead of rejecting it: in a cell of two tasks, index 5 gives 1 and
// index -1 gives 0. The signal goes out even when the position did not change.
void WeekGrid::setCurrent(int row, int day, int index)
{
    if (m_layout.rows.empty())
        return;
    m_row = std::clamp(row, 0, static_cast<int>(m_layout.rows.size()) - 1);
    m_day = std::clamp(day, 0, 6);
    const int n = cellCount(m_layout, m_row, m_day);
    m_index = n == 0 ? -1 : std::clamp(index, 0, n - 1);
    update();
    emit currentChanged();
}

std::optional<std::uint32_t> WeekGrid::currentSlot() const
{
    if (m_layout.rows.empty() || m_index < 0)
        return std::nullopt;
    const auto& cell = m_layout.cell(static_cast<std::size_t>(m_row), m_day);
    if (m_index >= static_cast<int>(cell.size()))
        return std::nullopt;
    return cell[static_cast<std::size_t>(m_index)];
}

// The fullest of the seven cells sets the height, and an empty row still gets room for one chip.
// Three tasks give 3 * 42 + 4 = 130 pixels, none gives 46.
int WeekGrid::rowHeight(int row) const
{
    int most = 1;
    for (int d = 0; d < 7; ++d)
        most = std::max(most, cellCount(m_layout, row, d));
    return most * (kChipHeight + kGap) + kGap;
}

// Passing the number of rows gives the bottom edge of the grid. For a row of three tasks above an
// empty one, rowTop(2) is 28 + 130 + 46 = 204.
int WeekGrid::rowTop(int row) const
{
    int y = kHeaderHeight;
    for (int r = 0; r < row; ++r)
        y += rowHeight(r);
    return y;
}

// A width of 1000 gives (1000 - 150) / 7 = 121, with three pixels left over at the right. A width
// of 800 would give 92, so the minimum of 110 applies and the grid runs past the widget's right
// edge.
int WeekGrid::columnWidth() const
{
    return std::max(kMinColumn, (width() - kNameWidth) / 7);
}

QSize WeekGrid::sizeHint() const
{
    const int rows = static_cast<int>(m_layout.rows.size());
    // The extra pixel makes room for the closing line, which is drawn at rowTop(rows) itself.
    return {kNameWidth + 7 * kMinColumn, rowTop(rows) + 1};
}

QRect WeekGrid::cellRect(int row, int day) const
{
    return {kNameWidth + day * columnWidth(), rowTop(row), columnWidth(), rowHeight(row)};
}

QRect WeekGrid::chipRect(int row, int day, int index) const
{
    if (row < 0 || row >= static_cast<int>(m_layout.rows.size()) || day < 0 || day > 6 || index < 0 ||
        index >= cellCount(m_layout, row, day))
        return {};
    const QRect cell = cellRect(row, day);
    // The third chip starts 4 + 2 * 42 = 88 pixels below the cell's top and ends at 126, which
    // leaves one gap to the row height of 130.
    return {cell.left() + kGap, cell.top() + kGap + index * (kChipHeight + kGap), cell.width() - 2 * kGap, kChipHeight};
}

// Leaves all three fields at -1 over the header, the names and the space beyond the grid. Between
// chips the row and day are set and only the index stays -1.
WeekGrid::Hit WeekGrid::hitAt(QPoint p) const
{
    Hit hit;
    // Must come before the division, which rounds towards zero: a point 50 pixels left of the
    // first column would otherwise count as day 0.
    if (p.x() < kNameWidth || p.y() < kHeaderHeight)
        return hit;
    const int day = (p.x() - kNameWidth) / columnWidth();
    if (day > 6)
        return hit;
    // Rows differ in height, so the row is found by walking them rather than by dividing.
    for (int r = 0; r < static_cast<int>(m_layout.rows.size()); ++r) {
        const int top = rowTop(r);
        if (p.y() >= top && p.y() < top + rowHeight(r)) {
            hit.row = r;
            hit.day = day;
            for (int i = 0; i < cellCount(m_layout, r, day); ++i)
                if (chipRect(r, day, i).contains(p))
                    hit.index = i;
            return hit;
        }
    }
    return hit;
}

void WeekGrid::paintChip(QPainter& p, const QRect& r, const task& t, bool current) const
{
    const QColor fill = QColor::fromRgbF(static_cast<float>(t.color.red), static_cast<float>(t.color.green),
                                         static_cast<float>(t.color.blue), 1.0f);
    p.setPen(current ? QPen(palette().color(QPalette::Highlight), 2) : QPen(fill.darker(140)));
    p.setBrush(fill);
    // Drawn one pixel inside the rectangle, so that the two-pixel outline of the current chip
    // stays within it.
    p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 4, 4);
    // Lightness runs from 0 to 1: a pale fill at 0.8 gets black text, a deep one at 0.3 white.
    p.setPen(fill.lightnessF() > 0.55 ? Qt::black : Qt::white);
    const QRect text = r.adjusted(6, 2, -4, -2);
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    const QFontMetrics bm(bold);
    p.drawText(text, Qt::AlignLeft | Qt::AlignTop, bm.elidedText(qs(timeRange(t)), Qt::ElideRight, text.width()));
    p.setFont(font());
    p.drawText(text, Qt::AlignLeft | Qt::AlignBottom,
               fontMetrics().elidedText(qs(t.name), Qt::ElideRight, text.width()));
}

void WeekGrid::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Base));
    const int rows = static_cast<int>(m_layout.rows.size());
    const int bottom = rowTop(rows);
    const int cw = columnWidth();
    // Header and grid lines.
    p.fillRect(QRect(0, 0, width(), kHeaderHeight), pal.color(QPalette::Button));
    // Painted over the header's fill but before titles, lines and chips, which would otherwise be
    // covered.
    if (m_today >= 0 && m_today < 7)
        p.fillRect(QRect(kNameWidth + m_today * cw, 0, cw, bottom), pal.color(QPalette::AlternateBase));
    p.setPen(pal.color(QPalette::ButtonText));
    for (int d = 0; d < 7 && d < m_dayTitles.size(); ++d) {
        QFont f = font();
        f.setBold(d == m_today);
        p.setFont(f);
        p.drawText(QRect(kNameWidth + d * cw, 0, cw, kHeaderHeight), Qt::AlignCenter, m_dayTitles[d]);
    }
    p.setFont(font());
    p.setPen(pal.color(QPalette::Mid));
    for (int d = 0; d <= 7; ++d)
        p.drawLine(kNameWidth + d * cw, 0, kNameWidth + d * cw, bottom);
    for (int r = 0; r <= rows; ++r)
        p.drawLine(0, rowTop(r), kNameWidth + 7 * cw, rowTop(r));
    for (int r = 0; r < rows; ++r) {
        p.setPen(pal.color(QPalette::Text));
        const QRect name(6, rowTop(r), kNameWidth - 12, rowHeight(r));
        p.drawText(
            name, Qt::AlignLeft | Qt::AlignVCenter,
            fontMetrics().elidedText(qs(m_layout.rows[static_cast<std::size_t>(r)]), Qt::ElideRight, name.width()));
    }
    // Comes before the chips so they stay on top; the one-pixel inset spares the grid lines at the
    // left and top.
    if (rows > 0 && hasFocus())
        p.fillRect(cellRect(m_row, m_day).adjusted(1, 1, 0, 0), pal.color(QPalette::Highlight).lighter(170));
    for (int r = 0; r < rows; ++r)
        for (int d = 0; d < 7; ++d) {
            const auto& cell = m_layout.cell(static_cast<std::size_t>(r), d);
            // A slot without a task is skipped but keeps its place, so the chips after it stay
            // where hitAt expects them.
            for (int i = 0; i < static_cast<int>(cell.size()); ++i)
                if (const task* t = m_store.taskInSlot(cell[static_cast<std::size_t>(i)]))
                    paintChip(p, chipRect(r, d, i), *t, r == m_row && d == m_day && i == m_index);
        }
    if (m_dragging && m_pressedSlot) {
        const Hit target = hitAt(m_dragPoint);
        if (target.row >= 0) {
            p.setPen(QPen(pal.color(QPalette::Highlight), 2, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(cellRect(target.row, target.day).adjusted(2, 2, -2, -2));
        }
    }
}

void WeekGrid::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    const Hit hit = hitAt(event->position().toPoint());
    // Cleared before the button is checked, so pressing another button during a drag cancels it.
    m_pressedSlot.reset();
    m_dragging = false;
    if (hit.row < 0 || event->button() != Qt::LeftButton)
        return;
    setCurrent(hit.row, hit.day, hit.index);
    if (hit.index >= 0) {
        // Read from the hit and not from currentSlot, because setCurrent turns a click on free
        // space into the cell's first task, which must not become draggable.
        m_pressedSlot = m_layout.cell(static_cast<std::size_t>(hit.row), hit.day)[static_cast<std::size_t>(hit.index)];
        m_pressPoint = event->position().toPoint();
    }
}

void WeekGrid::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressedSlot)
        return;
    m_dragPoint = event->position().toPoint();
    // Once begun, the drag stays on even if the pointer comes back to the press point.
    if (!m_dragging && (m_dragPoint - m_pressPoint).manhattanLength() >= QApplication::startDragDistance())
        m_dragging = true;
    if (m_dragging)
        update();
}

// The drag state is copied and cleared first, so the outline goes away whatever the outcome and
// receivers of taskDropped find no drag under way.
void WeekGrid::mouseReleaseEvent(QMouseEvent* event)
{
    const bool dragged = m_dragging;
    const auto slot = m_pressedSlot;
    m_pressedSlot.reset();
    m_dragging = false;
    update();
    if (!dragged || !slot)
        return;
    const Hit target = hitAt(event->position().toPoint());
    // The press made the source cell current, so a drop on the current cell is no move.
    if (target.row < 0 || (target.row == m_row && target.day == m_day))
        return;
    // The day goes before the row here, the other way round from setCurrent.
    emit taskDropped(*slot, target.day, target.row);
}

void WeekGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    const Hit hit = hitAt(event->position().toPoint());
    if (hit.row < 0 || hit.index < 0)
        return;
    setCurrent(hit.row, hit.day, hit.index);
    if (auto slot = currentSlot())
        emit taskActivated(*slot);
}

void WeekGrid::keyPressEvent(QKeyEvent* event)
{
    if (m_layout.rows.empty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int rows = static_cast<int>(m_layout.rows.size());
    const int n = cellCount(m_layout, m_row, m_day);
    switch (event->key()) {
    case Qt::Key_Left:
        // The index defaults to 0, so a sideways step lands on the first task of the cell.
        setCurrent(m_row, std::max(0, m_day - 1));
        break;
    case Qt::Key_Right:
        setCurrent(m_row, std::min(6, m_day + 1));
        break;
    case Qt::Key_Up:
        // Stepping into the row above lands on its last task; for an empty cell the count of 0
        // passes -1, which setCurrent keeps.
        if (m_index > 0)
            setCurrent(m_row, m_day, m_index - 1);
        else if (m_row > 0)
            setCurrent(m_row - 1, m_day, cellCount(m_layout, m_row - 1, m_day) - 1);
        break;
    case Qt::Key_Down:
        // An empty cell has index -1 and so goes straight to the next row.
        if (m_index >= 0 && m_index + 1 < n)
            setCurrent(m_row, m_day, m_index + 1);
        else if (m_row + 1 < rows)
            setCurrent(m_row + 1, m_day, 0);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (auto slot = currentSlot())
            emit taskActivated(*slot);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

} // namespace tamsel::ui
