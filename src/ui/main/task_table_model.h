#pragma once

#include "model/task.h"

#include <QAbstractTableModel>

#include <cstdint>
#include <functional>

namespace tamsel {
class TaskManager;
}

namespace tamsel::ui {

/// The main table's rows: the store's `tasksInView`, eleven columns in the order of the column
/// identifiers, each row painted in its task's colour. It keeps no copy of the tasks; `reload`
/// rebuilds the store's view for the chosen view number and then tells the table.
class TaskTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    /// `viewNumber` reads the view chooser's current item (-1 when none is chosen).
    TaskTableModel(TaskManager& store, std::function<std::int64_t()> viewNumber, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    /// Whether the task of a key repeats: its name then has a repeat mark.
    void setRepeating(std::function<bool(const std::string&)> repeats) { m_repeats = std::move(repeats); }
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    /// Rebuilds the view list from the store's current `tasks`, then resets the table.
    void reload();

    /// The task of a row, or nothing for a row past the end.
    const task* taskAt(int row) const;
    /// The first row showing the task with this key, or -1.
    int rowOfKey(const std::string& key) const;

    /// The text colour that reads well on a row colour (drawn over the table's base colour).
    static QColor textColorFor(const Color& rowColor, const QColor& base);

private:
    TaskManager& m_store;
    std::function<std::int64_t()> m_viewNumber;
    std::function<bool(const std::string&)> m_repeats;
};

} // namespace tamsel::ui
