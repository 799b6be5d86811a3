// The main window's task table: rows, selection, the sort order, the task buttons' state, and the
// task list file behind it.

#include "ui/main/view_controller.h"

#include "model/change_writer.h"
#include "model/task_columns.h"
#include "model/task_manager.h"
#include "platform/log.h"
#include "ui/main/task_file_watcher.h"
#include "ui/main/task_table_model.h"
#include "ui/util/alerts.h"
#include "ui/util/ui_util_qt.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>

namespace tamsel::ui {

// Table

std::int64_t ViewController::currentView() const
{
    return m_viewSelection ? m_viewSelection->currentIndex() : -1;
}

int ViewController::selectedRow() const
{
    const QModelIndexList rows = m_tblView->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ViewController::reloadTable()
{
    m_model->reload();
    showSelection();
    refreshTaskCount();
    emit tableReloaded();
}

bool ViewController::selectionShown() const
{
    return m_store.rowOfSelected(m_store.tasksInView) >= 0;
}

void ViewController::showSelection()
{
    // The rows are rebuilt from the view, so the selected task's row is found again by the task,
    // not by the row number it had before a sort, a search or a reload moved it.
    const auto row = static_cast<int>(m_store.rowOfSelected(m_store.tasksInView));
    QItemSelectionModel* selection = m_tblView->selectionModel();
    {
        QSignalBlocker block(selection);
        if (row >= 0) {
            const QModelIndex index = m_model->index(row, 0);
            selection->setCurrentIndex(index, m_selectionArmed
                                                  ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                                  : QItemSelectionModel::Clear);
            m_tblView->scrollTo(index);
        } else {
            selection->clearSelection();
        }
    }
    m_tblView->viewport()->update();
    const bool on = m_selectionArmed && row >= 0;
    if (on)
        setHideButtonState(m_store.isSelectedTaskHidden());
    setTaskButtonsEnabled(on);
}

void ViewController::selectRowByCode(int row)
{
    m_tblView->selectionModel()->select(m_model->index(row, 0),
                                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_tblView->selectionModel()->setCurrentIndex(m_model->index(row, 0), QItemSelectionModel::NoUpdate);
    m_tblView->scrollTo(m_model->index(row, 0));
}

void ViewController::showNewTask(const std::string& key)
{
    // A task the user just added or cloned is the one picked: its row is highlighted, scrolled to
    // and has the keyboard, so the next command acts on it.
    if (m_store.findTask(key) >= 0)
        m_selectionArmed = true;
    reloadTable();
    if (!m_selectionArmed)
        disableTaskButtons();
    // The table lays out its new row count later; scrolling to a row past the old end needs the
    // layout now.
    m_tblView->doItemsLayout();
    if (selectionShown())
        m_tblView->scrollTo(m_tblView->currentIndex());
    m_tblView->setFocus(Qt::OtherFocusReason);
}

void ViewController::refreshTaskCount()
{
    const auto n = m_store.tasksInView.size();
    QString count = n == 1 ? tr("1 task") : tr("%1 tasks").arg(n);
    if (const auto overdue = m_store.overdueCount(); overdue > 0)
        count += QStringLiteral(" \u00b7 ") + tr("%n overdue", nullptr, static_cast<int>(overdue));
    m_statusMessage->setText(count);
    if (n == 0) {
        m_emptyHint->setText(m_store.fullList().empty()
                                 ? tr("No tasks yet.\nPress New Task (Ctrl+N) to add the first one.")
                             : m_store.isSearching ? tr("No task matches the search.")
                                                   : tr("No tasks in this view."));
        m_emptyHint->setGeometry(m_tblView->viewport()->rect());
        m_emptyHint->show();
    } else {
        m_emptyHint->hide();
    }
}

void ViewController::tableViewSelectionDidChange()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    if (!m_model->taskAt(row))
        return;
    // The row's own task, even where another task has the same key.
    m_store.selectSlot(m_store.tasksInView.slotAt(static_cast<std::size_t>(row)));
    const std::int64_t found = m_store.selected();
    TAMSEL_TRACE("Selected row " << row << " index " << found);
    if (found >= 0) {
        m_selectionArmed = true;
        setHideButtonState(m_store.isSelectedTaskHidden());
        enableTaskButtons();
    } else {
        disableTaskButtons();
    }
}

void ViewController::sortDescriptorsDidChange(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= static_cast<int>(kTaskColumns.size()))
        return;
    const char* id = kTaskColumns[static_cast<std::size_t>(column)].id;
    TAMSEL_TRACE("Sort by " << id << (order == Qt::AscendingOrder ? " ascending" : " descending"));
    m_store.sortTasks(id, order == Qt::AscendingOrder);
    reloadTable();
}

void ViewController::setHideButtonState(bool hidden)
{
    const QString image = hidden ? QStringLiteral("AppHideIcon") : QStringLiteral("AppShowIcon");
    m_hideButton->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(image)));
    m_hideButton->setProperty("imageName", image);
    // The button says what a click does: a hidden task is shown again, any other is hidden.
    m_hideButton->setText(hidden ? tr("Show") : tr("Hide"));
    m_hideButton->setToolTip(hidden ? tr("Show the selected task again (Ctrl+H)")
                                    : tr("Hide the selected task (Ctrl+H)"));
    m_hideAction->setText(hidden ? tr("Show &Hidden Task") : tr("&Hide Task"));
}

void ViewController::disableTaskButtons()
{
    // The user picks a row again before the next command; until then no row is highlighted, so the
    // highlight never suggests a command that the buttons refuse. The keyboard's current row stays
    // on the task, so the arrow keys go on from there.
    m_selectionArmed = false;
    {
        QSignalBlocker block(m_tblView->selectionModel());
        m_tblView->selectionModel()->clearSelection();
    }
    m_tblView->viewport()->update();
    setTaskButtonsEnabled(false);
}

void ViewController::setTaskButtonsEnabled(bool on)
{
    if (on) {
        enableTaskButtons();
        return;
    }
    for (QPushButton* b : {m_editButton, m_deleteButton, m_hideButton, m_shareButton, m_closeButton, m_cloneButton})
        b->setEnabled(false);
    for (QAction* a : {m_editAction, m_deleteAction, m_hideAction, m_shareAction, m_closeAction, m_cloneAction})
        a->setEnabled(false);
}

void ViewController::enableTaskButtons()
{
    for (QPushButton* b : {m_editButton, m_deleteButton, m_hideButton, m_upperButton, m_downerButton, m_shareButton,
                           m_closeButton, m_cloneButton})
        b->setEnabled(true);
    for (QAction* a : {m_editAction, m_deleteAction, m_hideAction, m_upperAction, m_downerAction, m_shareAction,
                       m_closeAction, m_cloneAction})
        a->setEnabled(true);
}

// The task list file

void ViewController::clearSortIndicator()
{
    QSignalBlocker block(m_tblView->horizontalHeader());
    m_tblView->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
}

void ViewController::reloadFromFile()
{
    reloadStoreFromFile();
    showKeptAsideNotice();
}

bool ViewController::reloadStoreFromFile()
{
    // The file's rows replace the full list; an active search is applied again to them. A file
    // that cannot be read leaves the list as it is, so that the next write saves it.
    // The selection follows its task by key: another program's file may hold the tasks in other
    // places, and an open edit form must still save to the task it shows.
    const std::string selectedKey = m_store.hasSelection() ? m_store.selectedTask().key : std::string();
    const bool read = m_taskFile.reloadTaskFile(m_store);
    if (!m_unsaved.empty())
        reapplyUnsaved();
    if (!selectedKey.empty())
        m_store.findTask(selectedKey);
    clearSortIndicator();
    if (m_watcher)
        m_watcher->acceptCurrent();
    if (m_writer) {
        m_writer->noteRead();
        m_writer->rules().load();
    }
    // A form that is open edits the list as read now.
    if (m_outsideChanges > 0)
        m_outsideBaseline = changes::snapshot(m_store);
    return read;
}

void ViewController::showKeptAsideNotice()
{
    if (!isVisible())
        return; // shown once the window is on screen
    if (auto kept = m_taskFile.takeKeptAside()) {
        alerts().notice(tr("The task list file could not be read, so Tamsel kept it aside as \"%1\" "
                           "and started with an empty list. Your tasks are still in that file.")
                            .arg(QString::fromStdString(kept->string())));
    }
    if (const std::size_t rows = m_taskFile.takeUnreadableRowReport()) {
        alerts().notice(rows == 1 ? tr("1 row of the task list file could not be read. Tamsel keeps it in "
                                       "the file as it is, but does not show it.")
                                  : tr("%1 rows of the task list file could not be read. Tamsel keeps "
                                       "them in the file as they are, but does not show them.")
                                        .arg(rows));
    }
}

void ViewController::taskFileChangedOnDisk()
{
    // Another program's change is not a command of this window: the user's pick stays, on the same
    // task wherever the new file has put it, or goes if the task is gone.
    reloadFromFile();
    reloadTable();
    statusBar()->showMessage(tr("The task list was changed by another program and has been reloaded."), 6000);
}

} // namespace tamsel::ui
