// The main window's changes that the task list file could not take: kept in the store, shown as
// unsaved until a write takes them, and asked about before the window closes.

#include "ui/main/view_controller.h"

#include "model/task_manager.h"
#include "ui/app_services.h"
#include "ui/main/task_file_watcher.h"
#include "ui/util/alerts.h"
#include "ui/util/core_text.h"
#include "ui/util/ui_util_qt.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

#include <algorithm>

namespace tamsel::ui {

void ViewController::buildUnsavedNotice()
{
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("unsavedNotice"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setAutoFillBackground(true);
    QPalette warn = frame->palette();
    warn.setColor(QPalette::Window, QColor(0xfd, 0xe8, 0xc8));
    warn.setColor(QPalette::WindowText, QColor(0x3a, 0x24, 0x00));
    frame->setPalette(warn);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(10, 6, 6, 6);
    m_unsavedText = new QLabel;
    m_unsavedText->setObjectName(QStringLiteral("unsavedText"));
    m_unsavedText->setWordWrap(true);
    m_unsavedText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* retry = new QPushButton(tr("&Retry"));
    retry->setObjectName(QStringLiteral("retrySaveButton"));
    retry->setToolTip(tr("Write the unsaved changes to the task list file again"));
    retry->setAutoDefault(false);
    connect(retry, &QPushButton::clicked, this, [this] {
        if (retryUnsaved())
            statusBar()->showMessage(tr("Your changes are saved."), 6000);
        m_store.refreshSearchResults();
        reloadTable();
        disableTaskButtons();
    });
    row->addWidget(m_unsavedText, 1);
    row->addWidget(retry);
    frame->hide();
    m_unsavedNotice = frame;
    // The title names the list ("tamsellist.txt — Tamsel") and carries the modified mark while
    // changes wait ("tamsellist.txt* — Tamsel").
    if (const auto& path = m_taskFile.path())
        setWindowFilePath(QString::fromStdString(path->string()));
    else
        setWindowTitle(QStringLiteral("Tamsel[*]"));
}

void ViewController::keepUnsaved(const Change& change, const ChangeWriter::Outcome& outcome)
{
    // The writer stops before applying when it cannot lock or re-read the file; the change is made
    // in the store here, so that the table shows what the user did and Retry can still write it.
    if (!outcome.applied) {
        const ApplyResult applied = applyChange(m_store, m_taskFile, change);
        if (!applied.applied) {
            alerts().notice(
                tr("%1 was not made: %2.").arg(changeText(change), reasonText(applied.why, applied.reason)));
            return;
        }
    }
    m_unsaved.push_back(change);
    m_unsavedWhy = outcome.why;
    m_unsavedReason = outcome.reason;
    showUnsavedState(reasonText(outcome.why, outcome.reason));
}

bool ViewController::retryUnsaved()
{
    if (m_unsaved.empty())
        return true;
    // Back to the list as the file last took it, then each change committed in turn by key, so
    // that each gets its journal entry and another program's changes meanwhile are kept.
    std::vector<Change> waiting;
    waiting.swap(m_unsaved);
    for (auto it = waiting.rbegin(); it != waiting.rend(); ++it)
        applyChange(m_store, m_taskFile, it->inverse());
    for (std::size_t i = 0; i < waiting.size(); ++i) {
        const Change& change = waiting[i];
        const ChangeWriter::Outcome outcome = m_writer->commit(change);
        afterWrite(outcome.reloaded);
        if (outcome.written()) {
            recordDone(change, outcome);
            continue;
        }
        if (outcome.status == ChangeWriter::Status::Refused) {
            alerts().notice(
                tr("%1 was not made: %2.").arg(changeText(change), reasonText(outcome.why, outcome.reason)));
            continue;
        }
        // Still not writable: this change and the ones after it wait again, in the store.
        keepUnsaved(change, outcome);
        for (std::size_t j = i + 1; j < waiting.size(); ++j) {
            ChangeWriter::Outcome notTried;
            notTried.why = outcome.why;
            notTried.reason = outcome.reason;
            keepUnsaved(waiting[j], notTried);
        }
        return m_unsaved.empty();
    }
    showUnsavedState({});
    return true;
}

void ViewController::reapplyUnsaved()
{
    // A list read from the file lacks the changes that never reached it; they are made again on it,
    // and one whose task another program changed meanwhile is dropped with a word.
    std::vector<Change> waiting;
    waiting.swap(m_unsaved);
    for (const Change& change : waiting) {
        const ApplyResult applied = applyChange(m_store, m_taskFile, change);
        if (applied.applied)
            m_unsaved.push_back(change);
        else
            alerts().notice(
                tr("%1 was not made: %2.").arg(changeText(change), reasonText(applied.why, applied.reason)));
    }
    showUnsavedState(reasonText(m_unsavedWhy, m_unsavedReason));
}

void ViewController::showUnsavedState(const QString& why)
{
    const bool unsaved = !m_unsaved.empty();
    setWindowModified(unsaved);
    if (!m_unsavedNotice)
        return;
    if (unsaved) {
        const QString file = m_taskFile.path() ? QString::fromStdString(m_taskFile.path()->string()) : QString();
        m_unsavedText->setText(tr("%n change(s) not saved: the task list %1 could not be written (%2). They stay "
                                  "here until it can be; press Retry once the cause is mended.",
                                  nullptr, static_cast<int>(m_unsaved.size()))
                                   .arg(file, why));
    }
    m_unsavedNotice->setVisible(unsaved);
}

bool ViewController::mayClose()
{
    if (m_unsaved.empty() || retryUnsaved())
        return true;
    const QString file = m_taskFile.path() ? QString::fromStdString(m_taskFile.path()->string()) : QString();
    return m_services.alerts.confirmYesNoDefaultNo(
        tr("Quit and lose the changes that were not saved?"),
        tr("%n change(s) could not be written to %1 (%2). Answer No to keep the window open "
           "and press Retry once the file can be written.",
           nullptr, static_cast<int>(m_unsaved.size()))
            .arg(file, reasonText(m_unsavedWhy, m_unsavedReason)));
}

} // namespace tamsel::ui
