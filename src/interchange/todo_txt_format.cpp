// SPDX-License-Identifier: GPL-3.0-or-later
#include "interchange/todo_txt_format.h"

#include "interchange/task_fields.h"

#include <cstdio>
#include <optional>
#include <tuple>
#include <vector>

namespace tamsel::interchange {
namespace {

// The tags this program writes and reads; any other "word:word" is part of the name.
enum class Tag
{
    None,
    Due,
    Start,
    End,
    Key,
    Color,
    Hidden,
    Desc,
    Status,
    StatusName,
    Priority,
    PriorityName,
    // The priority letter of a closed task, whose line begins with "x" and so has no "(A)" in
    // front.
    Pri,
    Client,
    Team,
    // The exact name, for one whose blanks would be lost when the line is split into words.
    Name
};

// The match is exact, case included: "Due:" is no tag and stays in the name.
Tag tagOf(std::string_view key)
{
    static const std::pair<std::string_view, Tag> tags[] = {
        {"due", Tag::Due},
        {"start", Tag::Start},
        {"end", Tag::End},
        {"key", Tag::Key},
        {"color", Tag::Color},
        {"hidden", Tag::Hidden},
        {"desc", Tag::Desc},
        {"status", Tag::Status},
        {"status-name", Tag::StatusName},
        {"priority", Tag::Priority},
        {"priority-name", Tag::PriorityName},
        {"pri", Tag::Pri},
        {"client", Tag::Client},
        {"team", Tag::Team},
        {"name", Tag::Name},
    };
    for (auto [name, tag] : tags)
        if (name == key)
            return tag;
    return Tag::None;
}

/// The tag a word would be read as, splitting it at its first colon.
Tag tagOfWord(std::string_view word, std::string_view* value = nullptr)
{
    const std::size_t colon = word.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return Tag::None;
    const Tag tag = tagOf(word.substr(0, colon));
    if (tag != Tag::None && value)
        *value = word.substr(colon + 1);
    return tag;
}

// Makes the text a single word on a single line: a space becomes an underscore, while real
// underscores, backslashes and line breaks get a backslash. "a_b c" becomes "a\_b_c".
void appendEscaped(std::string& out, std::string_view text)
{
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '_':
            out += "\\_";
            break;
        case ' ':
            out += '_';
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
        }
    }
}

// The reverse of `appendEscaped`. It also accepts text typed by hand: a backslash that starts no
// known escape, or that ends the text, is kept.
std::string unescaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '_') {
            out += ' ';
            continue;
        }
        if (c != '\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const char next = text[i + 1];
        const char plain = next == '\\'  ? '\\'
                           : next == '_' ? '_'
                           : next == 'n' ? '\n'
                           : next == 'r' ? '\r'
                           : next == 't' ? '\t'
                                         : 0;
        if (plain == 0) {
            // Only the backslash is taken; the character after it goes through the loop in its own
            // right, so an underscore further on still becomes a space.
            out += c; // not an escape: the backslash is the text's own
            continue;
        }
        out += plain;
        ++i;
    }
    return out;
}

// Valid only for 0 to 2, which give C, B and A; callers check the range first.
char priorityLetter(std::int64_t priority)
{
    return static_cast<char>('A' + (2 - priority));
}

// Tests the shape only. "2024-02-30" passes, so at a place where a day is expected it is reported
// as an error instead of slipping into the name.
bool isDateWord(std::string_view w)
{
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    return w.size() == 10 && digit(w[0]) && digit(w[1]) && digit(w[2]) && digit(w[3]) && w[4] == '-' && digit(w[5]) &&
           digit(w[6]) && w[7] == '-' && digit(w[8]) && digit(w[9]);
}

bool isPriorityWord(std::string_view w)
{
    return w.size() == 3 && w[0] == '(' && w[1] >= 'A' && w[1] <= 'Z' && w[2] == ')';
}

// Letters from C to Z all read as 0, so a task read with "(D)" is written again with "(C)".
std::int64_t priorityOfLetter(char letter)
{
    return letter == 'A' ? 2 : letter == 'B' ? 1 : 0;
}

std::string clockText(std::int64_t hour, std::int64_t minute)
{
    // Large enough for two 64-bit numbers of 20 characters each, the colon and the final zero.
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld", static_cast<long long>(hour), static_cast<long long>(minute));
    return buffer;
}

/// A name word that would be read as something else gets a backslash before it.
bool wordNeedsEscape(std::string_view w)
{
    // The word must not be empty. "+home" and "due:soon" need the backslash, a lone "+" does not.
    // A name that begins with "x" or a date needs none either, because the writer puts a date
    // before the name and the reader looks for those marks only at the start of the line.
    return w[0] == '\\' || (w.size() > 1 && (w[0] == '+' || w[0] == '@')) || tagOfWord(w) != Tag::None;
}

// Carries the line number, so that every value that cannot be read ends in an `ImportError` naming
// its line.
class LineReader
{
public:
    LineReader(std::size_t line) : m_line(line) {}

    [[noreturn]] void fail(const std::string& why) const
    {
        throw ImportError("line " + std::to_string(m_line) + ": " + why);
    }

    TimePoint date(std::string_view word, std::string_view what) const
    {
        // The shape is tested first because `parseIsoLocal` would also take a text with a time of
        // day.
        auto t = isDateWord(word) ? parseIsoLocal(word) : std::nullopt;
        if (!t)
            fail(std::string(what) + " \"" + std::string(word) + "\" is not a day (YYYY-MM-DD)");
        return *t;
    }

    std::int64_t integer(std::string_view value, std::string_view tag) const
    {
        auto v = parseInteger(value);
        if (!v)
            fail(std::string(tag) + ":" + std::string(value) + " is not a whole number");
        return *v;
    }

    std::pair<std::int64_t, std::int64_t> clock(std::string_view value, std::string_view tag) const
    {
        const std::size_t colon = value.find(':');
        // Without a colon both halves are empty and the value is refused. Padding is not required:
        // "9:05" reads as 9 and 5.
        auto h = colon == std::string_view::npos ? std::nullopt : parseInteger(value.substr(0, colon));
        auto m = colon == std::string_view::npos ? std::nullopt : parseInteger(value.substr(colon + 1));
        if (!h || !m)
            fail(std::string(tag) + ":" + std::string(value) + " is not a time of day (HH:MM)");
        return {*h, *m};
    }

private:
    std::size_t m_line;
};

// Reads the fixed marks at the start of the line first, then sorts each remaining word into a
// field or the name. Values that depend on each other wait in locals until all words are read, so
// the order of the tags does not matter for them. For a repeated tag the last one counts.
task readLine(std::string_view line, std::size_t number, const task& blank)
{
    const LineReader r(number);
    std::vector<std::string_view> words;
    for (std::size_t pos = 0; pos < line.size();) {
        const std::size_t space = line.find(' ', pos);
        const std::size_t end = space == std::string_view::npos ? line.size() : space;
        // Runs of spaces add no empty words; the code below relies on this when it looks at
        // `w[0]`.
        if (end > pos)
            words.push_back(line.substr(pos, end - pos));
        pos = end + 1;
    }

    // What the line does not mention comes from the blank task. The key is cleared so that tasks
    // do not share the blank's, and the colour is reset because the writer leaves out a default
    // colour.
    task t = blank;
    t.key.clear();
    t.color = Color{};
    std::size_t i = 0;
    bool closed = false;
    std::optional<std::int64_t> letter;
    std::optional<TimePoint> date, due;
    if (i < words.size() && words[i] == "x") {
        closed = true;
        ++i;
        if (i < words.size() && isDateWord(words[i])) {
            // The completion day is checked but not kept. With only one date after "x" the task
            // therefore has no creation day, and `settleDates` chooses its start.
            r.date(words[i], "the completion day");
            ++i;
            if (i < words.size() && isDateWord(words[i]))
                date = r.date(words[i++], "the creation day");
        }
    } else {
        if (i < words.size() && isPriorityWord(words[i]))
            letter = priorityOfLetter(words[i++][1]);
        if (i < words.size() && isDateWord(words[i]))
            date = r.date(words[i++], "the creation day");
    }

    std::string name;
    std::optional<std::string> exactName, statusName, priorityName;
    std::optional<std::int64_t> status, priority;
    bool haveClient = false, haveTeam = false, haveStart = false, haveEnd = false;
    auto addWord = [&name](std::string_view w) {
        if (!name.empty())
            name += ' ';
        name += w;
    };
    for (; i < words.size(); ++i) {
        const std::string_view w = words[i];
        if (w[0] == '\\') {
            // Only the first backslash goes, and the rest is name text whatever it looks like:
            // "\+home" gives "+home".
            addWord(w.substr(1));
            continue;
        }
        // Only the first such word names the client; later ones belong to the name. The writer
        // puts a backslash before name words of this form, as they come ahead of the client.
        if (w.size() > 1 && w[0] == '+' && !haveClient) {
            t.client = unescaped(w.substr(1));
            haveClient = true;
            continue;
        }
        if (w.size() > 1 && w[0] == '@' && !haveTeam) {
            t.teamMember = unescaped(w.substr(1));
            haveTeam = true;
            continue;
        }
        std::string_view value;
        switch (tagOfWord(w, &value)) {
        case Tag::None:
            addWord(w);
            break;
        case Tag::Due:
            due = r.date(value, "due:");
            break;
        case Tag::Start:
            std::tie(t.startHour, t.startMin) = r.clock(value, "start");
            haveStart = true;
            break;
        case Tag::End:
            std::tie(t.endHour, t.endMin) = r.clock(value, "end");
            haveEnd = true;
            break;
        case Tag::Key:
            t.key = unescaped(value);
            break;
        case Tag::Color: {
            auto c = parseColor(value);
            if (!c)
                r.fail("color:" + std::string(value) + " needs four numbers from 0 to 1");
            t.color = *c;
            break;
        }
        case Tag::Hidden: {
            auto flag = parseFlag(value);
            if (!flag)
                r.fail("hidden:" + std::string(value) + " is not true or false");
            t.hidden = *flag;
            break;
        }
        case Tag::Desc:
            t.desc = unescaped(value);
            break;
        case Tag::Status:
            status = r.integer(value, "status");
            break;
        case Tag::StatusName:
            statusName = unescaped(value);
            break;
        case Tag::Priority:
            priority = r.integer(value, "priority");
            break;
        case Tag::PriorityName:
            priorityName = unescaped(value);
            break;
        case Tag::Pri:
            if (value.size() != 1 || value[0] < 'A' || value[0] > 'Z')
                r.fail("pri:" + std::string(value) + " is not a priority letter A to Z");
            letter = priorityOfLetter(value[0]);
            break;
        case Tag::Client:
            t.client = unescaped(value);
            break;
        case Tag::Team:
            t.teamMember = unescaped(value);
            break;
        case Tag::Name:
            exactName = unescaped(value);
            break;
        }
    }
    // The exact name wins over the words, which may have lost tabs, line breaks or repeated
    // spaces.
    t.name = exactName ? *exactName : std::move(name);
    // The days come first because `keepEndAfterStart` compares them.
    settleDates(t, date, due, blank);
    keepEndAfterStart(t, haveStart, haveEnd);
    // An explicit number wins over the "x" mark, so "x" together with "status:5" gives 5. Without
    // either the task is open, whatever the blank's status is.
    t.status = status.value_or(closed ? 1 : 0);
    t.statusName = statusName ? *statusName : statusNameFor(t.status);
    // The number wins over the letter. With neither, the blank's priority stays together with its
    // name, so the name is derived anew only inside this branch.
    if (priority || letter) {
        t.priority = priority ? *priority : *letter;
        t.priorityName = priorityNameFor(t.priority);
    }
    if (priorityName)
        t.priorityName = *priorityName;
    return t;
}

} // namespace

// Writes each value in the plainest form `readLine` understands, and adds a tag only where that
// form would lose something. The order of the first parts is fixed by the reader: mark, dates,
// then name.
std::string taskToTodoTxtLine(const task& t)
{
    std::string out;
    out.reserve(160 + t.name.size() + t.desc.size());
    // Any status but 0 is written as done; a number other than 1 is kept by the "status:" tag
    // further down.
    const bool closed = t.status != 0;
    const bool lettered = t.priority >= 0 && t.priority <= 2;
    if (closed) {
        out += "x ";
        // The due day fills the place of the completion day. It has to be there, since the reader
        // takes the first date after "x" as completion and only the second as creation.
        out += formatIsoDate(t.due);
        out += ' ';
    } else if (lettered) {
        out += '(';
        out += priorityLetter(t.priority);
        out += ") ";
    }
    out += formatIsoDate(t.date);

    // The name as words; blanks the words cannot keep make the exact name a tag as well.
    bool exactNameNeeded = false;
    // The loop also runs at `pos == size`, so that a trailing space is noticed: for "a " the
    // second round finds an empty word at 2 and asks for the exact name. An empty name is left out
    // altogether, as it would look like such a blank.
    for (std::size_t pos = 0; pos <= t.name.size() && !t.name.empty();) {
        std::size_t end = t.name.find_first_of(" \t\r\n", pos);
        if (end == std::string::npos)
            end = t.name.size();
        // The reader joins words with one space, so a tab or line break between them would come
        // back as a space: "a", tab, "b" is written as two words plus the "name:" tag.
        if (end < t.name.size() && t.name[end] != ' ')
            exactNameNeeded = true;
        if (end == pos) {
            exactNameNeeded = true;
        } else {
            const std::string_view w(t.name.data() + pos, end - pos);
            out += ' ';
            if (wordNeedsEscape(w))
                out += '\\';
            out += w;
        }
        pos = end + 1;
    }

    // An empty client needs its own tag, because a bare "+" would be read as name text and a line
    // without any client takes the blank's.
    if (t.client.empty())
        out += " client:";
    else if (t.client != kUnassigned) {
        out += " +";
        appendEscaped(out, t.client);
    }
    if (t.teamMember.empty())
        out += " team:";
    else if (t.teamMember != kUnassigned) {
        out += " @";
        appendEscaped(out, t.teamMember);
    }
    out += " due:";
    out += formatIsoDate(t.due);
    if (closed && lettered) {
        out += " pri:";
        out += priorityLetter(t.priority);
    }
    out += " start:" + clockText(t.startHour, t.startMin);
    out += " end:" + clockText(t.endHour, t.endMin);
    if (!t.key.empty()) {
        out += " key:";
        appendEscaped(out, t.key);
    }
    if (!(t.color == Color{}))
        out += " color:" + formatColor(t.color);
    if (t.hidden)
        out += " hidden:true";
    if (t.status != 0 && t.status != 1)
        out += " status:" + std::to_string(t.status);
    // The name is left out when the reader would derive the same one from the number.
    if (t.statusName != statusNameFor(t.status)) {
        out += " status-name:";
        appendEscaped(out, t.statusName);
    }
    // No letter stands for a number outside 0 to 2, so it is written out.
    if (!lettered)
        out += " priority:" + std::to_string(t.priority);
    if (t.priorityName != priorityNameFor(t.priority)) {
        out += " priority-name:";
        appendEscaped(out, t.priorityName);
    }
    if (!t.desc.empty()) {
        out += " desc:";
        appendEscaped(out, t.desc);
    }
    if (exactNameNeeded) {
        out += " name:";
        appendEscaped(out, t.name);
    }
    return out;
}

// Each line ends in a line break, the last one too; the reader does not take that for another
// line.
std::string tasksToTodoTxt(const std::vector<task>& tasks)
{
    std::string out;
    out.reserve(tasks.size() * 200);
    for (const task& t : tasks) {
        out += taskToTodoTxtLine(t);
        out += '\n';
    }
    return out;
}

// One task is read per line that is not blank. The first bad line throws, so the caller gets all
// tasks or none.
ImportResult todoTxtToTasks(std::string_view text, const task& blank)
{
    ImportResult result;
    std::size_t number = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        // Counted before blank lines are skipped, so that error messages match the line numbers an
        // editor shows.
        ++number;
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // Drops the rest of a CRLF line end, which would otherwise stick to the last word and
        // spoil its value.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.find_first_not_of(" \t") == std::string_view::npos)
            continue;
        if (line.find('\0') != std::string_view::npos)
            throw ImportError(
                platform::Message{TAMSEL_MESSAGE("tamsel::core", "line %1: a NUL byte; this is not a todo.txt file"),
                                  {std::to_string(number)}});
        result.tasks.push_back(readLine(line, number, blank));
    }
    return result;
}

} // namespace tamsel::interchange
