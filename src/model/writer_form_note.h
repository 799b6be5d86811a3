// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/file_stamp.h"

#include <cstddef>
#include <filesystem>

namespace tamsel {

class TaskFile;
class TaskManager;

/// The note that one version of a task list file holds only rows in the writer's own form, so that
/// a command may change one row of it without loading the others: every row a full row as the
/// writer composes it, none that the loader cannot read, rows in start-date order (the order every
/// load puts them in) and colours not turned for the dark appearance. Checking that would mean
/// reading every row, so it is noted instead, after each write that leaves the file so: its name
/// and stamp (device, inode, size, time) beside the journal, with the number of its rows. Any
/// other program's write, or an edit by hand, gives the file a new stamp, and the note no longer
/// holds for it.
///
/// The note is replaced by renaming but not flushed to disk: it only ever allows the row path for
/// the one version of the file it names, so a note lost or left behind by a crash costs a whole
/// load at most.
class WriterFormNote
{
public:
    /// The file at `path`, in the version with the stamp, is the one noted; `rows`, when given, then
    /// receives the number of its rows.
    static bool holds(const std::filesystem::path& path, const platform::FileStamp& stamp, std::size_t* rows = nullptr);

    /// The rule for a whole list: written from this store and file, every row is in the writer's
    /// form (and would be again after a load).
    static bool inWriterForm(const TaskManager& store, const TaskFile& file);
    /// The full list is in start-date order.
    static bool inDateOrder(const TaskManager& store);

    /// After a write of the file at `path` with `rows` rows: notes its version now when `inForm`,
    /// forgets any note otherwise.
    static void record(const std::filesystem::path& path, bool inForm, std::size_t rows);
};

} // namespace tamsel
