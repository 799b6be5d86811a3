// SPDX-License-Identifier: GPL-3.0-or-later
#include "interchange/ical_text.h"

#include "interchange/import_result.h"

#include <cctype>

namespace tamsel::interchange {
namespace {

// The cast to unsigned char matters: std::toupper is undefined for negative values, which bytes of
// non-ASCII text have where char is signed.
std::string upper(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool isNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-';
}

/// Fills in the name and the start of the value; a line without a name followed by ";" or ":", or
/// without a colon outside quotes, keeps an empty name.
void readName(ContentLine& line, std::deque<std::string>& storage)
{
    const std::string_view u = line.unfolded;
    std::size_t i = 0;
    bool lower = false;
    while (i < u.size() && isNameChar(u[i])) {
        // Notes whether an upper-case copy is needed; a name already in capitals stays a view into
        // the line and takes no storage.
        lower = lower || (u[i] >= 'a' && u[i] <= 'z');
        ++i;
    }
    if (i == 0 || i == u.size() || (u[i] != ':' && u[i] != ';'))
        return;
    bool quoted = false;
    // A colon inside quotes belongs to a parameter: in DTSTART;TZID="a:b":X the colon at 15 is
    // passed over and the one at 18 ends the parameters, so `valueAt` is 19.
    for (std::size_t j = i; j < u.size(); ++j) {
        if (u[j] == '"')
            quoted = !quoted;
        else if (u[j] == ':' && !quoted) {
            if (lower)
                line.name = storage.emplace_back(upper(u.substr(0, i)));
            else
                line.name = u.substr(0, i);
            line.valueAt = j + 1;
            return;
        }
    }
}

} // namespace

std::optional<std::string> ContentLine::parameter(std::string_view upperName) const
{
    std::string_view params = parameters();
    while (!params.empty()) {
        params.remove_prefix(1); // the ";"
        bool quoted = false;
        std::size_t end = 0;
        // A semicolon inside quotes does not end the parameter: ;CN="a;b";X=1 gives CN="a;b"
        // first, and what remains starts at the ";" before X.
        while (end < params.size() && (quoted || params[end] != ';')) {
            if (params[end] == '"')
                quoted = !quoted;
            ++end;
        }
        const std::string_view one = params.substr(0, end);
        params.remove_prefix(end);
        const std::size_t eq = one.find('=');
        if (eq == std::string_view::npos || upper(one.substr(0, eq)) != upperName)
            continue;
        std::string_view v = one.substr(eq + 1);
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
            v = v.substr(1, v.size() - 2);
        return std::string(v);
    }
    return std::nullopt;
}

std::optional<std::size_t> IcalText::find(const Component& c, std::string_view name) const
{
    // `properties` leaves nested lines out, so a DESCRIPTION inside a VALARM is not taken for that
    // of the VTODO around it.
    for (std::size_t i : c.properties)
        if (lines[i].name == name)
            return i;
    return std::nullopt;
}

// Works in three passes: physical lines are unfolded, then names are read, then components are
// built with a stack. Names must wait until unfolding is done, because a fold may fall inside a
// name or its parameters and a growing line may move its text. The caller's text must outlive the
// result, whose views point into it.
IcalText splitIcalText(std::string_view text, std::size_t firstLine)
{
    IcalText doc;
    doc.text = text;
    const std::size_t firstEnd = text.find('\n');
    // The first line end decides for the whole text; without one the default CR LF stays. A line
    // feed at offset 0 has no byte before it to look at.
    if (firstEnd != std::string_view::npos && (firstEnd == 0 || text[firstEnd - 1] != '\r'))
        doc.lineEnd = "\n";

    std::size_t number = firstLine - 1;
    std::string* joined = nullptr; // the unfolded text of the last line, once it is folded
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t nl = text.find('\n', pos);
        std::size_t next = nl == std::string_view::npos ? text.size() : nl + 1;
        ++number;
        std::string_view physical = text.substr(pos, next - pos);
        while (!physical.empty() && (physical.back() == '\n' || physical.back() == '\r'))
            physical.remove_suffix(1);
        const bool continues = !physical.empty() && (physical[0] == ' ' || physical[0] == '\t');
        if (continues && !doc.lines.empty()) {
            ContentLine& last = doc.lines.back();
            // The first continuation copies the line into storage; further ones append to that
            // copy.
            if (!joined)
                joined = &doc.storage.emplace_back(last.unfolded);
            // Only the one folding character goes: "SUMMARY:ab" followed by "  c" gives
            // "SUMMARY:ab c". Appending may reallocate the string, so the view is set again
            // afterwards.
            joined->append(physical.substr(1));
            last.unfolded = *joined;
            last.end = next;
        } else if (!physical.empty() || next < text.size()) {
            // An empty line becomes a line without a name, except at the very end of the text. A
            // leading space on the first line has nothing to continue and also lands here.
            ContentLine line;
            line.begin = pos;
            line.end = next;
            line.number = number;
            line.unfolded = physical;
            doc.lines.push_back(line);
            // Without this reset, a fold of the new line would be appended to the text of an
            // earlier one.
            joined = nullptr;
        }
        pos = next;
    }
    for (ContentLine& line : doc.lines)
        readName(line, doc.storage);

    std::vector<std::size_t> open; // indices into components
    for (std::size_t i = 0; i < doc.lines.size(); ++i) {
        const ContentLine& line = doc.lines[i];
        if (line.name == "BEGIN") {
            Component c;
            c.name = upper(line.value());
            c.beginLine = i;
            c.depth = open.size();
            // The parent records the index the new component is about to get, so this must come
            // before the push_back below. Indices stay valid while the vector grows, which
            // pointers would not.
            if (!open.empty())
                doc.components[open.back()].children.push_back(doc.components.size());
            open.push_back(doc.components.size());
            doc.components.push_back(std::move(c));
        } else if (line.name == "END") {
            if (open.empty() || doc.components[open.back()].name != upper(line.value()))
                throw ImportError("line " + std::to_string(line.number) + ": END:" + std::string(line.value()) +
                                  " ends no component that began");
            doc.components[open.back()].endLine = i;
            open.pop_back();
        } else if (!open.empty()) {
            // Nameless lines are kept here too; lines outside every component stay in `lines`
            // only.
            doc.components[open.back()].properties.push_back(i);
        }
    }
    if (!open.empty()) {
        // The innermost open component is named: a text cut off inside a VTODO reports the VTODO,
        // not its VCALENDAR.
        const Component& c = doc.components[open.back()];
        throw ImportError("line " + std::to_string(doc.lines[c.beginLine].number) + ": the " + c.name +
                          " that begins here does not end; the text may be cut short");
    }
    return doc;
}

std::string foldLine(std::string_view unfolded, std::string_view lineEnd)
{
    std::string out;
    out.reserve(unfolded.size() + unfolded.size() / 70 * 3 + lineEnd.size());
    // Later pieces get 74 bytes because their leading space counts towards the 75: 160 ASCII bytes
    // are cut into 75, 74 and 11.
    std::size_t room = 75;
    while (unfolded.size() > room) {
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(unfolded[cut]) & 0xC0) == 0x80)
            --cut; // never split a UTF-8 sequence
        out += unfolded.substr(0, cut);
        out += lineEnd;
        out += ' ';
        unfolded.remove_prefix(cut);
        room = 74;
    }
    out += unfolded;
    out += lineEnd;
    return out;
}

std::string escapeText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case ';':
            out += "\\;";
            break;
        case ',':
            out += "\\,";
            break;
        case '\n':
            out += "\\n";
            break;
        // Dropping the carriage return turns CR LF into a single escaped line feed.
        case '\r':
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Unlike in `escapeText`, semicolons and commas pass unchanged.
std::string escapeXValue(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

} // namespace tamsel::interchange
