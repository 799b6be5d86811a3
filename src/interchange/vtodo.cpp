#include "interchange/vtodo.h"

#include "interchange/task_fields.h"
#include "platform/services.h"
#include "platform/text.h"

#include <libical/ical.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>

namespace tamsel::interchange {
namespace {

// The X-TAMSEL-* properties (see the header).
constexpr const char* kDate = "X-TAMSEL-DATE";
constexpr const char* kDue = "X-TAMSEL-DUE";
constexpr const char* kStartHour = "X-TAMSEL-START-HOUR";
constexpr const char* kStartMin = "X-TAMSEL-START-MIN";
constexpr const char* kEndHour = "X-TAMSEL-END-HOUR";
constexpr const char* kEndMin = "X-TAMSEL-END-MIN";
constexpr const char* kStatus = "X-TAMSEL-STATUS";
constexpr const char* kStatusName = "X-TAMSEL-STATUS-NAME";
constexpr const char* kPriority = "X-TAMSEL-PRIORITY";
constexpr const char* kPriorityName = "X-TAMSEL-PRIORITY-NAME";
constexpr const char* kColor = "X-TAMSEL-COLOR";
constexpr const char* kHidden = "X-TAMSEL-HIDDEN";
constexpr const char* kClient = "X-TAMSEL-CLIENT";
constexpr const char* kTeamMember = "X-TAMSEL-TEAM-MEMBER";
constexpr const char* kName = "X-TAMSEL-NAME";
constexpr const char* kDesc = "X-TAMSEL-DESC";

// libical drops carriage returns and the blanks at either end of a value, and refuses a property
// with an empty value. X-TAMSEL texts are therefore written with two backslashes for a backslash, "\r" for
// a carriage return, "\s" and "\t" for a space and a tab at either end, "\c" for a comma
// (libical leaves commas bare in X- values, escaping only backslashes, and servers read a bare
// comma as the end of one value of a list, dropping the rest; the colour's four numbers are
// written with spaces between them for the same reason), and an empty one is left
// out: in a VTODO this program wrote (it has X-TAMSEL-DATE) a missing text is empty. A name or
// description that iCalendar would not keep as it is also goes, exact, into X-TAMSEL-NAME or
// X-TAMSEL-DESC beside the standard property, which other clients show.

} // namespace

std::string encodeText(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    const std::size_t last = text.find_last_not_of(" \t");
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool atEnd = first == std::string_view::npos || i < first || i > last;
        if (c == '\\')
            out += "\\\\";
        else if (c == '\r')
            out += "\\r";
        else if (c == ',')
            out += "\\c";
        else if (atEnd && c == ' ')
            out += "\\s";
        else if (atEnd && c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out;
}

namespace {

std::optional<std::string> decodeText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (i + 1 == text.size())
            return std::nullopt;
        switch (text[++i]) {
        case '\\':
            out += '\\';
            break;
        case 'r':
            out += '\r';
            break;
        case 'c':
            out += ',';
            break;
        case 's':
            out += ' ';
            break;
        case 't':
            out += '\t';
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

} // namespace

bool keptAsIs(std::string_view text)
{
    return text.find('\r') == std::string_view::npos && text.find_first_of(" \t") != 0 &&
           (text.empty() || (text.back() != ' ' && text.back() != '\t'));
}

namespace {

std::string normalised(std::string text)
{
    std::erase(text, '\r');
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

struct ComponentDeleter
{
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentDeleter>;

std::string takeString(char* text)
{
    std::string s = text ? text : "";
    icalmemory_free_buffer(text);
    return s;
}

} // namespace

int icalPriority(std::int64_t priority)
{
    return priority >= 2 ? 1 : priority == 1 ? 5 : 9;
}

std::time_t instantOf(TimePoint day, std::int64_t hour, std::int64_t minute)
{
    const platform::Calendar& cal = platform::calendar();
    const TimePoint midnight = cal.startOfDay(day);
    return static_cast<std::time_t>(
        std::llround(midnight + static_cast<double>(hour) * 3600.0 + static_cast<double>(minute) * 60.0));
}

namespace {

void addX(icalcomponent* c, const char* name, const std::string& value)
{
    if (value.empty())
        return;
    icalproperty* p = icalproperty_new_x(value.c_str());
    icalproperty_set_x_name(p, name);
    icalcomponent_add_property(c, p);
}

icaltimetype utcTime(std::time_t t)
{
    return icaltime_from_timet_with_zone(t, 0, icaltimezone_get_utc_timezone());
}

/// A date or date-time value as the text gave it, for messages.
std::string valueText(icalproperty* p)
{
    const icaltimetype tt = icalvalue_get_datetime(icalproperty_get_value(p));
    char buffer[96];
    if (icaltime_is_date(tt))
        std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", tt.year, tt.month, tt.day);
    else
        std::snprintf(buffer, sizeof buffer, "%04d%02d%02dT%02d%02d%02d%s", tt.year, tt.month, tt.day, tt.hour,
                      tt.minute, tt.second, icaltime_is_utc(tt) ? "Z" : "");
    return buffer;
}

/// A point of a VTODO as the user's calendar sees it.
struct LocalPoint
{
    TimePoint midnight = 0;
    std::optional<std::time_t> instant; ///< when the value is a time of day in a known zone (or UTC)
    bool hasTime = false;
    std::int64_t hour = 0;
    std::int64_t minute = 0;
};

/// The time zone a TZID names: a VTIMEZONE of the calendar holding the VTODO, else the zone of
/// that name in the system's time zone database.
icaltimezone* zoneNamed(icalcomponent* vtodo, const char* tzid)
{
    if (!tzid)
        return nullptr;
    if (icalcomponent* calendar = icalcomponent_get_parent(vtodo))
        if (icaltimezone* own = icalcomponent_get_timezone(calendar, tzid))
            return own;
    return icaltimezone_get_builtin_timezone(tzid);
}

std::optional<LocalPoint> readPoint(icalproperty* p, icalcomponent* vtodo)
{
    if (!p)
        return std::nullopt;
    icaltimetype tt = icalvalue_get_datetime(icalproperty_get_value(p));
    if (icaltime_is_null_time(tt) || !icaltime_is_valid_time(tt))
        return std::nullopt;
    const platform::Calendar& cal = platform::calendar();
    LocalPoint point;
    if (!isRealDate(tt.year, tt.month, tt.day) || (!icaltime_is_date(tt) && !isRealTime(tt.hour, tt.minute, tt.second)))
        return std::nullopt;
    if (icaltime_is_date(tt)) {
        point.midnight = cal.make(tt.year, tt.month, tt.day);
        if (!isStorableInstant(point.midnight))
            return std::nullopt;
        return point;
    }
    const icaltimezone* zone = tt.zone;
    if (!icaltime_is_utc(tt) && !zone) {
        if (icalparameter* tzid = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER))
            zone = zoneNamed(vtodo, icalparameter_get_tzid(tzid));
    }
    point.hasTime = true;
    if (icaltime_is_utc(tt) || zone) {
        const std::time_t t =
            icaltime_as_timet_with_zone(tt, icaltime_is_utc(tt) ? icaltimezone_get_utc_timezone() : zone);
        const platform::DateParts parts = cal.parts(static_cast<TimePoint>(t));
        if (!isStorableInstant(static_cast<TimePoint>(t)))
            return std::nullopt;
        point.instant = t;
        point.midnight = cal.make(parts.year, parts.month, parts.day);
        point.hour = parts.hour;
        point.minute = parts.minute;
    } else { // floating: the wall-clock time wherever the user is
        point.midnight = cal.make(tt.year, tt.month, tt.day);
        if (!isStorableInstant(point.midnight))
            return std::nullopt;
        point.hour = tt.hour;
        point.minute = tt.minute;
    }
    return point;
}

class Reader
{
public:
    Reader(icalcomponent* c, std::string record) : m_c(c), m_record(std::move(record)) {}

    [[noreturn]] void fail(const std::string& why) const { throw ImportError(m_record + ": " + why); }

    std::optional<std::string> x(const char* name) const
    {
        for (icalproperty* p = icalcomponent_get_first_property(m_c, ICAL_X_PROPERTY); p;
             p = icalcomponent_get_next_property(m_c, ICAL_X_PROPERTY)) {
            const char* n = icalproperty_get_x_name(p);
            if (n && std::string_view(n) == name) {
                const char* v = icalproperty_get_x(p);
                return std::string(v ? v : "");
            }
        }
        return std::nullopt;
    }

    /// An X-TAMSEL text (see encodeText); "" when missing from a VTODO this program wrote.
    std::optional<std::string> xText(const char* name) const
    {
        auto raw = x(name);
        if (!raw)
            return x(kDate) ? std::optional<std::string>("") : std::nullopt;
        auto text = decodeText(*raw);
        if (!text)
            fail(std::string(name) + " holds a backslash that is not followed by a backslash or r");
        return text;
    }

    /// SUMMARY or DESCRIPTION, or its exact form beside it while that still says the same.
    std::string standardText(icalproperty_kind kind, const char* exactName) const
    {
        std::string standard = text(kind).value_or("");
        if (auto raw = x(exactName)) {
            auto exact = decodeText(*raw);
            if (exact && normalised(*exact) == normalised(standard))
                return *exact;
        }
        return standard;
    }

    std::optional<std::int64_t> xInteger(const char* name) const
    {
        auto text = x(name);
        if (!text)
            return std::nullopt;
        auto v = parseInteger(*text);
        if (!v)
            fail(std::string(name) + " is not a whole number: \"" + *text + "\"");
        return v;
    }

    std::optional<double> xDecimal(const char* name) const
    {
        auto text = x(name);
        if (!text)
            return std::nullopt;
        auto v = parseDecimal(*text);
        if (!v)
            fail(std::string(name) + " is not a number: \"" + *text + "\"");
        return v;
    }

    std::optional<std::string> text(icalproperty_kind kind) const
    {
        icalproperty* p = icalcomponent_get_first_property(m_c, kind);
        if (!p)
            return std::nullopt;
        const char* v = icalvalue_get_text(icalproperty_get_value(p));
        return std::string(v ? v : "");
    }

    icalproperty* property(icalproperty_kind kind) const { return icalcomponent_get_first_property(m_c, kind); }
    icalcomponent* component() const { return m_c; }

    /// A property libical could not read leaves an X-LIC-ERROR in its place.
    void checkParseErrors() const
    {
        icalproperty* p = icalcomponent_get_first_property(m_c, ICAL_XLICERROR_PROPERTY);
        if (p)
            fail(icalproperty_get_xlicerror(p) ? icalproperty_get_xlicerror(p) : "a property cannot be read");
    }

private:
    icalcomponent* m_c;
    std::string m_record;
};

/// The day and time of day of DTSTART or DUE: the exact X-TAMSEL values while the standard
/// property still holds what they give, else the standard property's.
struct DayAndTime
{
    std::optional<TimePoint> day;
    std::optional<std::int64_t> hour;
    std::optional<std::int64_t> minute;
};

DayAndTime readDayAndTime(const Reader& r, icalproperty_kind kind, const char* xDay, const char* xHour,
                          const char* xMin)
{
    icalproperty* p = r.property(kind);
    const std::optional<LocalPoint> point = readPoint(p, r.component());
    if (p && !point)
        r.fail(std::string(icalproperty_kind_to_string(kind)) + " \"" + valueText(p) +
               "\" is not a day and time of the years 1 to 9999");
    const auto day = r.xDecimal(xDay);
    const auto hour = r.xInteger(xHour);
    const auto minute = r.xInteger(xMin);
    if (point && day && hour && minute && point->instant && *point->instant == instantOf(*day, *hour, *minute))
        return {day, hour, minute};
    if (!point)
        return {};
    DayAndTime result{point->midnight, std::nullopt, std::nullopt};
    if (point->hasTime) {
        result.hour = point->hour;
        result.minute = point->minute;
    }
    return result;
}

bool isOpenStatus(icalproperty_status s)
{
    return s != ICAL_STATUS_COMPLETED && s != ICAL_STATUS_CANCELLED;
}

} // namespace

icalcomponent_impl* taskToComponent(const task& t)
{
    icalcomponent* c = icalcomponent_new_vtodo();
    if (!t.key.empty())
        icalcomponent_add_property(c, icalproperty_new_uid(t.key.c_str()));
    icalcomponent_add_property(c, icalproperty_new_dtstamp(utcTime(static_cast<std::time_t>(platform::now()))));
    if (!t.name.empty())
        icalcomponent_add_property(c, icalproperty_new_summary(t.name.c_str()));
    if (!t.desc.empty())
        icalcomponent_add_property(c, icalproperty_new_description(t.desc.c_str()));
    if (!keptAsIs(t.name))
        addX(c, kName, encodeText(t.name));
    if (!keptAsIs(t.desc))
        addX(c, kDesc, encodeText(t.desc));
    icalcomponent_add_property(c, icalproperty_new_dtstart(utcTime(instantOf(t.date, t.startHour, t.startMin))));
    icalcomponent_add_property(c, icalproperty_new_due(utcTime(instantOf(t.due, t.endHour, t.endMin))));
    icalcomponent_add_property(
        c, icalproperty_new_status(t.status == 0 ? ICAL_STATUS_NEEDSACTION : ICAL_STATUS_COMPLETED));
    icalcomponent_add_property(c, icalproperty_new_priority(icalPriority(t.priority)));

    addX(c, kDate, shortestDecimal(t.date));
    addX(c, kDue, shortestDecimal(t.due));
    addX(c, kStartHour, std::to_string(t.startHour));
    addX(c, kStartMin, std::to_string(t.startMin));
    addX(c, kEndHour, std::to_string(t.endHour));
    addX(c, kEndMin, std::to_string(t.endMin));
    addX(c, kStatus, std::to_string(t.status));
    addX(c, kStatusName, encodeText(t.statusName));
    addX(c, kPriority, std::to_string(t.priority));
    addX(c, kPriorityName, encodeText(t.priorityName));
    std::string color = formatColor(t.color);
    std::replace(color.begin(), color.end(), ',', ' ');
    addX(c, kColor, color);
    addX(c, kHidden, t.hidden ? "TRUE" : "FALSE");
    addX(c, kClient, encodeText(t.client));
    addX(c, kTeamMember, encodeText(t.teamMember));
    return c;
}

task componentToTask(icalcomponent_impl* vtodo, const task& blank, const std::string& record, TimesGiven* given)
{
    if (!vtodo || icalcomponent_isa(vtodo) != ICAL_VTODO_COMPONENT)
        throw ImportError(record + ": not a VTODO");
    const Reader r(vtodo, record);
    r.checkParseErrors();

    task t = blank;
    t.key = r.text(ICAL_UID_PROPERTY).value_or("");
    // iCalendar cannot carry a line break or another control character in a UID unaltered, so a
    // task keyed so could never be written back and found again under its key.
    for (const char ch : t.key)
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f)
            throw ImportError(record + ": the UID holds a control character");
    t.name = r.standardText(ICAL_SUMMARY_PROPERTY, kName);
    t.desc = r.standardText(ICAL_DESCRIPTION_PROPERTY, kDesc);

    const DayAndTime start = readDayAndTime(r, ICAL_DTSTART_PROPERTY, kDate, kStartHour, kStartMin);
    const DayAndTime end = readDayAndTime(r, ICAL_DUE_PROPERTY, kDue, kEndHour, kEndMin);
    settleDates(t, start.day, end.day, blank);
    t.startHour = start.hour.value_or(blank.startHour);
    t.startMin = start.minute.value_or(blank.startMin);
    t.endHour = end.hour.value_or(blank.endHour);
    t.endMin = end.minute.value_or(blank.endMin);
    keepEndAfterStart(t, start.hour.has_value(), end.hour.has_value());
    if (given)
        *given = {start.hour.has_value(), end.hour.has_value()};

    const icalproperty* statusProperty = r.property(ICAL_STATUS_PROPERTY);
    const bool open = !statusProperty || isOpenStatus(icalproperty_get_status(statusProperty));
    const auto xStatus = r.xInteger(kStatus);
    if (xStatus && (*xStatus == 0) == open) {
        t.status = *xStatus;
        t.statusName = r.xText(kStatusName).value_or(statusNameFor(*xStatus));
    } else {
        t.status = open ? 0 : 1;
        t.statusName = statusNameFor(t.status);
    }

    const icalproperty* priorityProperty = r.property(ICAL_PRIORITY_PROPERTY);
    const int level = priorityProperty ? icalproperty_get_priority(priorityProperty) : 0;
    const auto xPriority = r.xInteger(kPriority);
    if (xPriority && level == icalPriority(*xPriority)) {
        t.priority = *xPriority;
        t.priorityName = r.xText(kPriorityName).value_or(priorityNameFor(*xPriority));
    } else if (level >= 1 && level <= 9) {
        t.priority = level <= 4 ? 2 : level == 5 ? 1 : 0;
        t.priorityName = priorityNameFor(t.priority);
    } // 0 or none: undefined, the blank task's priority

    if (auto raw = r.x(kColor)) {
        // Written with spaces between the numbers; files from before that held commas.
        std::string text = *raw;
        std::replace(text.begin(), text.end(), ' ', ',');
        auto color = parseColor(text);
        if (!color)
            r.fail(std::string(kColor) + " needs four numbers from 0 to 1, not \"" + *raw + "\"");
        t.color = *color;
    }
    if (auto text = r.x(kHidden)) {
        const std::string flag = platform::lowerCase(*text);
        if (flag != "true" && flag != "false")
            r.fail(std::string(kHidden) + " is TRUE or FALSE, not \"" + *text + "\"");
        t.hidden = flag == "true";
    }
    if (auto v = r.xText(kClient))
        t.client = *v;
    if (auto v = r.xText(kTeamMember))
        t.teamMember = *v;
    return t;
}

std::string taskToVtodo(const task& t)
{
    ComponentPtr c(taskToComponent(t));
    return takeString(icalcomponent_as_ical_string_r(c.get()));
}

namespace {

ComponentPtr parse(std::string_view text)
{
    const std::string copy(text); // libical reads a NUL-terminated text
    return ComponentPtr(icalparser_parse_string(copy.c_str()));
}

/// Calls `each` for every VTODO under the root, in order.
template <typename F> void forEachVtodo(icalcomponent* root, F&& each)
{
    if (icalcomponent_isa(root) == ICAL_VTODO_COMPONENT) {
        each(root);
        return;
    }
    for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(root, ICAL_ANY_COMPONENT)) {
        const icalcomponent_kind kind = icalcomponent_isa(c);
        if (kind == ICAL_VTODO_COMPONENT)
            each(c);
        else if (kind == ICAL_VCALENDAR_COMPONENT)
            forEachVtodo(c, each);
    }
}

bool isOwnProperty(std::string_view name)
{
    return name == "UID" || name == "SUMMARY" || name == "DESCRIPTION" || name == "DTSTART" || name == "DUE" ||
           name == "STATUS" || name == "PRIORITY" || name.starts_with("X-TAMSEL-");
}

std::string percentDecoded(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '%' && i + 2 < value.size() && value[i + 1] == '2' &&
            (value[i + 2] == '5' || value[i + 2] == 'C' || value[i + 2] == 'c')) {
            out += value[i + 2] == '5' ? '%' : ',';
            i += 2;
        } else {
            out += value[i];
        }
    }
    return out;
}

} // namespace

task linesToTask(const IcalText& doc, const Component& vtodo, icalcomponent_impl* calendar, const task& blank,
                 const std::string& record, std::vector<std::string>& skipped, bool percentEncoded, TimesGiven* given)
{
    // libical turns every property it does not know into an X-LIC-ERROR, and a value it cannot read
    // of one it does know too; only the properties a task is read from are handed to it.
    std::string own = "BEGIN:VTODO\r\n";
    own.reserve(doc.lines[vtodo.endLine].end - doc.lines[vtodo.beginLine].begin + 16);
    for (const std::size_t i : vtodo.properties) {
        const ContentLine& line = doc.lines[i];
        if (line.name.empty())
            skipped.push_back("line " + std::to_string(line.number) + ": not an iCalendar property, passed over (" +
                              record + ")");
        else if (isOwnProperty(line.name))
            own.append(line.unfolded).append("\r\n");
    }
    own += "END:VTODO\r\n";
    ComponentPtr c = parse(own);
    if (!c || icalcomponent_isa(c.get()) != ICAL_VTODO_COMPONENT)
        throw ImportError(record + ": cannot be read");
    if (percentEncoded)
        for (icalproperty* p = icalcomponent_get_first_property(c.get(), ICAL_X_PROPERTY); p;
             p = icalcomponent_get_next_property(c.get(), ICAL_X_PROPERTY)) {
            const char* name = icalproperty_get_x_name(p);
            const char* value = icalproperty_get_x(p);
            if (name && value && std::string_view(name).starts_with("X-TAMSEL-"))
                icalproperty_set_x(p, percentDecoded(value).c_str());
        }
    if (!calendar)
        return componentToTask(c.get(), blank, record, given);
    icalcomponent_add_component(calendar, c.get());
    try {
        task t = componentToTask(c.get(), blank, record, given);
        icalcomponent_remove_component(calendar, c.get());
        return t;
    } catch (...) {
        icalcomponent_remove_component(calendar, c.get());
        throw;
    }
}

task vtodoToTask(std::string_view text, const task& blank)
{
    ComponentPtr root = parse(text);
    if (!root)
        throw ImportError("not an iCalendar VTODO");
    icalcomponent* found = nullptr;
    forEachVtodo(root.get(), [&found](icalcomponent* c) {
        if (!found)
            found = c;
    });
    if (!found)
        throw ImportError("no VTODO in the text");
    return componentToTask(found, blank);
}

std::string tasksToVcalendar(const std::vector<task>& tasks, const std::map<std::string, std::string>& rules)
{
    std::string out = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Tamsel//Tamsel//EN\r\n";
    for (const task& t : tasks) {
        std::string vtodo = taskToVtodo(t);
        // A rule is kept as libical writes it: one line of printable ASCII.
        if (auto rule = rules.find(t.key); rule != rules.end() && !rule->second.empty())
            vtodo.insert(vtodo.rfind("END:VTODO"), foldLine("RRULE:" + rule->second, "\r\n"));
        out += vtodo;
    }
    out += "END:VCALENDAR\r\n";
    return out;
}

namespace {

/// A component's text within the whole, and the line it begins on.
struct Block
{
    std::size_t line = 0;
    std::string_view text;
};

/// A content line is "BEGIN:NAME" (or END), the name in any case; folded lines start with a blank
/// and never are.
bool isMark(std::string_view line, std::string_view mark)
{
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    if (line.size() < mark.size())
        return false;
    for (std::size_t i = 0; i < mark.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(line[i])) != mark[i])
            return false;
    return mark.back() == ':' || line.size() == mark.size();
}

/// Finds the VTODO and VTIMEZONE components of an iCalendar text by their BEGIN and END lines, so
/// that each task is parsed on its own: libical holds a parsed calendar in about fifteen times the
/// memory of its text.
void splitComponents(std::string_view text, std::vector<Block>& todos, std::vector<Block>& zones)
{
    std::size_t number = 0, depth = 0, begin = 0, beginLine = 0;
    std::vector<Block>* into = nullptr;
    for (std::size_t pos = 0; pos < text.size();) {
        ++number;
        std::size_t end = text.find('\n', pos);
        end = end == std::string_view::npos ? text.size() : end + 1;
        std::string_view line = text.substr(pos, end - pos);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.remove_suffix(1);
        if (!into) {
            const bool todo = isMark(line, "BEGIN:VTODO"), zone = isMark(line, "BEGIN:VTIMEZONE");
            if (todo || zone) {
                into = todo ? &todos : &zones;
                depth = 1;
                begin = pos;
                beginLine = number;
            }
        } else if (isMark(line, "BEGIN:")) {
            ++depth;
        } else if (isMark(line, "END:") && --depth == 0) {
            into->push_back({beginLine, text.substr(begin, end - begin)});
            into = nullptr;
        }
        pos = end;
    }
    if (into)
        throw ImportError("line " + std::to_string(beginLine) + ": the " +
                          (into == &todos ? std::string("VTODO") : std::string("VTIMEZONE")) +
                          " that begins here does not end; the file may be cut short");
}

} // namespace

ImportResult vcalendarToTasks(std::string_view text, const task& blank)
{
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos ||
        !(isMark(text.substr(start, 16), "BEGIN:VCALENDAR") || isMark(text.substr(start, 12), "BEGIN:VTODO")))
        throw ImportError("line 1: not an iCalendar file (it does not begin with BEGIN:VCALENDAR)");
    std::vector<Block> todos, zones;
    splitComponents(text, todos, zones);

    // The calendar's own time zones, for the TZIDs of its tasks; each VTODO joins it while it is read.
    std::string zoneText = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
    for (const Block& z : zones)
        zoneText += z.text;
    zoneText += "END:VCALENDAR\r\n";
    ComponentPtr calendar = parse(zoneText);
    if (!calendar)
        calendar.reset(icalcomponent_new_vcalendar());

    ImportResult result;
    result.tasks.reserve(todos.size());
    for (std::size_t n = 0; n < todos.size(); ++n) {
        const Block& b = todos[n];
        std::string record = "line " + std::to_string(b.line) + ", VTODO " + std::to_string(n + 1);
        const IcalText doc = splitIcalText(b.text, b.line);
        if (doc.components.empty() || doc.components[0].name != "VTODO")
            throw ImportError(record + ": cannot be read");
        const Component& vtodo = doc.components[0];
        if (const auto uid = doc.find(vtodo, "UID"); uid && !doc.lines[*uid].value().empty())
            record += " (UID " + std::string(doc.lines[*uid].value()) + ")";
        if (doc.find(vtodo, "RECURRENCE-ID")) {
            result.warnings.push_back(record + " changes one occurrence of a recurring task and is passed over");
            continue;
        }
        TimesGiven given;
        result.tasks.push_back(linesToTask(doc, vtodo, calendar.get(), blank, record, result.skipped, false, &given));
        result.times.push_back(given);
        if (const auto rrule = doc.find(vtodo, "RRULE")) {
            result.rules.resize(result.tasks.size());
            result.rules.back() = std::string(doc.lines[*rrule].value());
        }
    }
    if (todos.empty())
        result.warnings.push_back("the calendar holds no tasks (VTODO)");
    return result;
}

} // namespace tamsel::interchange
