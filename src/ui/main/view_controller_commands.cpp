// The main window's commands: the task commands of the buttons and menus, the forms, and the
// cloud commands.

#include "ui/main/view_controller.h"

#include "model/change.h"
#include "model/change_writer.h"
#include "model/recurrence.h"
#include "model/task_manager.h"
#include "platform/log.h"
#include "ui/app_services.h"
#include "ui/editor/view_controller_add.h"
#include "ui/editor/view_controller_edit.h"
#include "cloud/cloud_sync.h"
#include "ui/main/main_window_views.h"
#include "ui/main/task_table_model.h"
#include "ui/util/alerts.h"
#include "ui/util/core_text.h"
#include "ui/util/screens.h"
#include "ui/util/share_menu.h"
#include "ui/util/sound.h"
#include "ui/util/ui_util_qt.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace tamsel::ui {

namespace {

// Runs what the user asks of the selected task or of the cloud. A command that changes a task
// builds a change from the store, the task file and the selected index, hands it to commitChange,
// then reloads the table and disables the task buttons. Cloud runs are asynchronous:
// m_cloudRunning keeps a second one from starting, and the completion callback ends the run before
// it reports the outcome. Runs that may alter the list are also bracketed by beginOutsideChange
// and endOutsideChange, which have to stay paired.
const char* const kDeleteQuestion = QT_TRANSLATE_NOOP(
    "tamsel::ui::ViewController",
    "The task will be deleted locally as well as from the Cloud if present. Are you sure you want to delete ?");
// The macro only marks the text for translation; tr() looks it up when the question is asked. The
// context string has to match the class whose tr() is used, or the lookup falls back to the
// English text.
const char* const kPullQuestion =
    QT_TRANSLATE_NOOP("tamsel::ui::ViewController", "Do you want to update from the Cloud?");
const char* const kPullDetail = QT_TRANSLATE_NOOP(
    "tamsel::ui::ViewController",
    "Your eventual changes on existing tasks will be overwritten. For security reasons, the extra tasks you may "
    "have saved locally vs what is saved in the Cloud will not be deleted. Please delete these manually as needed.");

} // namespace

// Commands

void ViewController::sharingTask()
{
    if (!selectionShown())
        return;
    const QString text = qs(m_store.taskMessage(m_writer->rules().rule(m_store.selectedTask().key)));
    const QString subject = tr("ToDo: %1").arg(qs(m_store.selectedTask().name));
    // The window is the menu's parent, so the menu may be destroyed along with it before the timer
    // fires; the guard is then null.
    ShareMenu* menu = ShareMenu::forText(m_services, text, subject, this);
    // Popping up from inside the button's press would leave the button pressed; open it once the
    // press has been handled.
    QPointer<ShareMenu> guard(menu);
    // A zero timer fires once control is back in the event loop. When the button is not visible,
    // popupAt gets a null anchor instead of a hidden widget.
    QTimer::singleShot(0, this, [this, guard] {
        if (guard)
            guard->popupAt(m_shareButton->isVisible() ? m_shareButton : nullptr);
    });
    m_shareButton->setDown(false);
}

void ViewController::cloneTask()
{
    if (!selectionShown())
        return;
    // The cast relies on the selection check above: a negative selection would turn into a huge
    // unsigned index.
    const Change change = changes::clone(m_store, m_taskFile, static_cast<std::size_t>(m_store.selected()));
    // The last step of the change carries the copy, and its key is what showNewTask needs. The
    // steps are looked at only after a successful commit; otherwise the command falls through to a
    // plain reload.
    if (commitChange(change) && change.steps.back().after) {
        showNewTask(change.steps.back().after->key);
        return;
    }
    reloadTable();
    disableTaskButtons();
}

void ViewController::closeTask()
{
    if (!selectionShown())
        return;
    TAMSEL_TRACE("Close Task");
    // Any status other than 0 counts as closed. Stopping here also keeps a task of a series from
    // being moved on a second time.
    if (m_store.selectedTask().status != 0) {
        alerts().notice(tr("Task already closed"));
        return;
    }
    if (SoundPlayer* sound = m_services.sound.player())
        sound->play();
    const auto index = static_cast<std::size_t>(m_store.selected());
    // A task of a series moves on to its next occurrence and keeps a closed copy of this one.
    const std::string rule = m_writer->rules().rule(m_store.selectedTask().key);
    // An empty rule means the task does not repeat. The rule is read before the commit, while the
    // selection still stands for the task being closed.
    commitChange(rule.empty() ? changes::close(m_store, m_taskFile, index)
                              : changes::closeRepeating(m_store, m_taskFile, index, rule));
    reloadTable();
    disableTaskButtons();
}

void ViewController::hideClicked()
{
    if (!selectionShown())
        return;
    TAMSEL_TRACE("Hide Pressed!");
    // The command is a toggle: a hidden task gives false and is shown again, a visible one gives
    // true and is hidden.
    const bool hide = !m_store.isSelectedTaskHidden();
    setHideButtonState(hide);
    commitChange(changes::setHidden(m_store, m_taskFile, static_cast<std::size_t>(m_store.selected()), hide));
    // The search results are refreshed before the reload, so that the table is filled from results
    // that already reflect the new hidden state.
    m_store.refreshSearchResults();
    reloadTable();
    disableTaskButtons();
}

// Asks first which kind of delete is meant, and asks again before a whole series goes. The task is
// passed in as the caller's own copy, because the list may change while a question is open. Only
// deleting the whole series also deletes from the cloud.
void ViewController::deleteFromSeries(const task& doomed, const std::string& rule)
{
    // A repeating task: this occurrence (the series moves on) or the whole series.
    const bool occurrence =
        confirmYesNo(tr("Delete only this occurrence of the series?"),
                     tr("“%1” repeats: %2. Yes deletes this occurrence and moves the series on to the next one; "
                        "No deletes the whole series.")
                         .arg(qs(doomed.name), qs(recurrence::summary(rule))));
    // The task is looked up by key after the question, and the code counts on findTask making it
    // the selected one, since the index is then read from selected(). A negative result means the
    // task is gone and nothing is deleted.
    if (m_store.findTask(doomed.key) >= 0) {
        const auto index = static_cast<std::size_t>(m_store.selected());
        if (occurrence) {
            // The series moves on as it does in closeTask; the final false is there because this
            // occurrence is to be deleted, not kept as a closed copy.
            commitChange(changes::closeRepeating(m_store, m_taskFile, index, rule, false));
        } else if (confirmYesNo(tr(kDeleteQuestion), qs(doomed.name))) {
            Change change = changes::remove(m_store, m_taskFile, index);
            // Clearing the rule is added to the same change as the removal, so one commit covers
            // both and no rule is left behind for a key without a task.
            changes::setRule(change, doomed.key, rule, "");
            if (commitChange(change))
                deleteTaskFromCloud(doomed.key);
        }
    }
    // Reached on every path, including a No and a task that has vanished, so the table also
    // catches up with changes made while the question was open.
    m_store.refreshSearchResults();
    reloadTable();
    disableTaskButtons();
}

void ViewController::btnDeleteTask_Click()
{
    if (!selectionShown())
        return;
    // A copy, not a reference: name and key are still needed after the question, when the store's
    // own entry may have moved or gone.
    const task doomed = m_store.selectedTask();
    if (const std::string rule = m_writer->rules().rule(doomed.key); !rule.empty()) {
        deleteFromSeries(doomed, rule);
        return;
    }
    const bool yes = confirmYesNo(tr(kDeleteQuestion), qs(doomed.name));
    if (yes) {
        TAMSEL_TRACE("Ok Pressed!");
        // The question may have waited while another program changed the list: the task is found
        // again, and its cloud copy goes only with a local delete that was made.
        if (m_store.findTask(doomed.key) >= 0 &&
            commitChange(changes::remove(m_store, m_taskFile, static_cast<std::size_t>(m_store.selected()))))
            deleteTaskFromCloud(doomed.key);
    }
    m_store.refreshSearchResults();
    reloadTable();
    disableTaskButtons();
    if (!yes)
        writeTaskFile();
}

void ViewController::upper()
{
    move(true);
}

void ViewController::downer()
{
    move(false);
}

// Order can be changed only in the Global-All view with a task selected. The view is tested before
// the selection in the messages, so with another view and no selection the user is told about the
// view.
void ViewController::move(bool up)
{
    if (selectionShown() && currentView() == kGlobalAllView) {
        std::string why;
        platform::Message reason;
        // There are three outcomes: a filled why is a refusal and is shown, a change is committed,
        // and neither means there is nothing to commit.
        const auto change =
            changes::move(m_store, m_taskFile, static_cast<std::size_t>(m_store.selected()), up, &why, &reason);
        if (!why.empty()) {
            // Every load puts the list in start-date order, so this move would not last.
            alerts().notice(tr("This task cannot be moved there: %1.").arg(reasonText(why, reason)));
            return;
        }
        // The selection moves with its task; its row is selected again, which turns the buttons back
        // on through the selection handling.
        if (change)
            commitChange(*change);
        reloadTable();
        disableTaskButtons();
        // The row is looked up after the reload because the move has changed it. A negative row
        // means the task is not in the view, and the buttons then stay disabled.
        const int row = static_cast<int>(m_store.rowOfSelected(m_store.tasksInView));
        if (row >= 0)
            selectRowByCode(row);
        if (!change)
            writeTaskFile();
    } else if (currentView() != kGlobalAllView) {
        alerts().notice(up ? tr("Change to Global-All View to order Tasks.")
                           : tr("Change to the Global-All View to order Tasks."));
    } else {
        alerts().notice(tr("Select a Task."));
    }
}

// Runs when the selection of the view box changes. The view's number is used as an index into the
// menu's view actions, so both have to keep the same order; the range check covers a view without
// an action.
void ViewController::ChangeView()
{
    TAMSEL_TRACE("Change View " << currentView());
    const int v = static_cast<int>(currentView());
    if (v >= 0 && v < static_cast<int>(m_viewActions->actions().size()))
        m_viewActions->actions().at(v)->setChecked(true);
    disableTaskButtons();
    m_store.refreshSearchResults();
    reloadTable();
}

// Connected to the search field's textChanged signal, so it runs for each edit, including the one
// that clears the field.
void ViewController::search(const QString& term)
{
    m_store.search(ss(term));
    reloadTable();
}

// The index only proves that the double click hit a row with a task. The form itself works on the
// selected task, which the click has already set.
void ViewController::doubleClickTable(const QModelIndex& index)
{
    TAMSEL_TRACE("Double Click");
    if (!index.isValid() || !m_model->taskAt(index.row()))
        return;
    openEditForm();
}

void ViewController::addEnhancement()
{
    m_services.screens.open(screen::kWebPage, this);
}

void ViewController::openAddForm()
{
    auto* form = new ViewControllerAdd(m_services, this);
    // Watching starts before the form is presented, so the form is already covered when the user
    // first sees it.
    watchOutsideChange(form);
    m_services.presentForm(form);
}

void ViewController::openEditForm()
{
    if (!selectionShown())
        return;
    auto* form = new ViewControllerEdit(m_services, this);
    watchOutsideChange(form);
    m_services.presentForm(form);
}

// ---------------------------------------------------------------------------------------------
// Cloud: push, pull and the cloud part of delete run on the application's cloud sync. Without one
// the controls are disabled and a delete deletes locally only.

void ViewController::UpdateToCloud()
{
    if (!m_services.cloud || m_cloudRunning)
        return;
    if (m_services.cloud->calDavChosen()) {
        // The lambda may capture the window unguarded because runOnCalDav calls it before
        // returning. Only the completion callback can outlive the window, and that one holds a
        // QPointer.
        runOnCalDav(tr("Pushing to the CalDAV server..."), tr("Pushed to the CalDAV server"),
                    [this](auto done) { m_services.cloud->syncToCloud(std::move(done)); });
        return;
    }
    // The window stays usable while the push runs; only a second push or pull waits for its end.
    beginCloudRun(tr("Pushing to the cloud..."));
    QPointer<ViewController> self(this);
    m_services.cloud->syncToCloud([self](bool ok) {
        if (!self)
            return;
        // The controls are restored before a notice appears, so they do not depend on the user
        // dismissing it.
        self->endCloudRun();
        const cloud::RunReport& report = self->m_services.cloud->lastReport();
        // Cancellation is tested before ok, so a run the user stopped is not reported as an error.
        if (report.cancelled) {
            // The count is passed to tr() as its number argument, which replaces %n and picks the
            // plural form: three unsaved tasks give "3 task(s)" in the untranslated text.
            const auto notSent = static_cast<qsizetype>(report.notSaved.size());
            self->alerts().notice(tr("Push cancelled") + QStringLiteral("\n\n") +
                                  tr("%n task(s) were not saved to the cloud; every task that was sent is saved "
                                     "whole. Push again to send the rest.",
                                     nullptr, static_cast<int>(notSent)));
            return;
        }
        self->alerts().notice(ok ? tr("Sync to iCloud succesfully!") : tr("Error sync to iCloud!"));
    });
}

void ViewController::UpdateFromCoud()
{
    if (!m_services.cloud || m_cloudRunning)
        return;
    if (m_services.cloud->calDavChosen()) {
        // Nothing changed here is overwritten by a pull from a CalDAV server: no question to ask.
        runOnCalDav(tr("Pulling from the CalDAV server..."), tr("Pulled from the CalDAV server"),
                    [this](auto done) { m_services.cloud->updateFromCloud(std::move(done)); });
        return;
    }
    if (!confirmYesNo(tr(kPullQuestion), tr(kPullDetail)))
        return;
    TAMSEL_TRACE("Ok Pressed!");
    beginCloudRun(tr("Pulling from the cloud..."));
    // The records the pull applies are one change, undone as one.
    beginOutsideChange();
    // Set here and in runOnCalDav, but not by a push to the other cloud, so it marks the runs that
    // may change the list.
    m_pullRunning = true;
    QPointer<ViewController> self(this);
    m_services.cloud->updateFromCloud([self](bool ok) {
        if (!self)
            return;
        // Undoes the set-up in full before any notice: the flag, the outside change, then the
        // controls. This happens for success, failure and cancellation alike, or the window would
        // stay in its running state.
        self->m_pullRunning = false;
        self->endOutsideChange();
        self->endCloudRun();
        if (self->m_services.cloud->lastReport().cancelled) {
            self->alerts().notice(tr("Pull cancelled") + QStringLiteral("\n\n") +
                                  tr("No task was changed by the pull."));
            return;
        }
        self->alerts().notice(ok ? tr("Sync from iCloud succesfully!") : tr("Error sync from iCloud!"));
    });
}

// Two-way sync exists for CalDAV only. With another backend the command explains push and pull
// instead, and the backend's name merely chooses the wording.
void ViewController::syncWithCloud()
{
    if (!m_services.cloud || m_cloudRunning)
        return;
    if (!m_services.cloud->calDavChosen()) {
        const QString where =
            cloud::backendName() == "CloudKit" ? tr("the CloudKit database") : tr("the local cloud copy");
        alerts().notice(tr("Sync works with a CalDAV server") + QStringLiteral("\n\n") +
                        tr("The tasks are kept in %1. Push to save every task there, or pull to bring them back; "
                           "choose a CalDAV server in Cloud Settings to sync with other clients.")
                            .arg(where));
        return;
    }
    runOnCalDav(tr("Syncing with the CalDAV server..."), tr("Synced with the CalDAV server"),
                [this](auto done) { m_services.cloud->twoWaySync(std::move(done)); });
}

// Shared frame for push, pull and sync on a CalDAV server. The caller supplies the texts and a
// function that starts the run; that function must pass on the callback it is given, since the
// callback alone ends the run.
void ViewController::runOnCalDav(const QString& busy, const QString& done,
                                 const std::function<void(std::function<void(bool)>)>& start)
{
    beginCloudRun(busy);
    // What the run brings in is one change of the list, undone as one.
    beginOutsideChange();
    m_pullRunning = true;
    QPointer<ViewController> self(this);
    // The done text is captured by copy, because the caller's string is gone by the time the run
    // finishes.
    start([self, done](bool ok) {
        if (!self)
            return;
        self->m_pullRunning = false;
        self->endOutsideChange();
        self->endCloudRun();
        const cloud::RunReport& report = self->m_services.cloud->lastReport();
        if (report.cancelled) {
            self->alerts().notice(tr("Cancelled") + QStringLiteral("\n\n") + tr("No task of the list was changed."));
            return;
        }
        // The message grows in parts: headline, summary, then details, conflict advice and error
        // only where the report has them. A run with conflicts can therefore show all of them in
        // one notice.
        QString text = ok ? done : tr("The CalDAV server was not fully synced");
        text += QStringLiteral("\n\n") + coreText(cloud::calDavSummary(report));
        if (const std::string details = cloud::calDavDetails(report); !details.empty())
            text += QStringLiteral("\n") + coreText(details).trimmed();
        if (!report.conflicts.empty())
            text += QStringLiteral("\n\n") +
                    tr("Tasks in conflict were left as they are, here and on the server: change them here to what "
                       "they should say, then sync again.");
        // The error is optional and is read only after the test that it is present.
        if (report.stopped && report.error)
            text += QStringLiteral("\n\n") + coreText(cloud::describeError(*report.error));
        self->alerts().notice(text);
    });
}

// The flag is set before updateScreenActions, so that the actions are updated for a running state.
// The cancel button is enabled again because cancelCloudRun may have disabled it in an earlier
// run.
void ViewController::beginCloudRun(const QString& what)
{
    m_cloudRunning = true;
    updateScreenActions();
    m_cloudProgressText->setText(what);
    // Equal minimum and maximum make a QProgressBar show a busy indicator; showCloudProgress sets
    // a real range once the total is known.
    m_cloudProgress->setRange(0, 0);
    m_cloudProgressCount->clear();
    m_cancelCloudButton->setEnabled(true);
    for (QWidget* w : cloudRunWidgets())
        w->show();
}

// Progress that arrives outside a run is ignored. With done 10 and total 40 the bar runs from 0 to
// 40, stands at 10, and the label reads "10 of 40 tasks".
void ViewController::showCloudProgress(std::size_t done, std::size_t total)
{
    if (!m_cloudRunning)
        return;
    if (total == 0) {
        m_cloudProgress->setRange(0, 0); // busy: the amount of work is not known yet
        return;
    }
    m_cloudProgress->setRange(0, static_cast<int>(total));
    m_cloudProgress->setValue(static_cast<int>(done));
    m_cloudProgressCount->setText(tr("%1 of %2 tasks").arg(done).arg(total));
}

// Only requests the stop. The run still counts as running until its callback calls endCloudRun,
// and the button is disabled meanwhile so the request is made once.
void ViewController::cancelCloudRun()
{
    if (!m_cloudRunning || !m_services.cloud)
        return;
    m_services.cloud->cancel();
    m_cancelCloudButton->setEnabled(false);
    m_cloudProgressText->setText(tr("Cancelling..."));
}

void ViewController::endCloudRun()
{
    m_cloudRunning = false;
    updateScreenActions();
    for (QWidget* w : cloudRunWidgets())
        w->hide();
}

// One list for creating, showing and hiding the widgets, so none is forgotten. Its order is also
// their order in the status line, and buildStatusLine must have created all four before it is
// used.
std::array<QWidget*, 4> ViewController::cloudRunWidgets() const
{
    return {m_cloudProgressText, m_cloudProgress, m_cloudProgressCount, m_cancelCloudButton};
}

// Takes the key rather than the task, because callers have already removed the task locally when
// they get here.
void ViewController::deleteTaskFromCloud(const std::string& key)
{
    // The delete does not wait for the cloud, and its outcome is not shown.
    if (m_services.cloud)
        m_services.cloud->deleteTaskFromCloud(key);
}

} // namespace tamsel::ui
