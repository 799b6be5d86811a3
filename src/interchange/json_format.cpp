#include "interchange/json_format.h"

#include "interchange/task_fields.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>

namespace tamsel::interchange {
namespace {

using nlohmann::json;

// A JSON value as text, escaped and formatted by the JSON library.
template <typename T> std::string jsonText(const T& value)
{
    return json(value).dump(-1, ' ', false, json::error_handler_t::replace);
}

class ObjectReader
{
public:
    ObjectReader(const json& object, std::size_t number) : m_object(object), m_number(number) {}

    [[noreturn]] void fail(const std::string& why) const
    {
        std::string record = "record " + std::to_string(m_number);
        auto key = m_object.find("key");
        if (key != m_object.end() && key->is_string() && !key->get_ref<const std::string&>().empty())
            record += " (key " + key->get<std::string>() + ")";
        throw ImportError(record + ": " + why);
    }

    const json* member(const char* name) const
    {
        auto it = m_object.find(name);
        return it == m_object.end() || it->is_null() ? nullptr : &*it;
    }

    bool text(const char* name, std::string& into) const
    {
        const json* v = member(name);
        if (!v)
            return false;
        if (!v->is_string())
            fail(std::string("\"") + name + "\" must be a text");
        into = v->get<std::string>();
        return true;
    }

    bool integer(const char* name, std::int64_t& into) const
    {
        const json* v = member(name);
        if (!v)
            return false;
        if (!v->is_number_integer())
            fail(std::string("\"") + name + "\" must be a whole number");
        into = v->get<std::int64_t>();
        return true;
    }

    std::optional<TimePoint> date(const char* name) const
    {
        std::string text;
        if (!this->text(name, text))
            return std::nullopt;
        auto t = parseIsoLocal(text);
        if (!t)
            fail(std::string("cannot read the date \"") + text + "\" in \"" + name +
                 "\" (write it as YYYY-MM-DD or YYYY-MM-DDTHH:MM:SS)");
        return t;
    }

    void color(Color& into) const
    {
        const json* v = member("color");
        if (!v)
            return;
        if (!v->is_object())
            fail("\"color\" must be an object with red, green, blue and alpha");
        const std::pair<const char*, double*> parts[] = {
            {"red", &into.red}, {"green", &into.green}, {"blue", &into.blue}, {"alpha", &into.alpha}};
        for (auto [part, target] : parts) {
            auto it = v->find(part);
            if (it == v->end())
                continue;
            if (!it->is_number() || it->get<double>() < 0.0 || it->get<double>() > 1.0)
                fail(std::string("\"color\".\"") + part + "\" must be a number from 0 to 1");
            *target = it->get<double>();
        }
    }

private:
    const json& m_object;
    std::size_t m_number;
};

const std::set<std::string, std::less<>>& knownMembers()
{
    static const std::set<std::string, std::less<>> names = {
        "key",      "date",       "name",         "desc",   "client",    "teamMember", "color",   "due",   "status",
        "priority", "statusName", "priorityName", "hidden", "startHour", "startMin",   "endHour", "endMin"};
    return names;
}

std::size_t lineOfOffset(std::string_view text, std::size_t offset)
{
    offset = std::min(offset, text.size());
    return 1 +
           static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

} // namespace

void appendTaskJson(std::string& out, const task& t)
{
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
    field("endMin", std::to_string(t.endMin), true);
    out += "  }";
}

std::string tasksToJson(const std::vector<task>& tasks)
{
    if (tasks.empty())
        return "[]\n";
    std::string out = "[\n";
    out.reserve(tasks.size() * 480);
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        appendTaskJson(out, tasks[i]);
        out += i + 1 < tasks.size() ? ",\n" : "\n]\n";
    }
    return out;
}

ImportResult jsonToTasks(std::string_view text, const task& blank)
{
    json document;
    try {
        document = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        throw ImportError("line " + std::to_string(lineOfOffset(text, e.byte > 0 ? e.byte - 1 : 0)) + ": not JSON (" +
                          e.what() + ")");
    }
    if (!document.is_array())
        throw ImportError("line 1: not a JSON array of tasks");

    ImportResult result;
    std::set<std::string, std::less<>> unknown;
    result.tasks.reserve(document.size());
    std::size_t number = 0;
    for (const json& object : document) {
        ++number;
        if (!object.is_object())
            throw ImportError("record " + std::to_string(number) + ": not an object");
        const ObjectReader r(object, number);
        for (auto it = object.begin(); it != object.end(); ++it)
            if (!knownMembers().contains(it.key()) && unknown.insert(it.key()).second)
                result.warnings.push_back("\"" + it.key() + "\" is not a task field and is ignored");
        task t = blank;
        t.key.clear();
        if (!r.text("name", t.name))
            r.fail("\"name\" is missing");
        r.text("key", t.key);
        r.text("desc", t.desc);
        r.text("client", t.client);
        r.text("teamMember", t.teamMember);
        r.color(t.color);
        const auto date = r.date("date");
        const auto due = r.date("due");
        settleDates(t, date, due, blank);
        r.integer("status", t.status);
        t.statusName = statusNameFor(t.status);
        r.text("statusName", t.statusName);
        if (r.integer("priority", t.priority))
            t.priorityName = priorityNameFor(t.priority);
        r.text("priorityName", t.priorityName);
        if (const json* v = r.member("hidden")) {
            if (!v->is_boolean())
                r.fail("\"hidden\" must be true or false");
            t.hidden = v->get<bool>();
        }
        r.integer("startHour", t.startHour);
        r.integer("startMin", t.startMin);
        r.integer("endHour", t.endHour);
        r.integer("endMin", t.endMin);
        result.tasks.push_back(std::move(t));
    }
    return result;
}

} // namespace tamsel::interchange
