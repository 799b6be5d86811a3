#include "ui/util/core_text.h"

#include "model/change.h"
#include "model/task_columns.h"
#include "ui/util/ui_util_qt.h"

#include <QCoreApplication>

#include <algorithm>
#include <iterator>

namespace tamsel::ui {

namespace {

constexpr const char* kCoreContext = "tamsel::core";

// Every fixed text of the core that reaches the window, so that lupdate finds them; the core itself
// stays free of Qt and writes them in English. A text missing here is shown in English.
constexpr const char* kFixedCoreTexts[] = {
    // The task table's column titles (kTaskColumns).
    QT_TRANSLATE_NOOP("tamsel::core", "Start Date"),
    QT_TRANSLATE_NOOP("tamsel::core", "Start"),
    QT_TRANSLATE_NOOP("tamsel::core", "End"),
    QT_TRANSLATE_NOOP("tamsel::core", "Task"),
    QT_TRANSLATE_NOOP("tamsel::core", "Client"),
    QT_TRANSLATE_NOOP("tamsel::core", "Team Member"),
    QT_TRANSLATE_NOOP("tamsel::core", "Description"),
    QT_TRANSLATE_NOOP("tamsel::core", "Status"),
    QT_TRANSLATE_NOOP("tamsel::core", "Priority"),
    QT_TRANSLATE_NOOP("tamsel::core", "Due Date"),
    QT_TRANSLATE_NOOP("tamsel::core", "Key"),
    // The kinds of change (changeKindName), which name a change in Edit > Undo and in refusals.
    QT_TRANSLATE_NOOP("tamsel::core", "Add"),
    QT_TRANSLATE_NOOP("tamsel::core", "Edit"),
    QT_TRANSLATE_NOOP("tamsel::core", "Clone"),
    QT_TRANSLATE_NOOP("tamsel::core", "Close"),
    QT_TRANSLATE_NOOP("tamsel::core", "Hide"),
    QT_TRANSLATE_NOOP("tamsel::core", "Unhide"),
    QT_TRANSLATE_NOOP("tamsel::core", "Delete"),
    QT_TRANSLATE_NOOP("tamsel::core", "Move"),
    QT_TRANSLATE_NOOP("tamsel::core", "Pull from Cloud"),
    QT_TRANSLATE_NOOP("tamsel::core", "Import"),
    QT_TRANSLATE_NOOP("tamsel::core", "Change"),
    // Why a change could not be saved (ChangeWriter).
    QT_TRANSLATE_NOOP("tamsel::core", "the task list was changed by another program and could not be read again"),
    QT_TRANSLATE_NOOP("tamsel::core", "the task list could not be locked"),
    // The status line after a cloud run (CloudSync's lastMessage).
    QT_TRANSLATE_NOOP("tamsel::core", "----iCloud:Cannot Login (Unknown)----"),
    QT_TRANSLATE_NOOP("tamsel::core", "----iCloud:Cannot Login (Restricted)----"),
    QT_TRANSLATE_NOOP("tamsel::core", "----iCloud:User is NOT Logged In----"),
    QT_TRANSLATE_NOOP("tamsel::core", "----iCloud:Pull cancelled, nothing changed----"),
    QT_TRANSLATE_NOOP("tamsel::core", "----iCloud:Update Complete!----"),
};

/// The patterns that put a change's kind and name together.
class CoreText
{
    Q_DECLARE_TR_FUNCTIONS(tamsel::ui::CoreText)
};

} // namespace

bool isFixedCoreText(std::string_view text)
{
    return std::any_of(std::begin(kFixedCoreTexts), std::end(kFixedCoreTexts),
                       [text](const char* fixed) { return text == fixed; });
}

QString coreText(const std::string& text)
{
    // Only the listed texts are looked up: a composed text that happens to equal a translated one
    // elsewhere must not change.
    if (!isFixedCoreText(text))
        return qs(text);
    return QCoreApplication::translate(kCoreContext, text.c_str());
}

QString columnTitle(std::size_t column)
{
    if (column >= kTaskColumns.size())
        return {};
    return coreText(kTaskColumns[column].title);
}

QString changeText(const Change& change)
{
    const QString kind = coreText(changeKindName(change.kind));
    const QString text = change.title.empty() ? kind : CoreText::tr("%1 “%2”").arg(kind, qs(change.title));
    return change.reverted ? CoreText::tr("Undo %1").arg(text) : text;
}

} // namespace tamsel::ui
