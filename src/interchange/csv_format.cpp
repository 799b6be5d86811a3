// SPDX-License-Identifier: GPL-3.0-or-later
#include "interchange/csv_format.h"

#include "interchange/task_fields.h"

#include <array>
#include <optional>
#include <unordered_map>

namespace tamsel::interchange {
namespace {

// Unscoped so that the values index the arrays below directly. ColumnCount must stay last, because
// it sizes those arrays.
enum Column
{
    Key,
    Date,
    Name,
    Desc,
    Client,
    TeamMember,
    Red,
    Green,
    Blue,
    Alpha,
    Due,
    Status,
    Priority,
    StatusName,
    PriorityName,
    Hidden,
    StartHour,
    StartMin,
    EndHour,
    EndMin,
    ColumnCount
};

// Entries must follow the order of Column, since the reader takes an entry's position as its
// column. A missing entry would be a null pointer, which headerKey cannot take.
constexpr std::array<const char*, ColumnCount> kHeaders = {
    "key",          "date",   "name",      "desc",     "client",  "teamMember", "red",
    "green",        "blue",   "alpha",     "due",      "status",  "priority",   "statusName",
    "priorityName", "hidden", "startHour", "startMin", "endHour", "endMin"};

/// A header as compared: lower case without blanks, underscores or hyphens.
std::string headerKey(std::string_view text)
{
    std::string key;
    for (char c : text) {
        if (c == ' ' || c == '_' || c == '-' || c == '\t')
            continue;
        // Only ASCII letters are folded, so bytes of UTF-8 text pass through unchanged. "Team
        // Member", "team_member" and "teamMember" all become "teammember".
        key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return key;
}

// Quotes a field only when it holds a comma, a quote or a line break, or starts or ends with a
// blank or tab. Inner quotes are doubled: say "hi" is written as "say ""hi""".
void appendField(std::string& out, std::string_view text)
{
    const bool quote =
        text.find_first_of(",\"\r\n") != std::string_view::npos ||
        (!text.empty() && (text.front() == ' ' || text.back() == ' ' || text.front() == '\t' || text.back() == '\t'));
    if (!quote) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

/// Splits CSV text into records of fields, keeping the line each record starts on.
class CsvReader
{
public:
    // Keeps only a view, so the text must outlive the reader.
    explicit CsvReader(std::string_view text) : m_text(text) {}

    /// The next record; false at the end. Throws ImportError for a quoted field left open.
    bool next(std::vector<std::string>& fields, std::size_t& line)
    {
        fields.clear();
        if (m_pos >= m_text.size())
            return false;
        line = m_line;
        std::string field;
        // Each turn reads one field. A comma leads to another turn even at the end of the text, so
        // "a," gives two fields, the second one empty.
        while (true) {
            if (m_pos < m_text.size() && m_text[m_pos] == '"') {
                // Remembered separately from the record's line, because a quoted field may open
                // several lines below the start of its record.
                const std::size_t openedOn = m_line;
                ++m_pos;
                while (true) {
                    const std::size_t quote = m_text.find('"', m_pos);
                    if (quote == std::string_view::npos)
                        throw ImportError("line " + std::to_string(openedOn) +
                                          ": a quoted field is not closed before the end of the file");
                    countLines(m_pos, quote);
                    field.append(m_text, m_pos, quote - m_pos);
                    m_pos = quote + 1;
                    // A doubled quote stands for one literal quote and the field goes on: "a""b"
                    // is collected as a, then a quote, then b. A single quote ends the quoted
                    // part.
                    if (m_pos < m_text.size() && m_text[m_pos] == '"') {
                        field += '"';
                        ++m_pos;
                        continue;
                    }
                    break;
                }
            }
            // Unquoted text (or what follows a closing quote, which a lenient writer may leave).
            const std::size_t stop = m_text.find_first_of(",\r\n", m_pos);
            const std::size_t end = stop == std::string_view::npos ? m_text.size() : stop;
            field.append(m_text, m_pos, end - m_pos);
            m_pos = end;
            fields.push_back(std::move(field));
            field.clear();
            if (m_pos >= m_text.size())
                return true;
            const char c = m_text[m_pos++];
            if (c == ',')
                continue;
            // CR LF counts as one line break; a CR or an LF alone ends the record too.
            if (c == '\r' && m_pos < m_text.size() && m_text[m_pos] == '\n')
                ++m_pos;
            ++m_line;
            return true;
        }
    }

private:
    // Line breaks inside quotes don't end a record but still advance the line number, so messages
    // about later records point to the right line.
    void countLines(std::size_t from, std::size_t to)
    {
        for (std::size_t i = from; i < to; ++i)
            if (m_text[i] == '\n')
                ++m_line;
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
    std::size_t m_line = 1;
};

class RecordReader
{
public:
    RecordReader(const std::vector<std::string>& fields, const std::array<int, ColumnCount>& index,
                 const std::vector<std::string>& header, std::size_t line)
        : m_fields(fields), m_index(index), m_header(header), m_line(line)
    {
    }

    /// The cell of a column, or nothing when the file has no such column.
    const std::string* cell(Column c) const
    {
        const int i = m_index[c];
        if (i < 0)
            return nullptr;
        // A row may be shorter than the header. Its missing cells read as empty, unlike a column
        // the header lacks, which gives null.
        static const std::string empty;
        return static_cast<std::size_t>(i) < m_fields.size() ? &m_fields[static_cast<std::size_t>(i)] : &empty;
    }

    /// A cell with something in it.
    const std::string* filled(Column c) const
    {
        const std::string* v = cell(c);
        return v && !v->empty() ? v : nullptr;
    }

    // Call only for a column the file has: an absent one has index -1, which is no valid position
    // in the header. The callers get here after filled() has returned a cell.
    [[noreturn]] void fail(Column c, const std::string& why) const
    {
        throw ImportError("line " + std::to_string(m_line) + ", column \"" +
                          m_header[static_cast<std::size_t>(m_index[c])] + "\": " + why);
    }

    // An empty cell overwrites the value with empty text; only an absent column keeps it. The
    // number readers below differ, as they keep the value for an empty cell too.
    void text(Column c, std::string& into) const
    {
        if (const std::string* v = cell(c))
            into = *v;
    }

    void integer(Column c, std::int64_t& into) const
    {
        if (const std::string* v = filled(c)) {
            auto n = parseInteger(*v);
            if (!n)
                fail(c, "\"" + *v + "\" is not a whole number");
            into = *n;
        }
    }

    void component(Column c, double& into) const
    {
        if (const std::string* v = filled(c)) {
            auto n = parseDecimal(*v);
            if (!n || *n < 0.0 || *n > 1.0)
                fail(c, "\"" + *v + "\" is not a number from 0 to 1");
            into = *n;
        }
    }

    std::optional<TimePoint> date(Column c, bool* hasTime = nullptr) const
    {
        if (hasTime)
            *hasTime = false;
        const std::string* v = filled(c);
        if (!v)
            return std::nullopt;
        auto t = parseIsoLocal(*v, hasTime);
        if (!t)
            fail(c, "cannot read the date \"" + *v + "\" (write it as YYYY-MM-DD or YYYY-MM-DDTHH:MM:SS)");
        return t;
    }

private:
    const std::vector<std::string>& m_fields;
    const std::array<int, ColumnCount>& m_index;
    const std::vector<std::string>& m_header;
    std::size_t m_line;
};

} // namespace

std::string tasksToCsv(const std::vector<task>& tasks)
{
    std::string out;
    out.reserve(64 + tasks.size() * 240);
    for (std::size_t c = 0; c < ColumnCount; ++c) {
        if (c > 0)
            out += ',';
        out += kHeaders[c];
    }
    out += "\r\n";
    // The fields are appended by hand, so their order here must match kHeaders.
    for (const task& t : tasks) {
        appendField(out, t.key);
        out += ',';
        out += formatIsoLocal(t.date);
        out += ',';
        appendField(out, t.name);
        out += ',';
        appendField(out, t.desc);
        out += ',';
        appendField(out, t.client);
        out += ',';
        appendField(out, t.teamMember);
        for (double v : {t.color.red, t.color.green, t.color.blue, t.color.alpha}) {
            out += ',';
            out += shortestDecimal(v);
        }
        out += ',';
        out += formatIsoLocal(t.due);
        out += ',';
        out += std::to_string(t.status);
        out += ',';
        out += std::to_string(t.priority);
        out += ',';
        appendField(out, t.statusName);
        out += ',';
        appendField(out, t.priorityName);
        out += t.hidden ? ",true" : ",false";
        for (std::int64_t v : {t.startHour, t.startMin, t.endHour, t.endMin}) {
            out += ',';
            out += std::to_string(v);
        }
        out += "\r\n";
    }
    return out;
}

ImportResult csvToTasks(std::string_view text, const task& blank)
{
    CsvReader reader(text);
    std::vector<std::string> header;
    std::size_t line = 1;
    if (!reader.next(header, line))
        throw ImportError(platform::Message{
            TAMSEL_MESSAGE("tamsel::core", "line 1: the file is empty; a CSV file of tasks starts with a header row"),
            {}});

    ImportResult result;
    std::array<int, ColumnCount> index;
    index.fill(-1);
    std::unordered_map<std::string, int> known;
    for (int c = 0; c < ColumnCount; ++c)
        known.emplace(headerKey(kHeaders[static_cast<std::size_t>(c)]), c);
    for (std::size_t i = 0; i < header.size(); ++i) {
        auto it = known.find(headerKey(header[i]));
        if (it == known.end()) {
            result.warnings.push_back("column \"" + header[i] + "\" is not a task field and is ignored");
            continue;
        }
        if (index[static_cast<std::size_t>(it->second)] >= 0)
            throw ImportError(platform::Message{
                TAMSEL_MESSAGE("tamsel::core", "line 1: the column \"%1\" appears twice"), {header[i]}});
        index[static_cast<std::size_t>(it->second)] = static_cast<int>(i);
    }
    if (index[Name] < 0) {
        std::string why = "line 1: no \"name\" column, so this is not a CSV file of tasks";
        if (header.size() == 1 && header[0].find(';') != std::string::npos)
            why += " (its fields are separated by semicolons; save it with commas)";
        throw ImportError(why);
    }

    std::vector<std::string> fields;
    while (reader.next(fields, line)) {
        if (fields.size() == 1 && fields[0].empty())
            continue; // a blank line
        if (fields.size() > header.size())
            throw ImportError("line " + std::to_string(line) + ": " + std::to_string(fields.size()) +
                              " fields, but the header names only " + std::to_string(header.size()));
        const RecordReader r(fields, index, header, line);
        task t = blank;
        t.key.clear();
        r.text(Key, t.key);
        r.text(Name, t.name);
        r.text(Desc, t.desc);
        r.text(Client, t.client);
        r.text(TeamMember, t.teamMember);
        r.component(Red, t.color.red);
        r.component(Green, t.color.green);
        r.component(Blue, t.color.blue);
        r.component(Alpha, t.color.alpha);
        bool dateHasTime = false, dueHasTime = false;
        const auto date = r.date(Date, &dateHasTime);
        const auto due = r.date(Due, &dueHasTime);
        settleDates(t, date, due, blank);
        r.integer(Status, t.status);
        t.statusName = statusNameFor(t.status);
        r.text(StatusName, t.statusName);
        r.integer(Priority, t.priority);
        if (r.filled(Priority))
            t.priorityName = priorityNameFor(t.priority);
        r.text(PriorityName, t.priorityName);
        if (const std::string* v = r.filled(Hidden)) {
            auto flag = parseFlag(*v);
            if (!flag)
                r.fail(Hidden, "\"" + *v + "\" is not true or false");
            t.hidden = *flag;
        }
        r.integer(StartHour, t.startHour);
        r.integer(StartMin, t.startMin);
        r.integer(EndHour, t.endHour);
        r.integer(EndMin, t.endMin);
        // A file from another program may give the times in its dates alone.
        const bool startGiven = r.filled(StartHour) || (dateHasTime && date);
        const bool endGiven = r.filled(EndHour) || (dueHasTime && due);
        if (!r.filled(StartHour) && dateHasTime)
            timeOfDay(*date, t.startHour, t.startMin);
        if (!r.filled(EndHour) && dueHasTime)
            timeOfDay(*due, t.endHour, t.endMin);
        keepEndAfterStart(t, startGiven, endGiven);
        result.tasks.push_back(std::move(t));
    }
    return result;
}

} // namespace tamsel::interchange
