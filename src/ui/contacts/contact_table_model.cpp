// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/contacts/contact_table_model.h"

#include <algorithm>

namespace tamsel::ui {

// Presents the records of one context to Qt's views as a table of two columns. It keeps no copy: a
// model row is the position in the context's objects(), so reads and edits go straight there.
// Insertions, removals and resets are bracketed by the matching begin and end calls, which keep
// attached proxies and views in step. Until setContext() supplies a context the table is empty and
// refuses changes.
ContactTableModel::ContactTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void ContactTableModel::setContext(contacts::ManagedObjectContext* context)
{
    beginResetModel();
    m_context = context;
    endResetModel();
}

int ContactTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent asks for the children of a cell, and a flat table has none.
    if (parent.isValid() || !m_context)
        return 0;
    return static_cast<int>(m_context->objects().size());
}

int ContactTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ContactTableModel::data(const QModelIndex& index, int role) const
{
    if (!m_context || !index.isValid() || index.row() >= rowCount())
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const contacts::Contact& c = m_context->objects()[static_cast<std::size_t>(index.row())];
    const auto& value = index.column() == NameColumn ? c.name : c.phoneNo;
    // An absent attribute reads as empty text, so its editor opens blank.
    return value ? QString::fromStdString(*value) : QString();
}

QVariant ContactTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return section == NameColumn ? tr("Name") : tr("Phone No.");
}

Qt::ItemFlags ContactTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

bool ContactTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!m_context || role != Qt::EditRole || !index.isValid() || index.row() >= rowCount())
        return false;
    const QString text = value.toString();
    // Stays nullopt for empty text, which is how a cleared cell becomes an absent attribute.
    std::optional<std::string> stored;
    if (!text.isEmpty())
        stored = text.toStdString();
    const auto row = static_cast<std::size_t>(index.row());
    if (index.column() == NameColumn)
        m_context->setName(row, std::move(stored));
    else
        m_context->setPhoneNo(row, std::move(stored));
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

int ContactTableModel::insertContact()
{
    if (!m_context)
        return -1;
    // The count before inserting is the new record's row: with 3 records (rows 0 to 2) it is 3.
    const int row = rowCount();
    beginInsertRows({}, row, row);
    m_context->insert();
    endInsertRows();
    return row;
}

void ContactTableModel::removeContacts(const std::vector<int>& rows)
{
    if (!m_context)
        return;
    std::vector<int> sorted = rows;
    // Highest row first, so a removal never shifts a row still to be removed: {1, 3, 3} becomes
    // {3, 1}. Sorting also puts duplicates side by side for unique(); a repeated row would
    // otherwise delete the record that moved into its place.
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (int row : sorted) {
        if (row < 0 || row >= rowCount())
            continue;
        beginRemoveRows({}, row, row);
        m_context->remove({static_cast<std::size_t>(row)});
        endRemoveRows();
    }
}

void ContactTableModel::reload()
{
    // The records have already changed, so the empty reset only makes the views read them again.
    beginResetModel();
    endResetModel();
}

} // namespace tamsel::ui
