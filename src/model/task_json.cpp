// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/task_json.h"

#include <cstdint>
#include <string>

namespace tamsel {

// Maps a task to a JSON object and back. The two functions share no schema, so the key names and
// the order inside the "color" and "hours" arrays must be changed in both together.
nlohmann::json taskToJson(const task& t)
{
    // The library makes an object of a braced list only when every element is a pair starting with
    // a string, so the plain number lists under "color" and "hours" become arrays.
    return nlohmann::json{{"key", t.key},
                          {"date", t.date},
                          {"name", t.name},
                          {"desc", t.desc},
                          {"client", t.client},
                          {"teamMember", t.teamMember},
                          {"color", {t.color.red, t.color.green, t.color.blue, t.color.alpha}},
                          {"due", t.due},
                          {"status", t.status},
                          {"priority", t.priority},
                          {"statusName", t.statusName},
                          {"priorityName", t.priorityName},
                          {"hidden", t.hidden},
                          {"hours", {t.startHour, t.startMin, t.endHour, t.endMin}}};
}

task taskFromJson(const nlohmann::json& j)
{
    task t;
    // Using at() on a const object throws for an absent key, whereas operator[] would be undefined
    // there; keys not read here are ignored.
    t.key = j.at("key").get<std::string>();
    t.date = j.at("date").get<double>();
    t.name = j.at("name").get<std::string>();
    t.desc = j.at("desc").get<std::string>();
    t.client = j.at("client").get<std::string>();
    t.teamMember = j.at("teamMember").get<std::string>();
    const nlohmann::json& c = j.at("color");
    t.color = {c.at(0).get<double>(), c.at(1).get<double>(), c.at(2).get<double>(), c.at(3).get<double>()};
    t.due = j.at("due").get<double>();
    t.status = j.at("status").get<std::int64_t>();
    t.priority = j.at("priority").get<std::int64_t>();
    t.statusName = j.at("statusName").get<std::string>();
    t.priorityName = j.at("priorityName").get<std::string>();
    t.hidden = j.at("hidden").get<bool>();
    // Position alone gives meaning: 8:05 to 17:30 is [8, 5, 17, 30], and a shorter array throws.
    const nlohmann::json& h = j.at("hours");
    t.startHour = h.at(0).get<std::int64_t>();
    t.startMin = h.at(1).get<std::int64_t>();
    t.endHour = h.at(2).get<std::int64_t>();
    t.endMin = h.at(3).get<std::int64_t>();
    return t;
}

} // namespace tamsel
