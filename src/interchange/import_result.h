#pragma once

#include "model/task.h"
#include "platform/message.h"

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
    /// The same from a message, kept for the window's translation; `what()` is its English.
    explicit ImportError(platform::Message message) : std::runtime_error(message.text()), m_message(std::move(message))
    {
    }
    /// The message it was made from; empty when it was made from a text.
    const platform::Message& message() const { return m_message; }

private:
    platform::Message m_message;
};

/// Which times of day a record gave itself; the others came from the blank task.
struct TimesGiven
{
    bool start = true;
    bool end = true;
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
    /// For each task, which times of day its record gave (all of them when this is shorter), so
    /// that an update keeps the task's own times where the record has none: a VTODO's DTSTART or
    /// DUE that is a day only. The other formats replace every field, as their own columns say.
    std::vector<TimesGiven> times;
    /// For each task, the repeat rule its record gave as written ("" for none; shorter when the
    /// last ones have none). The importer checks each before it keeps it.
    std::vector<std::string> rules;
};

} // namespace tamsel::interchange
