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

/// The tasks read from a file, in file order, and what the reader passed over (an unknown CSV
/// column, a calendar without tasks) for the user to be told.
struct ImportResult
{
    std::vector<task> tasks;
    std::vector<std::string> warnings;
};

} // namespace tamsel::interchange
