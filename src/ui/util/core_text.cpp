// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/util/core_text.h"

#include "model/change.h"
#include "model/task_columns.h"
#include "platform/message.h"
#include "ui/util/ui_util_qt.h"

#include <QCoreApplication>
#include <QStringList>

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
    // The client or team member of a task for nobody (kUnassigned), as the table shows it.
    QT_TRANSLATE_NOOP("tamsel::core", "UnAssigned"),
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

QString messageText(const platform::Message& message)
{
    if (message.literal)
        return qs(message.pattern);
    QStringList args;
    for (const platform::Message& a : message.args)
        args << messageText(a);
    const QString pattern = QCoreApplication::translate(kCoreContext, message.pattern.c_str());
    // %1 to %9 in one pass, as the core puts them in: an argument that holds "%2" stays as it is.
    QString out;
    out.reserve(pattern.size());
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('%') && i + 1 < pattern.size() && pattern[i + 1] >= QLatin1Char('1') &&
            pattern[i + 1] <= QLatin1Char('9')) {
            const qsizetype n = pattern[i + 1].unicode() - '1';
            if (n < args.size()) {
                out += args[n];
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString reasonText(const std::string& why, const platform::Message& reason)
{
    return !reason.empty() && reason.text() == why ? messageText(reason) : coreText(why);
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
