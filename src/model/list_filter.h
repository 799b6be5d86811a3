// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/task_file.h"

#include <cstdint>
#include <functional>
#include <string>

namespace tamsel {

/// A row filter for `TaskFile::setRowFilter` that lets through every row whose task could be in
/// the view `view` (0 to 10) after a search for `term` ("" for none), and leaves out rows that
/// certainly are not: a hidden flag or status that the view excludes, or texts that do not hold
/// the term by the search's own test. Rows it cannot judge (escaped separators, rows of shorter
/// layouts) are let through, so loading with it and then searching and refreshing the view gives
/// exactly the tasks the whole list would. Empty when it would let every row through.
///
/// `unjudged`, when given, is set while loading when a row was let through without telling whether
/// it matches the term (and at once when the term cannot be judged at all): while it stays false,
/// every row loaded matches the search, which then need not run again.
std::function<bool(const TaskFile::RowPreview&)> listRowFilter(std::int64_t view, const std::string& term,
                                                               bool* unjudged = nullptr);

} // namespace tamsel
