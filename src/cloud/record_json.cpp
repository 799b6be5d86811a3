// SPDX-License-Identifier: GPL-3.0-or-later
#include "cloud/record_json.h"

#include <cmath>

namespace tamsel::cloud {

using nlohmann::json;

// Converts record fields to and from typed JSON. Writing picks the type name from the variant's
// alternative, and reading accepts a value only when its JSON kind fits the declared or inferred
// type.
json fieldsToJson(const CloudRecord& record)
{
    json out = json::object();
    for (const auto& [name, value] : record.fields) {
        json field;
        if (const auto* s = std::get_if<std::string>(&value)) {
            field = {{"value", *s}, {"type", "STRING"}};
        } else if (const auto* i = std::get_if<std::int64_t>(&value)) {
            field = {{"value", *i}, {"type", "INT64"}};
        } else if (const auto* d = std::get_if<double>(&value)) {
            field = {{"value", *d}, {"type", "DOUBLE"}};
        } else if (const auto* t = std::get_if<Timestamp>(&value)) {
            // Rounding rather than truncating keeps a product that lands just under a whole
            // millisecond from losing one: 1.5 s becomes 1500.
            field = {{"value", static_cast<std::int64_t>(std::llround(t->at * 1000.0))}, {"type", "TIMESTAMP"}};
        }
        out[name] = std::move(field);
    }
    return out;
}

namespace {

std::optional<FieldValue> readField(const json& field)
{
    if (!field.is_object() || !field.contains("value"))
        return std::nullopt;
    const json& v = field["value"];
    std::string type = field.contains("type") && field["type"].is_string() ? field["type"].get<std::string>() : "";
    // A point in time without a type comes back as a plain number, because nothing in its JSON
    // value tells it from one.
    if (type.empty()) {
        if (v.is_string())
            type = "STRING";
        else if (v.is_number_integer())
            type = "INT64";
        else if (v.is_number_float())
            type = "DOUBLE";
    }
    if (type == "STRING" && v.is_string())
        return FieldValue{v.get<std::string>()};
    if (type == "INT64" && v.is_number_integer())
        return FieldValue{v.get<std::int64_t>()};
    // Any JSON number will do here, so a DOUBLE written as 3 is read as 3.0, whereas INT64 refuses
    // 3.5.
    if (type == "DOUBLE" && v.is_number())
        return FieldValue{v.get<double>()};
    if (type == "TIMESTAMP" && v.is_number())
        return FieldValue{Timestamp{v.get<double>() / 1000.0}};
    return std::nullopt;
}

} // namespace

bool fieldsFromJson(const json& fields, CloudRecord& record)
{
    if (!fields.is_object())
        return false;
    // Fields are merged: a name already in the record is overwritten, and one that is absent or
    // unreadable here keeps its old value.
    for (const auto& [name, field] : fields.items()) {
        if (auto value = readField(field))
            record.fields[name] = std::move(*value);
    }
    return true;
}

} // namespace tamsel::cloud
