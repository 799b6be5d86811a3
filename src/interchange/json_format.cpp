/*
 * Turns tasks into the text of a JSON array and reads such an array back. Writing appends each
 * object's members to one string in a fixed order. Reading is driven by the JSON library, which
 * calls a reader for every bracket, key and value; the reader tracks its depth and the current
 * member, and fills one task that starts as a copy of the blank. When an object closes, dates,
 * times and names that depend on several members are settled and the task joins the result. Input
 * that cannot be used ends the whole import with an ImportError thrown out of the callbacks.
 */
#include "interchange/json_format.h"

#include "interchange/task_fields.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>
#include <optional>
#include <set>

namespace tamsel::interchange {
namespace {

using nlohmann::json;

// A JSON value as text, escaped and formatted by the JSON library.
template <typename T> std::string jsonText(const T& value)
{
    // The `replace` handler writes U+FFFD for bytes that are not valid UTF-8, where the default
    // would throw and lose the whole export. Other non-ASCII text is written as it is.
    return json(value).dump(-1, ' ', false, json::error_handler_t::replace);
}

std::size_t lineOfOffset(std::string_view text, std::size_t offset)
{
    offset = std::min(offset, text.size());
    return 1 +
           static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

/// Reads the array of task objects as the parser meets its values, without building a document
/// of it first: a list of 100,000 tasks would cost seconds and a gigabyte that way.
class TaskArrayReader : public nlohmann::json_sax<json>
{
public:
    // Both arguments are kept by view or reference and must outlive the reader.
    TaskArrayReader(std::string_view text, const task& blank) : m_text(text), m_blank(blank) {}

    // Moves the result out, so it is to be called once, after parsing.
    ImportResult take() { return std::move(m_result); }

    bool null() override
    {
        // A null leaves the blank's value in place, as if the member were absent; a null "name"
        // therefore still counts as missing. Outside a task object it is refused like other
        // scalars.
        return value([] {}, [] {});
    }
    bool boolean(bool v) override
    {
        return value([&] { member() == Member::Hidden ? void(m_task.hidden = v) : wrongType(); }, [&] { badColor(); });
    }
    bool number_integer(number_integer_t v) override { return integer(v); }
    bool number_unsigned(number_unsigned_t v) override
    {
        // The library reports integers without a minus sign as unsigned. One above the int64
        // maximum would change its value in the cast below, so it is refused first.
        if (v > static_cast<number_unsigned_t>(std::numeric_limits<std::int64_t>::max()))
            return value([&] { wrongType(); }, [&] { badColor(); });
        return integer(static_cast<std::int64_t>(v));
    }
    bool number_float(number_float_t v, const string_t&) override
    {
        // The way a number is written decides: 9.0 arrives here and is refused for "startHour",
        // though 9 is accepted.
        return value([&] { wrongType(); }, [&] { component(v); });
    }
    bool string(string_t& v) override
    {
        return value([&] { text(v); }, [&] { badColor(); });
    }
    // The library calls this for binary formats, not for JSON text, but the interface requires it.
    bool binary(binary_t&) override
    {
        return value([&] { wrongType(); }, [&] { badColor(); });
    }

    bool start_object(std::size_t) override
    {
        // Inside a passed-over value only the nesting is counted; `m_depth` and the current member
        // stay as they were.
        if (m_skip > 0) {
            ++m_skip;
            return true;
        }
        switch (m_depth) {
        case 0:
            // Does not fall through to the next case: `notAnArray` always throws.
            notAnArray();
        case 1:
            startRecord();
            break;
        case 2:
            if (m_member != Member::Color) {
                if (m_member != Member::Unknown)
                    wrongType();
                // Counts this object's own opening brace, so its closing one brings `m_skip` back
                // to 0. `m_depth` is not raised for it.
                m_skip = 1;
                return true;
            }
            break;
        default:
            badColor();
        }
        ++m_depth;
        return true;
    }

    bool end_object() override
    {
        if (m_skip > 0) {
            --m_skip;
            return true;
        }
        // Closing a colour goes from 3 to 2 and the record continues; closing a task object goes
        // from 2 to 1 and completes it.
        --m_depth;
        if (m_depth == 1)
            endRecord();
        return true;
    }

    bool start_array(std::size_t) override
    {
        if (m_skip > 0) {
            ++m_skip;
            return true;
        }
        if (m_depth == 0) {
            m_depth = 1;
            return true;
        }
        // The helpers called from here on throw, so the function needs no return after the last
        // one.
        if (m_depth == 1)
            notAnObject();
        if (m_depth == 2 && m_member == Member::Unknown) {
            m_skip = 1;
            return true;
        }
        if (m_depth == 2)
            wrongType();
        badColor();
    }

    bool end_array() override
    {
        if (m_skip > 0) {
            --m_skip;
            return true;
        }
        // Only the outer array can end here, since any array within it was either refused or
        // skipped.
        m_depth = 0;
        return true;
    }

    bool key(string_t& name) override
    {
        if (m_skip > 0)
            return true;
        // Kept for error messages, which may be raised only when the value arrives.
        m_name = name;
        if (m_depth == 3) {
            // `m_member` stays Color while the components are read. A component name not listed
            // gives -1 and its scalar value is dropped without a warning; a component that is
            // absent keeps the blank's value.
            m_part = name == "red" ? 0 : name == "green" ? 1 : name == "blue" ? 2 : name == "alpha" ? 3 : -1;
            return true;
        }
        m_member = memberOf(name);
        // The set makes the warning appear once per name for the whole input, not once per record.
        if (m_member == Member::Unknown && m_unknown.insert(name).second)
            m_result.warnings.push_back("\"" + name + "\" is not a task field and is ignored");
        return true;
    }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) override
    {
        // The library's position counts the bytes read, so one less is the offset of the last byte
        // read. Throwing here stops the parser at once.
        throw ImportError("line " + std::to_string(lineOfOffset(m_text, position > 0 ? position - 1 : 0)) +
                          ": not JSON (" + e.what() + ")");
    }

private:
    // A new member needs a value here, a row in `memberOf`, a case where its type is read, a row
    // in `wrongType` unless it is a text, and a line in `appendTaskJson`.
    enum class Member
    {
        Unknown,
        Key,
        Date,
        Name,
        Desc,
        Client,
        TeamMember,
        Color,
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
        Repeat
    };

    static Member memberOf(std::string_view name)
    {
        static const std::pair<std::string_view, Member> members[] = {
            {"key", Member::Key},
            {"date", Member::Date},
            {"name", Member::Name},
            {"desc", Member::Desc},
            {"client", Member::Client},
            {"teamMember", Member::TeamMember},
            {"color", Member::Color},
            {"due", Member::Due},
            {"status", Member::Status},
            {"priority", Member::Priority},
            {"statusName", Member::StatusName},
            {"priorityName", Member::PriorityName},
            {"repeat", Member::Repeat},
            {"hidden", Member::Hidden},
            {"startHour", Member::StartHour},
            {"startMin", Member::StartMin},
            {"endHour", Member::EndHour},
            {"endMin", Member::EndMin},
        };
        // Names must match exactly, case included: "Name" is unknown.
        for (auto [n, m] : members)
            if (n == name)
                return m;
        return Member::Unknown;
    }

    Member member() const { return m_member; }

    /// A scalar value where it stands: in a task object (`inTask`), in its colour (`inColor`), or
    /// where no value may stand.
    template <typename InTask, typename InColor> bool value(InTask inTask, InColor inColor)
    {
        // At most one of the two callables runs, and none for a value that is being skipped. Each
        // callback passes what its type means in either place.
        if (m_skip > 0)
            return true;
        switch (m_depth) {
        case 0:
            notAnArray();
        case 1:
            notAnObject();
        case 2:
            // The value of an unknown member is dropped here; `key` has already warned about it.
            if (m_member != Member::Unknown)
                inTask();
            return true;
        default:
            if (m_part >= 0)
                inColor();
            return true;
        }
    }

    // Serves both signed and unsigned callbacks. Priority and the hours also set a flag, because
    // `endRecord` must tell a given value from one copied from the blank.
    bool integer(std::int64_t v)
    {
        return value(
            [&] {
                switch (m_member) {
                case Member::Status:
                    m_task.status = v;
                    break;
                case Member::Priority:
                    m_task.priority = v;
                    m_hasPriority = true;
                    break;
                case Member::StartHour:
                    m_task.startHour = v;
                    m_hasStartHour = true;
                    break;
                case Member::StartMin:
                    // Minutes set no flag, so the hour alone decides: "startMin" without
                    // "startHour" gives way to a time of day in "date".
                    m_task.startMin = v;
                    break;
                case Member::EndHour:
                    m_task.endHour = v;
                    m_hasEndHour = true;
                    break;
                case Member::EndMin:
                    m_task.endMin = v;
                    break;
                default:
                    wrongType();
                }
            },
            [&] { component(static_cast<double>(v)); });
    }

    // Takes the string by reference from the parser so that long texts are moved rather than
    // copied.
    void text(std::string& v)
    {
        switch (m_member) {
        case Member::Key:
            m_task.key = std::move(v);
            break;
        case Member::Name:
            m_task.name = std::move(v);
            m_hasName = true;
            break;
        case Member::Desc:
            m_task.desc = std::move(v);
            break;
        case Member::Client:
            m_task.client = std::move(v);
            break;
        case Member::TeamMember:
            m_task.teamMember = std::move(v);
            break;
        case Member::StatusName:
            m_task.statusName = std::move(v);
            m_hasStatusName = true;
            break;
        case Member::PriorityName:
            m_task.priorityName = std::move(v);
            m_hasPriorityName = true;
            break;
        case Member::Repeat:
            m_rule = std::move(v);
            break;
        case Member::Date:
        case Member::Due: {
            bool hasTime = false;
            // Dates are only parsed and held here. Members may come in any order, so they go into
            // the task in `endRecord`, when both are known.
            auto t = parseIsoLocal(v, &hasTime);
            if (!t)
                fail("cannot read the date \"" + v + "\" in \"" + m_name +
                     "\" (write it as YYYY-MM-DD or YYYY-MM-DDTHH:MM:SS)");
            (m_member == Member::Date ? m_date : m_due) = t;
            (m_member == Member::Date ? m_dateHasTime : m_dueHasTime) = hasTime;
            break;
        }
        default:
            // Reached by the members that hold numbers, a boolean or the colour: "status": "1" is
            // refused.
            wrongType();
        }
    }

    void component(double v)
    {
        // Written as a negation so that a NaN would be refused as well.
        if (!(v >= 0.0 && v <= 1.0))
            badColor();
        // The order must match the numbers `key` gives to `m_part`. `value` lets no negative index
        // through.
        double* parts[] = {&m_task.color.red, &m_task.color.green, &m_task.color.blue, &m_task.color.alpha};
        *parts[m_part] = v;
    }

    void startRecord()
    {
        ++m_number;
        // The previous task was moved out, so a full copy of the blank is needed, not only a reset
        // of some fields. The blank's key is cleared so that records without a key do not share
        // it.
        m_task = m_blank;
        m_task.key.clear();
        m_date.reset();
        m_due.reset();
        m_hasName = m_hasStatusName = m_hasPriority = m_hasPriorityName = false;
        m_hasStartHour = m_hasEndHour = m_dateHasTime = m_dueHasTime = false;
        m_member = Member::Unknown;
    }

    void endRecord()
    {
        if (!m_hasName)
            fail("\"name\" is missing");
        // The order of the steps matters: an hour given as a member wins over the time in the
        // date, which wins over the blank's, and `keepEndAfterStart` needs to see the final times
        // and whether each was given.
        settleDates(m_task, m_date, m_due, m_blank);
        // A file from another program may give the times in its dates alone.
        if (!m_hasStartHour && m_dateHasTime)
            timeOfDay(*m_date, m_task.startHour, m_task.startMin);
        if (!m_hasEndHour && m_dueHasTime)
            timeOfDay(*m_due, m_task.endHour, m_task.endMin);
        keepEndAfterStart(m_task, m_hasStartHour || m_dateHasTime, m_hasEndHour || m_dueHasTime);
        // The name follows the number even when the number came from the blank.
        if (!m_hasStatusName)
            m_task.statusName = statusNameFor(m_task.status);
        // With neither member given, the blank's number and name stay together as a pair.
        if (m_hasPriority && !m_hasPriorityName)
            m_task.priorityName = priorityNameFor(m_task.priority);
        m_result.tasks.push_back(std::move(m_task));
        if (!m_rule.empty()) {
            // Rules are matched to tasks by index, so the gap before this one is filled with empty
            // strings: if only the third task repeats, the list is "", "", rule.
            m_result.rules.resize(m_result.tasks.size());
            m_result.rules.back() = std::move(m_rule);
            // A moved-from string has no guaranteed content; without the clear, the next record
            // could inherit a rule.
            m_rule.clear();
        }
        m_member = Member::Unknown;
    }

    [[noreturn]] void fail(const std::string& why) const
    {
        std::string record = "record " + std::to_string(m_number);
        // The key can be named only if it was read before the failing member, as in: record 2 (key
        // abc): "name" is missing.
        if (!m_task.key.empty())
            record += " (key " + m_task.key + ")";
        throw ImportError(record + ": " + why);
    }

    [[noreturn]] void wrongType() const
    {
        static const std::pair<Member, const char*> kinds[] = {
            {Member::Status, "a whole number"},    {Member::Priority, "a whole number"},
            {Member::StartHour, "a whole number"}, {Member::StartMin, "a whole number"},
            {Member::EndHour, "a whole number"},   {Member::EndMin, "a whole number"},
            {Member::Hidden, "true or false"},     {Member::Color, "an object with red, green, blue and alpha"}};
        // Stands for the members not in the table, dates included.
        const char* kind = "a text";
        for (auto [m, k] : kinds)
            if (m == m_member)
                kind = k;
        fail("\"" + m_name + "\" must be " + kind);
    }

    [[noreturn]] void badColor() const { fail("\"color\".\"" + m_name + "\" must be a number from 0 to 1"); }
    [[noreturn]] void notAnArray() const
    {
        throw ImportError(platform::Message{TAMSEL_MESSAGE("tamsel::core", "line 1: not a JSON array of tasks"), {}});
    }
    [[noreturn]] void notAnObject() const
    {
        // `m_number` counts the objects begun, so the element that is not one is the next: in
        // [{"name":"a"}, 5] it is record 2.
        throw ImportError(platform::Message{TAMSEL_MESSAGE("tamsel::core", "record %1: not an object"),
                                            {std::to_string(m_number + 1)}});
    }

    std::string_view m_text;
    const task& m_blank;
    ImportResult m_result;
    std::string m_rule; ///< the record's "repeat", as written
    std::set<std::string, std::less<>> m_unknown;
    int m_depth = 0; ///< 1 in the array, 2 in a task object, 3 in its colour
    int m_skip = 0;  ///< depth inside a value of an unknown member, which is passed over
    int m_part = -1; ///< the colour component a value in the colour goes to
    Member m_member = Member::Unknown;
    std::string m_name; ///< the member (or colour component) being read
    std::size_t m_number = 0;
    task m_task;
    // Empty when the record has no such member, so that `settleDates` can tell this from a given
    // date.
    std::optional<TimePoint> m_date, m_due;
    bool m_hasName = false, m_hasStatusName = false, m_hasPriority = false, m_hasPriorityName = false;
    bool m_hasStartHour = false, m_hasEndHour = false, m_dateHasTime = false, m_dueHasTime = false;
};

} // namespace

// Writes no comma or line feed after the closing brace; the caller separates the objects. The key
// comes early, so an import that fails on a later member can name it.
void appendTaskJson(std::string& out, const task& t, const std::string& rule)
{
    // `valueText` must already be JSON, and `name` is written without escaping. `last` leaves out
    // the comma, which JSON does not allow before a closing brace.
    auto field = [&out](const char* name, const std::string& valueText, bool last = false) {
        out += "    \"";
        out += name;
        out += "\": ";
        out += valueText;
        out += last ? "\n" : ",\n";
    };
    out += "  {\n";
    field("key", jsonText(t.key));
    field("date", jsonText(formatIsoLocal(t.date)));
    field("name", jsonText(t.name));
    field("desc", jsonText(t.desc));
    field("client", jsonText(t.client));
    field("teamMember", jsonText(t.teamMember));
    // The library writes enough digits for the same double to be read back.
    field("color", "{\n      \"red\": " + jsonText(t.color.red) + ",\n      \"green\": " + jsonText(t.color.green) +
                       ",\n      \"blue\": " + jsonText(t.color.blue) +
                       ",\n      \"alpha\": " + jsonText(t.color.alpha) + "\n    }");
    field("due", jsonText(formatIsoLocal(t.due)));
    field("status", std::to_string(t.status));
    field("priority", std::to_string(t.priority));
    field("statusName", jsonText(t.statusName));
    field("priorityName", jsonText(t.priorityName));
    field("hidden", t.hidden ? "true" : "false");
    field("startHour", std::to_string(t.startHour));
    field("startMin", std::to_string(t.startMin));
    field("endHour", std::to_string(t.endHour));
    // This is the last member unless a rule follows, so the comma depends on the rule.
    field("endMin", std::to_string(t.endMin), rule.empty());
    if (!rule.empty())
        field("repeat", jsonText(rule), true);
    out += "  }";
}

std::string tasksToJson(const std::vector<task>& tasks, const std::map<std::string, std::string>& rules)
{
    // The closing bracket is written after the last task, so an empty list would never get one
    // from the loop.
    if (tasks.empty())
        return "[]\n";
    std::string out = "[\n";
    // An estimate that saves regrowing the string; longer tasks still fit, as it grows when
    // needed.
    out.reserve(tasks.size() * 480);
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        auto rule = rules.find(tasks[i].key);
        // A task without a rule passes an empty string, which leaves "repeat" out.
        appendTaskJson(out, tasks[i], rule == rules.end() ? std::string() : rule->second);
        out += i + 1 < tasks.size() ? ",\n" : "\n]\n";
    }
    return out;
}

ImportResult jsonToTasks(std::string_view text, const task& blank)
{
    TaskArrayReader reader(text, blank);
    try {
        // The returned bool can be ignored, as the reader's callbacks either return true or throw.
        // Anything but white space after the array is a syntax error too.
        json::sax_parse(text.begin(), text.end(), &reader);
    } catch (const json::parse_error& e) {
        // An ImportError thrown by the reader is no json::parse_error and passes this handler
        // unchanged.
        throw ImportError("line " + std::to_string(lineOfOffset(text, e.byte > 0 ? e.byte - 1 : 0)) + ": not JSON (" +
                          e.what() + ")");
    }
    return reader.take();
}

} // namespace tamsel::interchange
