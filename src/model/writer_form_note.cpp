#include "model/writer_form_note.h"

#include "model/change_writer.h"
#include "model/journal.h"
#include "model/task_file.h"
#include "model/task_manager.h"
#include "platform/file_io.h"

#include <fcntl.h>
#include <string>
#include <system_error>
#include <unistd.h>

namespace tamsel {

namespace fs = std::filesystem;

namespace {

// The note of the last task list left in the writer's form: its name as the journal gives it, then
// its stamp and the first year of the two-digit dates' century when it was written.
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

void writeNote(const std::string& text)
{
    const fs::path path = notePath();
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    const fs::path temp = path.string() + "." + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        forgetNote();
        return;
    }
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    if (!written || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        forgetNote();
    }
}

} // namespace

bool WriterFormNote::holds(const fs::path& path, const platform::FileStamp& stamp)
{
    const platform::ReadResult note = platform::readFile(notePath());
    return stamp.exists && note.status == platform::ReadStatus::Ok && note.data == noteFor(path, stamp);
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

void WriterFormNote::record(const fs::path& path, bool inForm)
{
    if (inForm)
        writeNote(noteFor(path, platform::fileStamp(path)));
    else
        forgetNote();
}

} // namespace tamsel
