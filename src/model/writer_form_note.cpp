// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/writer_form_note.h"

#include "model/change_writer.h"
#include "model/journal.h"
#include "model/task_file.h"
#include "model/task_manager.h"
#include "platform/file_io.h"

#include <cerrno>
#include <charconv>
#include <signal.h>
#include <string>
#include <string_view>
#include <system_error>

namespace tamsel {

namespace fs = std::filesystem;

namespace {

// The note of the last task list left in the writer's form: its name as the journal gives it, then
// its stamp and the first year of the two-digit dates' century when it was written, then the
// number of its rows (so that an add by its row need not count them).
fs::path notePath()
{
    return Journal::defaultPath().parent_path() / "task-list-form";
}

std::string noteFor(const fs::path& path, const platform::FileStamp& s)
{
    return ChangeWriter::journalName(path) + '\n' + std::to_string(s.device) + ' ' + std::to_string(s.inode) + ' ' +
           std::to_string(s.size) + ' ' + std::to_string(s.mtimeSec) + ' ' + std::to_string(s.mtimeNsec) + ' ' +
           std::to_string(TaskFile::dateWindowStart()) + '\n';
}

void forgetNote()
{
    std::error_code ec;
    fs::remove(notePath(), ec);
}

// Earlier versions wrote the note through "task-list-form.<pid>"; one that was killed left it
// behind. The number says whose it is: the temporary of a process that is gone is removed.
void removeOldNoteTemporaries(const fs::path& note)
{
    const std::string prefix = note.filename().string() + ".";
    std::error_code ec;
    for (fs::directory_iterator it(note.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.size() > prefix.size() + 9 ||
            name.compare(0, prefix.size(), prefix) != 0 ||
            name.find_first_not_of("0123456789", prefix.size()) != std::string::npos)
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(name.substr(prefix.size())));
        std::error_code ignored;
        if (pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH)
            fs::remove(it->path(), ignored);
    }
}

// The temporary is the atomic writer's, so that one left by a killed writer is removed as the task
// list's are.
void writeNote(const std::string& text)
{
    const fs::path path = notePath();
    platform::WriteOptions options;
    options.privateFile = true;
    options.durable = false;
    if (!platform::writeFileAtomically(path, text, options).ok)
        forgetNote();
    removeOldNoteTemporaries(path);
}

} // namespace

bool WriterFormNote::holds(const fs::path& path, const platform::FileStamp& stamp, std::size_t* rows)
{
    if (!stamp.exists)
        return false;
    const platform::ReadResult note = platform::readFile(notePath());
    const std::string version = noteFor(path, stamp);
    if (note.status != platform::ReadStatus::Ok || note.data.compare(0, version.size(), version) != 0)
        return false;
    // A note without the count (an earlier version's) does not hold: the next write notes it anew.
    const std::string_view count = std::string_view(note.data).substr(version.size());
    std::size_t n = 0;
    const auto [end, ec] = std::from_chars(count.data(), count.data() + count.size(), n);
    if (ec != std::errc() || end == count.data() || std::string_view(end, count.data() + count.size() - end) != "\n")
        return false;
    if (rows)
        *rows = n;
    return true;
}

bool WriterFormNote::inDateOrder(const TaskManager& store)
{
    const TaskList& list = store.fullList();
    for (std::size_t i = 1; i < list.size(); ++i)
        if (list[i].date < list[i - 1].date)
            return false;
    return true;
}

bool WriterFormNote::inWriterForm(const TaskManager& store, const TaskFile& file)
{
    // What the writer wrote is what it would write again after loading it, row for row, unless rows
    // it could not read were kept or the colours were turned for the dark appearance; and a load
    // keeps the rows where they are only when they are in start-date order.
    return !file.invertedColors && !store.isDarkMode() && file.keptRowCount() == 0 && !store.fullList().empty() &&
           inDateOrder(store);
}

void WriterFormNote::record(const fs::path& path, bool inForm, std::size_t rows)
{
    if (inForm)
        writeNote(noteFor(path, platform::fileStamp(path)) + std::to_string(rows) + '\n');
    else
        forgetNote();
}

} // namespace tamsel
