#include "ui/main/task_table_model.h"

#include "model/task_columns.h"
#include "model/task_manager.h"
#include "platform/log.h"
#include "ui/util/core_text.h"
#include "ui/util/ui_util_qt.h"

#include <QApplication>
#include <QPalette>

#include <algorithm>
#include <array>

namespace tamsel::ui {

namespace {
/// A cell's text on one line: each line break that is left in it (CR LF, a lone CR, a line or
/// paragraph separator, a vertical tab or form feed) shows as a return mark, where the text
/// would otherwise be drawn over two lines inside a one-line row.
QString oneLine(QString text)
{
    static const QString mark = QStringLiteral(" \u23CE ");
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c != u'\r' && c != u'\n' && c != u'\v' && c != u'\f' && c != u'\u2028' && c != u'\u2029' && c != u'\u0085')
            continue;
        const qsizetype length = (c == u'\r' && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ? 2 : 1;
        text.replace(i, length, mark);
        i += mark.size() - 1;
    }
    return text;
}
} // namespace

TaskTableModel::TaskTableModel(TaskManager& store, std::function<std::int64_t()> viewNumber, QObject* parent)
    : QAbstractTableModel(parent), m_store(store), m_viewNumber(std::move(viewNumber))
{
}

int TaskTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and the cells of a flat table have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_store.tasksInView.size());
}

int TaskTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(kTaskColumns.size());
}

const task* TaskTableModel::taskAt(int row) const
{
    if (row < 0 || static_cast<std::size_t>(row) >= m_store.tasksInView.size())
        return nullptr;
    // The pointer leads into the store's vector, so it must not be kept across a `reload` or
    // another change to `tasksInView`.
    return &m_store.tasksInView[static_cast<std::size_t>(row)];
}

int TaskTableModel::rowOfKey(const std::string& key) const
{
    const auto& rows = m_store.tasksInView;
    auto it = std::find_if(rows.begin(), rows.end(), [&](const task& t) { return t.key == key; });
    return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
}

QColor TaskTableModel::textColorFor(const Color& rowColor, const QColor& base)
{
    const QColor c = toQColor(rowColor);
    // The row colour may be translucent, so its brightness is judged after blending with the base.
    // Black at half opacity over white gives about 0.5 in each channel, hence a luminance of about
    // 0.5 and dark text; opaque pure blue gives 0.0722 and light text.
    const double a = c.alphaF();
    auto mix = [a](double fg, double bg) { return fg * a + bg * (1.0 - a); };
    const double r = mix(c.redF(), base.redF());
    const double g = mix(c.greenF(), base.greenF());
    const double b = mix(c.blueF(), base.blueF());
    const double luminance = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    return luminance > 0.45 ? QColor(0x1b, 0x1d, 0x21) : QColor(0xf4, 0xf5, 0xf7);
}

QVariant TaskTableModel::data(const QModelIndex& index, int role) const
{
    const task* t = index.isValid() ? taskAt(index.row()) : nullptr;
    if (!t)
        return {};
    const auto column = static_cast<std::size_t>(index.column());
    switch (role) {
    case Qt::DisplayRole:
        // The name of a task that repeats carries the mark, as calendars show a series.
        if (column == 3 && m_repeats && m_repeats(t->key))
            return QStringLiteral("\u21BB ") + oneLine(qs(cellText(*t, column)));
        // The stored "UnAssigned" of a task for nobody reads in the user's language; a name is a name.
        if ((column == 4 || column == 5) && cellText(*t, column) == kUnassigned)
            return coreText(kUnassigned);
        return oneLine(qs(cellText(*t, column)));
    case Qt::BackgroundRole:
        return toQColor(t->color);
    case Qt::ForegroundRole:
        return textColorFor(t->color, QApplication::palette().color(QPalette::Base));
    case Qt::ToolTipRole:
        if (column == 6 && !t->desc.empty())
            return qs(t->desc);
        if (column == 3 && m_repeats && m_repeats(t->key))
            return tr("%1 (repeats)").arg(qs(t->name));
        if (column == 3 && !t->name.empty())
            return qs(t->name);
        return {};
    case Qt::TextAlignmentRole:
        // Every cell lines up with its left-aligned header.
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::AccessibleTextRole:
        return qs(cellText(*t, column));
    default:
        return {};
    }
}

QVariant TaskTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The base class answers for row headers, numbering them from 1; past this test `section` is a
    // valid column index.
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(kTaskColumns.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
        return columnTitle(static_cast<std::size_t>(section));
    case Qt::InitialSortOrderRole:
        // Every column sorts ascending first; a second click on the same header reverses it.
        return int(Qt::AscendingOrder);
    case Qt::ToolTipRole:
        return tr("Sort by %1").arg(columnTitle(static_cast<std::size_t>(section)));
    default:
        return {};
    }
}

void TaskTableModel::reload()
{
    // The store is refreshed between the two reset calls, because views drop their indexes and
    // selection on a reset; the caller has to restore the selection afterwards.
    beginResetModel();
    // Calling an empty `std::function` would throw, so a model without a callback uses view 0.
    const std::int64_t view = m_viewNumber ? m_viewNumber() : 0;
    m_store.refreshTasksInView(view);
    TAMSEL_TRACE("View " << view << " rows " << m_store.tasksInView.size());
    endResetModel();
}

} // namespace tamsel::ui
