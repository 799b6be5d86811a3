#pragma once

#include "model/task_file.h"

#include <cstdint>
#include <functional>
#include <string>

namespace tamsel {

/// A row filter for `TaskFile::setRowFilter` that lets through every row whose task could be in
/// the view `view` (0 to 9) after a search for `term` ("" for none), and leaves out rows that
/// certainly are not: a hidden or status that the view excludes, or an ASCII row that does not
/// hold the term in any case. Rows it cannot judge from their bytes (texts beyond ASCII, whose
/// lower case needs the full rules; escaped separators) are let through, so loading with it and
/// then searching and refreshing the view gives exactly the tasks the whole list would. Empty
/// when it would let every row through.
std::function<bool(const TaskFile::RowPreview&)> listRowFilter(std::int64_t view, const std::string& term);

} // namespace tamsel
