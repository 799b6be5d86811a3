#pragma once

#include "model/task.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace tamsel::interchange {

/// An import that cannot go on: the input is not in the format, is not UTF-8, lacks a required
/// field or holds a value that cannot be read. The message names the line or record, for the user.
class ImportError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/// The tasks read from a file, in file order, and what the reader passed over (an unknown CSV
/// column, a calendar without tasks) for the user to be told.
struct ImportResult
{
    std::vector<task> tasks;
    std::vector<std::string> warnings;
    /// What could not be read at all and was left out, each naming its line ("line 7: not an
    /// iCalendar property"); a run that skipped something says so rather than that all went well.
    std::vector<std::string> skipped;
};

} // namespace tamsel::interchange
