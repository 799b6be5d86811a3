// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace tamsel::platform {

/// A message the core composes for the user, kept as what it is made of: its English pattern, which
/// is also its identifier in the window's translations, with %1 to %9 for its arguments, and the
/// arguments, each a message again (a reason inside a refusal) or a literal (a name, a number, a
/// path). The command line and the log write `text()`, the English; the window looks the pattern up
/// in the user's language and puts the arguments in (ui/util/core_text.h).
struct Message
{
    std::string pattern; ///< the English pattern; the text itself for a literal
    std::vector<Message> args;
    bool literal = false;

    Message() = default;
    /// A message of a pattern marked with TAMSEL_MESSAGE("tamsel::core", ...), and its arguments (a
    /// text argument is a literal: only a pattern with its arguments is translated).
    Message(const char* pattern, std::vector<Message> args) : pattern(pattern), args(std::move(args)) {}
    /// A literal: a text shown as it is, in every language.
    Message(std::string text) : pattern(std::move(text)), literal(true) {}
    static Message of(std::string text) { return Message(std::move(text)); }

    bool empty() const { return pattern.empty(); }
    /// The message in English, its arguments put in.
    std::string text() const;
    bool operator==(const Message&) const = default;
};

/// Puts `args` in for %1 to %9 of `pattern`, in one pass (an argument holding "%2" stays as it is).
std::string substitute(const std::string& pattern, const std::vector<std::string>& args);

} // namespace tamsel::platform

/// Marks a message pattern of the core for the window's translations, in the context
/// "tamsel::core": the translation tool reads it as QT_TRANSLATE_NOOP, and the core sees the text.
#define TAMSEL_MESSAGE(context, text) (text)
