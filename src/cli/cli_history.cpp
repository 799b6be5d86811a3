// SPDX-License-Identifier: GPL-3.0-or-later
// The journal commands of tamsel-cli: undo and history. The journal (model/journal.h) holds the
// recent changes of both programs to each task list, so `undo` takes back the latest change to the
// list whichever program made it, and records the undoing as a change of its own.

#include "cli/command.h"
#include "cli/task_session.h"

#include "model/change_writer.h"
#include "model/journal.h"
#include "platform/file_stamp.h"

#include <ostream>
#include <string>
#include <unordered_set>

namespace tamsel::cli {
namespace {

int undo(Context& ctx)
{
    TaskSession session(ctx, true);
    ChangeWriter& writer = session.writer();
    // The change to take back is the one that wrote the list as it is now (read under its lock):
    // a list written by a change the journal does not hold must not lose an older one instead.
    const Journal::UndoTarget found = Journal::undoTarget(writer.journal().entries(), writer.journalFileName(),
                                                          platform::fileStamp(*session.file().path()));
    if (!found.entry)
        throw CommandError(found.why);
    const JournalEntry* target = &*found.entry;
    const ChangeWriter::Outcome outcome = writer.commit(target->change.inverse(), target->id);
    if (outcome.status == ChangeWriter::Status::Refused)
        throw CommandError("cannot undo " + target->change.describe() + ": " + outcome.why + "; nothing was written");
    if (!outcome.written())
        throw CommandError("could not write the task list: " + outcome.why);
    session.noteWritten();
    ctx.out << "Undid " << target->change.describe() << '\n';
    return kExitOk;
}

/// The keys a change concerns, the first three and how many more.
std::string keysOf(const Change& change)
{
    std::string text;
    std::unordered_set<std::string> seen;
    std::size_t more = 0;
    for (const ChangeStep& s : change.steps) {
        // A change can have several steps for one task; insert() reports a repeated key, which is
        // neither printed nor counted again.
        if (!seen.insert(s.key).second)
            continue;
        // The set has already grown by the current key, so the fourth distinct key is the first
        // one only counted. Steps on A, B, A, C, D and E give "A,B,C and 2 more".
        if (seen.size() > 3) {
            ++more;
            continue;
        }
        text += (text.empty() ? "" : ",") + s.key;
    }
    if (more > 0)
        text += " and " + std::to_string(more) + " more";
    return text;
}

int history(Context& ctx)
{
    const auto path = ctx.taskFile();
    if (!path)
        throw CommandError("no documents folder to find the task list in; give --file PATH");
    const std::string file = ChangeWriter::journalName(*path);
    const std::vector<JournalEntry> entries = Journal().entries();
    const std::vector<const JournalEntry*> made = Journal::history(entries, file, platform::fileStamp(*path));
    std::unordered_set<std::string> undone;
    std::string text;
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
        const JournalEntry& e = **it;
        std::string what = e.change.describe();
        if (e.stepsDropped && e.undoes.empty())
            what += " (too large to undo)";
        if (undone.count(e.id))
            what += " (undone)";
        if (!e.undoes.empty())
            undone.insert(e.undoes);
        text += formatIsoLocal(e.time) + '\t' + e.program + '\t' + what + '\t' + keysOf(e.change) + '\n';
    }
    ctx.out << text;
    return kExitOk;
}

const Registration undoCommand{Command{
    .name = "undo",
    .summary = "Take back the latest change to the task list, whichever program made it",
    .details = "The change is taken back by the keys of its tasks and recorded in the history as a change of "
               "its own; a second undo takes back the change before it. When a task it concerns has changed "
               "since, or the list was last written by a change the journal does not hold (another program, an "
               "edit by hand), the undo is refused and nothing is written.",
    .run = undo,
}};

const Registration historyCommand{Command{
    .name = "history",
    .summary = "List the recent changes to the task list, newest first",
    .details = "Each line holds the time, the program that made the change, what it did and the keys of the "
               "tasks it concerns, separated by tabs. A change taken back later is marked (undone). The journal "
               "keeps the last 200 changes, fewer when they are large (an import of many tasks).",
    .run = history,
}};

} // namespace
} // namespace tamsel::cli
