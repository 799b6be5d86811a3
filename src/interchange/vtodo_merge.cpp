// SPDX-License-Identifier: GPL-3.0-or-later
#include "interchange/vtodo_merge.h"

#include "interchange/ical_text.h"
#include "interchange/task_fields.h"
#include "interchange/vtodo.h"
#include "platform/services.h"
#include "platform/text.h"

#include <libical/ical.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

namespace tamsel::interchange {
namespace {

bool sameDay(TimePoint a, TimePoint b)
{
    const platform::Calendar& cal = platform::calendar();
    return cal.startOfDay(a) == cal.startOfDay(b);
}

// Start and due compare by the day and the time of day a user sees: the instant within the day
// that `date` and `due` hold beside them is not shown anywhere, and a text another client wrote
// gives back only the day.
bool same(TaskField f, const task& a, const task& b)
{
    switch (f) {
    case TaskField::Name:
        return a.name == b.name;
    case TaskField::Desc:
        return a.desc == b.desc;
    case TaskField::Start:
        return sameDay(a.date, b.date) && a.startHour == b.startHour && a.startMin == b.startMin;
    case TaskField::Due:
        return sameDay(a.due, b.due) && a.endHour == b.endHour && a.endMin == b.endMin;
    case TaskField::Status:
        return a.status == b.status && a.statusName == b.statusName;
    case TaskField::Priority:
        return a.priority == b.priority && a.priorityName == b.priorityName;
    case TaskField::Color:
        return a.color == b.color;
    case TaskField::Hidden:
        return a.hidden == b.hidden;
    case TaskField::Client:
        return a.client == b.client;
    case TaskField::TeamMember:
        return a.teamMember == b.teamMember;
    }
    return true;
}

void copyField(TaskField f, const task& from, task& to)
{
    switch (f) {
    case TaskField::Name:
        to.name = from.name;
        break;
    case TaskField::Desc:
        to.desc = from.desc;
        break;
    case TaskField::Start:
        to.date = from.date;
        to.startHour = from.startHour;
        to.startMin = from.startMin;
        break;
    case TaskField::Due:
        to.due = from.due;
        to.endHour = from.endHour;
        to.endMin = from.endMin;
        break;
    case TaskField::Status:
        to.status = from.status;
        to.statusName = from.statusName;
        break;
    case TaskField::Priority:
        to.priority = from.priority;
        to.priorityName = from.priorityName;
        break;
    case TaskField::Color:
        to.color = from.color;
        break;
    case TaskField::Hidden:
        to.hidden = from.hidden;
        break;
    case TaskField::Client:
        to.client = from.client;
        break;
    case TaskField::TeamMember:
        to.teamMember = from.teamMember;
        break;
    }
}

struct ComponentFree
{
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentFree>;

/// A VCALENDAR holding the text's own VTIMEZONEs, for the TZIDs of its task. libical works out a
/// zone's changes from its rules the first time a time is converted in it, which costs close to a
/// millisecond for a zone with rules from 1970, so that a sync reading a thousand resources of one
/// client spent most of its time there: the calendars of the last few distinct sets of zones are
/// kept, one set per thread, as libical's zones are not to be shared between threads.
icalcomponent* zonesOf(const IcalText& doc)
{
    std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
    for (const Component& c : doc.components)
        if (c.name == "VTIMEZONE")
            text +=
                doc.text.substr(doc.lines[c.beginLine].begin, doc.lines[c.endLine].end - doc.lines[c.beginLine].begin);
    text += "END:VCALENDAR\r\n";
    thread_local std::unordered_map<std::string, ComponentPtr> kept;
    if (const auto found = kept.find(text); found != kept.end())
        return found->second.get();
    if (kept.size() >= 16)
        kept.clear();
    ComponentPtr calendar(icalparser_parse_string(text.c_str()));
    if (!calendar)
        calendar.reset(icalcomponent_new_vcalendar());
    return kept.emplace(std::move(text), std::move(calendar)).first->second.get();
}

/// The VTODO a stored resource is about: the one without RECURRENCE-ID (the others override single
/// occurrences of a recurring task), else the first.
const Component& masterOf(const IcalText& doc)
{
    const Component* first = nullptr;
    for (const Component& c : doc.components) {
        if (c.name != "VTODO")
            continue;
        if (!doc.find(c, "RECURRENCE-ID"))
            return c;
        if (!first)
            first = &c;
    }
    if (!first)
        throw ImportError("no VTODO in the calendar data");
    return *first;
}

std::string recordOf(const IcalText& doc, const Component& vtodo)
{
    std::string record = "line " + std::to_string(doc.lines[vtodo.beginLine].number) + ", VTODO";
    if (const auto uid = doc.find(vtodo, "UID"); uid && !doc.lines[*uid].value().empty())
        record += " (UID " + std::string(doc.lines[*uid].value()) + ")";
    return record;
}

std::string utcText(std::time_t t)
{
    std::tm parts{};
    gmtime_r(&t, &parts);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02dT%02d%02d%02dZ", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return buffer;
}

std::string dateText(TimePoint day)
{
    const platform::DateParts p = platform::calendar().parts(day);
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", p.year, p.month, p.day);
    return buffer;
}

std::string localText(int year, int month, int day, int hour, int minute, int second)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02dT%02d%02d%02d", year, month, day, hour, minute, second);
    return buffer;
}

/// The parameters text without the parameter of that name (upper case).
std::string withoutParameter(std::string_view params, std::string_view upperName)
{
    std::string out;
    while (!params.empty()) {
        std::size_t end = 1;
        bool quoted = false;
        while (end < params.size() && (quoted || params[end] != ';')) {
            if (params[end] == '"')
                quoted = !quoted;
            ++end;
        }
        const std::string_view one = params.substr(0, end); // with its ";"
        params.remove_prefix(end);
        const std::size_t eq = one.find('=');
        std::string name(one.substr(1, eq == std::string_view::npos ? std::string_view::npos : eq - 1));
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
        if (name != upperName)
            out += one;
    }
    return out;
}

std::string percentEncoded(std::string_view value)
{
    std::string out;
    for (const char c : value) {
        if (c == '%')
            out += "%25";
        else if (c == ',')
            out += "%2C";
        else
            out += c;
    }
    return out;
}

/// Changes the direct properties of one VTODO and gives back the whole text with every other byte
/// as it was.
class Editor
{
public:
    Editor(const IcalText& doc, const Component& vtodo) : m_doc(doc), m_vtodo(vtodo)
    {
        m_insertAt = vtodo.endLine;
        for (const std::size_t child : vtodo.children)
            m_insertAt = std::min(m_insertAt, doc.components[child].beginLine);
    }

    const ContentLine* line(std::string_view name) const
    {
        const auto i = m_doc.find(m_vtodo, name);
        return i ? &m_doc.lines[*i] : nullptr;
    }

    /// The first property of that name becomes the unfolded line, or the line is added.
    void set(std::string_view name, const std::string& unfolded)
    {
        if (const auto i = m_doc.find(m_vtodo, name)) {
            if (m_doc.lines[*i].unfolded != unfolded)
                m_replace[*i] = unfolded;
            return;
        }
        m_added.push_back(unfolded);
    }

    /// The value of the first property of that name, its parameters kept; or the property added.
    void setValue(std::string_view name, const std::string& value)
    {
        if (const ContentLine* l = line(name))
            set(name, std::string(l->unfolded.substr(0, l->valueAt)) + value);
        else
            set(name, std::string(name) + ":" + value);
    }

    /// An X-TAMSEL text, percent-encoded as the CalDAV backend writes its own values; an empty one
    /// is left out.
    void setOwn(std::string_view name, const std::string& value)
    {
        if (value.empty())
            remove(name);
        else
            setValue(name, escapeXValue(percentEncoded(value)));
    }

    void remove(std::string_view name)
    {
        for (const std::size_t i : m_vtodo.properties)
            if (m_doc.lines[i].name == name)
                m_replace[i] = std::nullopt;
        std::erase_if(m_added, [&](const std::string& l) {
            return l.size() > name.size() && l.compare(0, name.size(), name) == 0 &&
                   (l[name.size()] == ':' || l[name.size()] == ';');
        });
    }

    bool changed() const { return !m_replace.empty() || !m_added.empty(); }

    /// Whether the text will hold a property of that name.
    bool has(std::string_view name) const
    {
        for (const std::size_t i : m_vtodo.properties)
            if (m_doc.lines[i].name == name) {
                const auto r = m_replace.find(i);
                if (r == m_replace.end() || r->second)
                    return true;
            }
        return std::any_of(m_added.begin(), m_added.end(), [&](const std::string& l) {
            return l.size() > name.size() && l.compare(0, name.size(), name) == 0 &&
                   (l[name.size()] == ':' || l[name.size()] == ';');
        });
    }

    std::string text() const
    {
        const std::string_view text = m_doc.text;
        std::string out;
        out.reserve(text.size() + 256);
        std::size_t copied = 0; // bytes of the text copied so far
        bool inserted = false;
        auto copyTo = [&](std::size_t offset) {
            out.append(text.substr(copied, offset - copied));
            copied = offset;
        };
        auto insertAdded = [&] {
            copyTo(m_doc.lines[m_insertAt].begin);
            for (const std::string& l : m_added)
                out += foldLine(l, m_doc.lineEnd);
            inserted = true;
        };
        for (const auto& [index, replacement] : m_replace) {
            if (index > m_insertAt && !inserted)
                insertAdded();
            const ContentLine& l = m_doc.lines[index];
            copyTo(l.begin);
            if (replacement)
                out += foldLine(*replacement, m_doc.lineEnd);
            copied = l.end;
        }
        if (!inserted)
            insertAdded();
        copyTo(text.size());
        return out;
    }

private:
    const IcalText& m_doc;
    const Component& m_vtodo;
    std::size_t m_insertAt = 0;
    std::map<std::size_t, std::optional<std::string>> m_replace; ///< by line; nothing deletes the line
    std::vector<std::string> m_added;
};

/// DTSTART or DUE for the day and time of day, in the form the stored property has: a DATE stays a
/// DATE while the time of day did not change, a TZID stays (the time written in that zone), a
/// floating time stays floating; a new property is written in UTC.
void writePoint(Editor& e, const std::string& name, TimePoint day, std::int64_t hour, std::int64_t minute,
                bool hoursChanged, icalcomponent* zones)
{
    const std::time_t instant = instantOf(day, hour, minute);
    const ContentLine* line = e.line(name);
    if (!line) {
        e.set(name, name + ":" + utcText(instant));
        return;
    }
    const std::string written(line->unfolded.substr(0, line->name.size()));
    std::string params(line->parameters());
    const std::optional<std::string> valueType = line->parameter("VALUE");
    const bool isDate = valueType ? platform::lowerCase(*valueType) == "date" : line->value().size() == 8;
    if (isDate && !hoursChanged) {
        e.set(name, std::string(line->unfolded.substr(0, line->valueAt)) + dateText(day));
        return;
    }
    if (isDate)
        params = withoutParameter(params, "VALUE");
    std::string value;
    if (const std::optional<std::string> tzid = line->parameter("TZID")) {
        icaltimezone* zone = icalcomponent_get_timezone(zones, tzid->c_str());
        if (!zone)
            zone = icaltimezone_get_builtin_timezone(tzid->c_str());
        if (zone) {
            const icaltimetype tt = icaltime_from_timet_with_zone(instant, 0, zone);
            value = localText(tt.year, tt.month, tt.day, tt.hour, tt.minute, tt.second);
        } else { // a zone nobody can name any more: the time in UTC
            params = withoutParameter(params, "TZID");
            value = utcText(instant);
        }
    } else if (isDate || line->value().ends_with('Z') || line->value().ends_with('z')) {
        value = utcText(instant);
    } else { // floating: the wall-clock time wherever the reader is, here the user's
        const platform::DateParts p = platform::calendar().parts(static_cast<TimePoint>(instant));
        value = localText(p.year, p.month, p.day, p.hour, p.minute, p.second);
    }
    e.set(name, written + params + ":" + value);
}

bool readsClosed(const ContentLine* status)
{
    if (!status)
        return false;
    const std::string v = platform::lowerCase(std::string(status->value()));
    return v == "completed" || v == "cancelled";
}

/// The priority index a PRIORITY level reads as; nothing for 0 (undefined) or a text that is none.
std::optional<std::int64_t> indexOfLevel(const ContentLine* priority)
{
    if (!priority)
        return std::nullopt;
    const auto level = parseInteger(priority->value());
    if (!level || *level < 1 || *level > 9)
        return std::nullopt;
    return *level <= 4 ? 2 : *level == 5 ? 1 : 0;
}

void writeField(Editor& e, TaskField f, const task& base, const task& t, icalcomponent* zones, TimePoint now)
{
    switch (f) {
    case TaskField::Name:
    case TaskField::Desc: {
        const bool name = f == TaskField::Name;
        const std::string& text = name ? t.name : t.desc;
        const char* standard = name ? "SUMMARY" : "DESCRIPTION";
        if (text.empty())
            e.remove(standard);
        else
            e.setValue(standard, escapeText(text));
        e.setOwn(name ? "X-TAMSEL-NAME" : "X-TAMSEL-DESC", keptAsIs(text) ? "" : encodeText(text));
        break;
    }
    case TaskField::Start:
    case TaskField::Due: {
        const bool start = f == TaskField::Start;
        const TimePoint day = start ? t.date : t.due;
        const std::int64_t hour = start ? t.startHour : t.endHour, minute = start ? t.startMin : t.endMin;
        const bool hoursChanged = start ? (hour != base.startHour || minute != base.startMin)
                                        : (hour != base.endHour || minute != base.endMin);
        writePoint(e, start ? "DTSTART" : "DUE", day, hour, minute, hoursChanged, zones);
        if (!start)
            e.remove("DURATION"); // DUE and DURATION exclude each other
        // The exact values go beside the standard property only where this program's extensions
        // already are: in another client's text they would stand out of every other line.
        const char* xDay = start ? "X-TAMSEL-DATE" : "X-TAMSEL-DUE";
        if (e.line(xDay)) {
            e.setOwn(xDay, shortestDecimal(day));
            e.setOwn(start ? "X-TAMSEL-START-HOUR" : "X-TAMSEL-END-HOUR", std::to_string(hour));
            e.setOwn(start ? "X-TAMSEL-START-MIN" : "X-TAMSEL-END-MIN", std::to_string(minute));
        }
        break;
    }
    case TaskField::Status: {
        const bool closed = t.status != 0;
        if ((base.status != 0) != closed) {
            if (closed) {
                if (!readsClosed(e.line("STATUS")))
                    e.setValue("STATUS", "COMPLETED");
                e.setValue("COMPLETED", utcText(static_cast<std::time_t>(now)));
                if (e.line("PERCENT-COMPLETE"))
                    e.setValue("PERCENT-COMPLETE", "100");
            } else {
                if (readsClosed(e.line("STATUS")))
                    e.setValue("STATUS", "NEEDS-ACTION");
                e.remove("COMPLETED");
                e.remove("PERCENT-COMPLETE");
            }
        }
        e.setOwn("X-TAMSEL-STATUS", std::to_string(t.status));
        e.setOwn("X-TAMSEL-STATUS-NAME", encodeText(t.statusName));
        break;
    }
    case TaskField::Priority:
        // Another client's level stays while it still reads as the task's priority (4 is High too).
        if (t.priority != base.priority && indexOfLevel(e.line("PRIORITY")) != t.priority)
            e.setValue("PRIORITY", std::to_string(icalPriority(t.priority)));
        e.setOwn("X-TAMSEL-PRIORITY", std::to_string(t.priority));
        e.setOwn("X-TAMSEL-PRIORITY-NAME", encodeText(t.priorityName));
        break;
    case TaskField::Color: {
        std::string color = formatColor(t.color);
        std::replace(color.begin(), color.end(), ',', ' ');
        e.setOwn("X-TAMSEL-COLOR", color);
        break;
    }
    case TaskField::Hidden:
        e.setOwn("X-TAMSEL-HIDDEN", t.hidden ? "TRUE" : "FALSE");
        break;
    case TaskField::Client:
        e.setOwn("X-TAMSEL-CLIENT", encodeText(t.client));
        break;
    case TaskField::TeamMember:
        e.setOwn("X-TAMSEL-TEAM-MEMBER", encodeText(t.teamMember));
        break;
    }
}

} // namespace

std::string fieldName(TaskField field)
{
    switch (field) {
    case TaskField::Name:
        return "name";
    case TaskField::Desc:
        return "description";
    case TaskField::Start:
        return "start";
    case TaskField::Due:
        return "due";
    case TaskField::Status:
        return "status";
    case TaskField::Priority:
        return "priority";
    case TaskField::Color:
        return "colour";
    case TaskField::Hidden:
        return "hidden";
    case TaskField::Client:
        return "client";
    case TaskField::TeamMember:
        return "team member";
    }
    return "";
}

std::vector<TaskField> changedFields(const task& a, const task& b)
{
    std::vector<TaskField> out;
    for (const TaskField f : kTaskFields)
        if (!same(f, a, b))
            out.push_back(f);
    return out;
}

ThreeWay mergeThreeWay(const task& base, const task& local, const task& remote)
{
    ThreeWay result{local, {}};
    for (const TaskField f : kTaskFields) {
        const bool here = !same(f, base, local), there = !same(f, base, remote);
        if (there && !here)
            copyField(f, remote, result.merged);
        else if (here && there && !same(f, local, remote))
            result.conflicts.push_back(f);
    }
    return result;
}

StoredTask readStoredCalendar(std::string_view calendarText, const task& blank)
{
    const IcalText doc = splitIcalText(calendarText);
    const Component& vtodo = masterOf(doc);
    StoredTask out;
    out.t = linesToTask(doc, vtodo, zonesOf(doc), blank, recordOf(doc, vtodo), out.skipped, true);
    return out;
}

std::string mergeIntoCalendar(std::string_view storedCalendar, const task& base, const task& changed, TimePoint now)
{
    const std::vector<TaskField> fields = changedFields(base, changed);
    if (fields.empty())
        return std::string(storedCalendar);
    const IcalText doc = splitIcalText(storedCalendar);
    const Component& vtodo = masterOf(doc);
    icalcomponent* zones = zonesOf(doc);
    Editor e(doc, vtodo);
    for (const TaskField f : fields)
        writeField(e, f, base, changed, zones, now);
    // An X-TAMSEL text that is empty is left out, and a text left out reads as empty only where
    // X-TAMSEL-DATE marks the task as this program's (elsewhere it reads as the blank task's). A
    // text written empty into another client's task therefore brings the mark, and with it the
    // texts that are not empty, so that each reads back as it is.
    const bool emptied = (changed.client.empty() && std::ranges::count(fields, TaskField::Client) > 0) ||
                         (changed.teamMember.empty() && std::ranges::count(fields, TaskField::TeamMember) > 0) ||
                         (changed.statusName.empty() && std::ranges::count(fields, TaskField::Status) > 0) ||
                         (changed.priorityName.empty() && std::ranges::count(fields, TaskField::Priority) > 0);
    if (emptied && !e.line("X-TAMSEL-DATE")) {
        e.setOwn("X-TAMSEL-DATE", shortestDecimal(changed.date));
        e.setOwn("X-TAMSEL-CLIENT", encodeText(changed.client));
        e.setOwn("X-TAMSEL-TEAM-MEMBER", encodeText(changed.teamMember));
        if (e.has("X-TAMSEL-STATUS"))
            e.setOwn("X-TAMSEL-STATUS-NAME", encodeText(changed.statusName));
        if (e.has("X-TAMSEL-PRIORITY"))
            e.setOwn("X-TAMSEL-PRIORITY-NAME", encodeText(changed.priorityName));
    }
    if (!e.changed())
        return std::string(storedCalendar);
    const ContentLine* sequence = e.line("SEQUENCE");
    const auto number = sequence ? parseInteger(sequence->value()) : std::nullopt;
    e.setValue("SEQUENCE", std::to_string(number && *number >= 0 ? *number + 1 : 1));
    const std::string stamp = utcText(static_cast<std::time_t>(now));
    e.setValue("LAST-MODIFIED", stamp);
    e.setValue("DTSTAMP", stamp);
    return e.text();
}

} // namespace tamsel::interchange
