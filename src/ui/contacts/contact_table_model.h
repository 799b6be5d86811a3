// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "contacts/contact_store.h"

#include <QAbstractTableModel>

#include <vector>

namespace tamsel::ui {

/// The rows of a contact list: one per record of a context, columns name and phone number, edited
/// in place. Every change goes straight into the context, which keeps it until the screen saves.
class ContactTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        NameColumn = 0,
        PhoneColumn = 1,
        ColumnCount
    };

    explicit ContactTableModel(QObject* parent = nullptr);

    /// Shows the records of `context` (not owned; may be null for an empty list).
    void setContext(contacts::ManagedObjectContext* context);
    contacts::ManagedObjectContext* context() const { return m_context; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    /// Clearing a cell makes the attribute absent rather than empty text.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    /// Appends a new record with both attributes absent; returns its row.
    int insertContact();
    /// Removes the given rows of this model.
    void removeContacts(const std::vector<int>& rows);
    /// The context's records changed underneath (a fetch): shows them again.
    void reload();

private:
    contacts::ManagedObjectContext* m_context = nullptr;
};

} // namespace tamsel::ui
