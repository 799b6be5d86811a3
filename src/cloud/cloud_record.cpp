// SPDX-License-Identifier: GPL-3.0-or-later
#include "cloud/cloud_record.h"

#include "model/display_color.h"
#include "platform/log.h"

#include <sstream>

namespace tamsel::cloud {

// Translates between the application's task and the typed field map of a cloud record, and looks
// up or prints single fields. The writer and the reader must agree on twenty field names and on
// the variant type behind each, because reading accepts an exact type match only. Points in time
// travel wrapped in Timestamp, the hidden flag as an integer, and the colour in its light form,
// converted once in each direction. A looked-up field is a pointer into the record's own map, null
// when the name is absent, and it dangles once that entry is erased or the record is gone.
const FieldValue* CloudRecord::field(const std::string& key) const
{
    auto it = fields.find(key);
    return it == fields.end() ? nullptr : &it->second;
}

namespace {

void describeValue(std::ostream& out, const FieldValue& value)
{
    // Integers and doubles share the last branch. A time needs fixed notation, since the default
    // six significant digits would print 700000000.5 as 7e+08; defaultfloat then restores the
    // format for the doubles that follow.
    std::visit(
        [&out](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::string>)
                out << '"' << v << '"';
            else if constexpr (std::is_same_v<V, Timestamp>)
                out << "@" << std::fixed << v.at << std::defaultfloat;
            else
                out << v;
        },
        value);
}

} // namespace

std::string CloudRecord::describe() const
{
    std::ostringstream out;
    out << recordType << " " << recordName << " {";
    bool first = true;
    for (const auto& [key, value] : fields) {
        out << (first ? " " : ", ") << key << "=";
        describeValue(out, value);
        first = false;
    }
    out << " }";
    return out.str();
}

void fillTaskRecord(CloudRecord& record, const task& values, bool writeKey, bool dark)
{
    auto& f = record.fields;
    // When the key is not written, the record keeps the one it has, and so do fields under names
    // not assigned below.
    if (writeKey)
        f["key"] = values.key;
    f["date"] = Timestamp{values.date};
    f["name"] = values.name;
    f["desc"] = values.desc;
    f["due"] = Timestamp{values.due};
    f["status"] = values.status;
    f["statusName"] = values.statusName;
    f["priority"] = values.priority;
    f["priorityName"] = values.priorityName;
    // FieldValue has no bool alternative, so the flag is stored as 1 or 0; reading takes any
    // non-zero number as hidden.
    f["hidden"] = std::int64_t{values.hidden ? 1 : 0};
    f["startHour"] = values.startHour;
    f["startMin"] = values.startMin;
    f["endHour"] = values.endHour;
    f["endMin"] = values.endMin;
    f["client"] = values.client;
    f["teamMember"] = values.teamMember;

    // The record keeps the light-appearance colour, as the task list file does.
    if (dark)
        TAMSEL_TRACE("Inverted -> Switch to original");
    const Color c = storedColor(values.color, dark);
    f["colorRed"] = c.red;
    f["colorGreen"] = c.green;
    f["colorBlue"] = c.blue;
    f["colorAlpha"] = c.alpha;
}

namespace {

// The type of `out` decides which alternative the field must hold, and nothing is converted: a
// colour component stored as the integer 1 is refused where a double is expected. On failure `out`
// keeps its value.
template <typename T> bool take(const CloudRecord& record, const char* key, T& out, std::string* why)
{
    const FieldValue* v = record.field(key);
    if (!v) {
        if (why)
            *why = std::string("field \"") + key + "\" is missing";
        return false;
    }
    const T* typed = std::get_if<T>(v);
    if (!typed) {
        if (why)
            *why = std::string("field \"") + key + "\" holds a value of another type";
        return false;
    }
    out = *typed;
    return true;
}

} // namespace

std::optional<task> readTaskRecord(const CloudRecord& record, bool dark, std::string* why)
{
    task t;
    Timestamp date, due;
    std::int64_t hidden = 0;
    Color c;
    // The chain stops at the first field that fails, so `why` names that one, and the partly
    // filled task is dropped.
    bool ok = take(record, "key", t.key, why) && take(record, "date", date, why) && take(record, "name", t.name, why) &&
              take(record, "desc", t.desc, why) && take(record, "due", due, why) &&
              take(record, "status", t.status, why) && take(record, "statusName", t.statusName, why) &&
              take(record, "priority", t.priority, why) && take(record, "priorityName", t.priorityName, why) &&
              take(record, "hidden", hidden, why) && take(record, "startHour", t.startHour, why) &&
              take(record, "startMin", t.startMin, why) && take(record, "endHour", t.endHour, why) &&
              take(record, "endMin", t.endMin, why) && take(record, "client", t.client, why) &&
              take(record, "teamMember", t.teamMember, why) && take(record, "colorRed", c.red, why) &&
              take(record, "colorGreen", c.green, why) && take(record, "colorBlue", c.blue, why) &&
              take(record, "colorAlpha", c.alpha, why);
    if (!ok)
        return std::nullopt;
    t.date = date.at;
    t.due = due.at;
    t.hidden = hidden != 0;
    if (dark)
        TAMSEL_TRACE("In dark mode -> Invert");
    t.color = displayedColor(c, dark);
    return t;
}

} // namespace tamsel::cloud
