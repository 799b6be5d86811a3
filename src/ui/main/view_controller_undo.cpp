// The main window's changes as commands: the one path every change to the tasks takes to the file
// and the journal, the changes the forms and the cloud pull make, and Edit > Undo and Redo.

#include "ui/main/view_controller.h"

#include "ui/app_services.h"
#include "ui/main/task_table_model.h"

#include "model/change_writer.h"
#include "model/task_manager.h"
#include "platform/log.h"
#include "ui/main/task_file_watcher.h"
#include "ui/util/alerts.h"
#include "ui/util/core_text.h"
#include "ui/util/ui_util_qt.h"

#include <QAction>
#include <QDialog>
#include <QStatusBar>
#include <QTimer>

namespace tamsel::ui {

namespace {
/// The window keeps this many of its own changes to undo; the journal keeps more for the command line.
constexpr std::size_t kUndoDepth = 100;

/// What Edit > Undo and Redo say they do: `verb` has the change's description as its %1.
QString actionText(const QString& verb, const Change& change)
{
    // A "&" in a task's name is not a mnemonic.
    return verb.arg(changeText(change).replace(QLatin1Char('&'), QStringLiteral("&&")));
}
} // namespace

void ViewController::buildUndoActions()
{
    m_writer = std::make_unique<ChangeWriter>(m_taskFile, m_store, "tamsel", [this] { return reloadStoreFromFile(); });
    // A damaged rules file shows no rules; a change of a rule then says why it cannot be saved.
    m_writer->rules().load();
    m_services.repeatRule = [this](const std::string& key) { return m_writer->rules().rule(key); };
    m_services.setRepeatRule = [this](const std::string& key, const std::string& rule) { m_pendingRules[key] = rule; };
    if (m_model)
        m_model->setRepeating([this](const std::string& key) { return !m_writer->rules().rule(key).empty(); });
    m_undoAction =
        makeAction(QStringLiteral("undo"), tr("&Undo"), tr("Take back the last change"), &ViewController::undo);
    m_undoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_redoAction = makeAction(QStringLiteral("redo"), tr("&Redo"), tr("Make again the change last taken back"),
                              &ViewController::redo);
    m_redoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    updateUndoActions();
}

void ViewController::updateUndoActions()
{
    m_undoAction->setEnabled(!m_undoStack.empty());
    m_undoAction->setText(m_undoStack.empty() ? tr("&Undo") : actionText(tr("Undo %1"), m_undoStack.back().change));
    m_redoAction->setEnabled(!m_redoStack.empty());
    m_redoAction->setText(m_redoStack.empty() ? tr("&Redo") : actionText(tr("Redo %1"), m_redoStack.back().change));
}

void ViewController::afterWrite(bool reloaded)
{
    // A form or pull under way goes on from the list as saved now.
    if (m_outsideChanges > 0)
        m_outsideBaseline = changes::snapshot(m_store);
    if (m_watcher)
        m_watcher->acceptCurrent();
    if (reloaded)
        statusBar()->showMessage(
            tr("The task list was changed by another program; your change was made on its version."), 6000);
    showKeptAsideNotice();
}

bool ViewController::commitChange(const Change& change)
{
    if (!m_unsaved.empty() && !retryUnsaved()) {
        // The earlier changes still wait: this one waits behind them, in the store as the others.
        ChangeWriter::Outcome waiting;
        waiting.why = m_unsavedWhy;
        waiting.reason = m_unsavedReason;
        keepUnsaved(change, waiting);
        return false;
    }
    const ChangeWriter::Outcome outcome = m_writer->commit(change);
    afterWrite(outcome.reloaded);
    if (outcome.status == ChangeWriter::Status::Refused) {
        if (const auto again = editOfDeletedTask(change))
            return offerToAddAgain(*again, change.title);
        alerts().notice(tr("%1 was not made: %2.").arg(changeText(change), reasonText(outcome.why, outcome.reason)));
        return false;
    }
    if (!outcome.written()) {
        keepUnsaved(change, outcome);
        return false;
    }
    recordDone(change, outcome);
    return true;
}

std::optional<task> ViewController::editOfDeletedTask(const Change& change)
{
    if (change.kind != ChangeKind::Edit || change.steps.size() != 1)
        return std::nullopt;
    const ChangeStep& step = change.steps.front();
    if (step.type != ChangeStep::Type::Update || !step.after || m_store.findTask(step.key) >= 0)
        return std::nullopt;
    return heldForm(*step.after, m_taskFile);
}

bool ViewController::offerToAddAgain(const task& edited, const std::string& name)
{
    // An edit form saved onto a task another program deleted just before: the user's work is
    // either added back as the task it was, or let go on purpose.
    if (!confirmYesNo(tr("This task was deleted by another program while you edited it."),
                      tr("Add “%1” again with your changes? No discards them.").arg(qs(name))))
        return false;
    const Change add = changes::add(edited, m_store, m_taskFile);
    if (!commitChange(add))
        return false;
    showNewTask(edited.key);
    return true;
}

void ViewController::recordDone(const Change& change, const ChangeWriter::Outcome& outcome)
{
    if (!change.changesNothing()) {
        m_undoStack.push_back({change, outcome.entry ? outcome.entry->id : std::string()});
        if (m_undoStack.size() > kUndoDepth)
            m_undoStack.erase(m_undoStack.begin());
        m_redoStack.clear();
    }
    updateUndoActions();
}

void ViewController::writeTaskFile()
{
    // The finishing write of a command. A form or the pull may have changed the store since the
    // list was last saved: that change is committed as a command of its own. Otherwise the list is
    // written as it is, or read again when another program replaced the file meanwhile.
    if (m_outsideChanges > 0) {
        const bool pull = m_pullRunning;
        Change change =
            changes::difference(pull ? ChangeKind::Pull : ChangeKind::Edit, "", m_outsideBaseline, m_store, m_taskFile);
        std::map<std::string, std::string> rules;
        rules.swap(m_pendingRules);
        if (!pull && change.empty() && !rules.empty()) {
            // Only the rule changed: an edit of the task all the same, which names it.
            const int index = m_store.findTask(rules.begin()->first);
            if (index >= 0)
                change.title = m_store.fullList()[static_cast<std::size_t>(index)].name;
        }
        for (const auto& [key, rule] : rules)
            changes::setRule(change, key, m_writer->rules().rule(key), rule);
        if (!change.empty()) {
            if (!pull && !change.steps.empty()) {
                const bool added = change.steps.size() == 1 && change.steps[0].type == ChangeStep::Type::Insert;
                change.kind = added ? ChangeKind::Add : ChangeKind::Edit;
                const ChangeStep& first = change.steps[0];
                change.title = first.before ? first.before->name : first.after->name;
            }
            // Back to the list as it was, so that the commit applies the change by key, to the
            // file's version when another program replaced it.
            applyChange(m_store, m_taskFile, change.inverse());
            if (commitChange(change) && change.kind == ChangeKind::Add) {
                m_store.refreshSearchResults();
                showNewTask(change.steps[0].after->key);
                return;
            }
            m_store.refreshSearchResults();
            reloadTable();
            return;
        }
    }
    if (!m_unsaved.empty()) {
        retryUnsaved();
        return;
    }
    const ChangeWriter::Outcome outcome = m_writer->writeUnchanged();
    afterWrite(false);
    if (!outcome.written()) {
        statusBar()->showMessage(
            tr("The task list could not be saved: %1").arg(reasonText(outcome.why, outcome.reason)), 15000);
    } else if (outcome.reloaded) {
        disableTaskButtons();
        reloadTable();
        statusBar()->showMessage(tr("The task list was changed by another program and has been reloaded."), 6000);
    }
}

void ViewController::beginOutsideChange()
{
    if (m_outsideChanges++ == 0)
        m_outsideBaseline = changes::snapshot(m_store);
}

void ViewController::watchOutsideChange(QDialog* form)
{
    beginOutsideChange();
    // A form posts its change just before or after closing; the end waits for that to be handled.
    connect(form, &QDialog::finished, this, [this] { QTimer::singleShot(0, this, [this] { endOutsideChange(); }); });
}

void ViewController::endOutsideChange()
{
    if (m_outsideChanges > 0 && --m_outsideChanges == 0)
        std::vector<task>().swap(m_outsideBaseline);
}

void ViewController::undo()
{
    replay(true);
}

void ViewController::redo()
{
    replay(false);
}

void ViewController::replay(bool undoing)
{
    auto& from = undoing ? m_undoStack : m_redoStack;
    auto& to = undoing ? m_redoStack : m_undoStack;
    if (from.empty())
        return;
    if (!m_unsaved.empty() && !retryUnsaved())
        return; // the notice says why; the change to undo is not in the file yet
    DoneChange done = std::move(from.back());
    from.pop_back();
    // An undo is recorded as taking back the journal's entry of the change; a redo as a change anew.
    const ChangeWriter::Outcome outcome =
        undoing ? m_writer->commit(done.change.inverse(), done.journalId) : m_writer->commit(done.change);
    afterWrite(outcome.reloaded);
    if (outcome.written()) {
        to.push_back({std::move(done.change), outcome.entry ? outcome.entry->id : std::string()});
    } else if (outcome.status == ChangeWriter::Status::Refused) {
        // Its tasks changed elsewhere; it can never apply again, so it goes.
        alerts().notice(
            (undoing ? tr("Cannot undo %1: %2. Nothing was changed.") : tr("Cannot redo %1: %2. Nothing was changed."))
                .arg(changeText(done.change), reasonText(outcome.why, outcome.reason)));
    } else {
        from.push_back(std::move(done));
        statusBar()->showMessage(
            tr("The task list could not be saved: %1").arg(reasonText(outcome.why, outcome.reason)), 15000);
    }
    m_store.refreshSearchResults();
    reloadTable();
    disableTaskButtons();
    updateUndoActions();
}

} // namespace tamsel::ui
