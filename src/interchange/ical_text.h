// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamsel::interchange {

// iCalendar text as lines (RFC 5545 section 3.1), without a parser that understands the
// properties: so that a text another client wrote can be changed in a few properties and given
// back otherwise byte for byte, and so that a property nobody here knows is never parsed at all.

/// One content line: the physical line and the folded lines that continue it.
struct ContentLine
{
    std::size_t begin = 0;     ///< offset of its first byte in the text
    std::size_t end = 0;       ///< offset just past its last line end
    std::size_t number = 0;    ///< its first physical line, from 1
    std::string_view unfolded; ///< the line without line ends and folding
    std::string_view name;     ///< the property name in upper case; "" when the line is not a content line
    std::size_t valueAt = 0;   ///< where the value begins in `unfolded` (past the first colon outside quotes)

    std::string_view value() const { return unfolded.substr(valueAt); }
    /// The text between the name and the colon, with its leading ";" ("" when there are none).
    std::string_view parameters() const { return unfolded.substr(name.size(), valueAt - 1 - name.size()); }
    /// The value of the parameter (name in upper case), without quotes; nothing when absent.
    std::optional<std::string> parameter(std::string_view upperName) const;
};

/// A component: its BEGIN and END lines and the properties directly inside it.
struct Component
{
    std::string name;                    ///< "VTODO", "VALARM", ... in upper case
    std::size_t beginLine = 0;           ///< index of the BEGIN line in `IcalText::lines`
    std::size_t endLine = 0;             ///< index of the END line
    std::size_t depth = 0;               ///< 0 for a top-level component
    std::vector<std::size_t> properties; ///< indices of its own property lines, nested ones left out
    std::vector<std::size_t> children;   ///< indices into `IcalText::components`
};

/// The lines of a text. The views of its lines point into the text and into storage of its own, so
/// it is moved, never copied.
struct IcalText
{
    IcalText() = default;
    IcalText(IcalText&&) = default;
    IcalText& operator=(IcalText&&) = default;
    IcalText(const IcalText&) = delete;
    IcalText& operator=(const IcalText&) = delete;

    std::string_view text;
    std::vector<ContentLine> lines;
    std::vector<Component> components; ///< in the order of their BEGIN lines
    std::string lineEnd = "\r\n";      ///< the text's own: CR LF, or LF alone

    /// The first direct property of the component with that name (upper case), as a line index.
    std::optional<std::size_t> find(const Component& c, std::string_view name) const;

    /// Folded lines unfolded and names written in lower case, which the views point into; a deque
    /// never moves what it holds.
    std::deque<std::string> storage;
};

/// The text as lines and components, its lines counted from `firstLine`. Throws ImportError, naming
/// the line, when a component that begins does not end or an END does not match its BEGIN.
IcalText splitIcalText(std::string_view text, std::size_t firstLine = 1);

/// The content line, folded at 75 octets (never inside a UTF-8 sequence), each line ended by `lineEnd`.
std::string foldLine(std::string_view unfolded, std::string_view lineEnd);

/// A TEXT value as RFC 5545 writes it: backslash, semicolon, comma and line feed escaped, carriage
/// returns left out.
std::string escapeText(std::string_view text);

/// An X- property's value as libical writes and reads it: backslash and line feed escaped.
std::string escapeXValue(std::string_view text);

} // namespace tamsel::interchange
