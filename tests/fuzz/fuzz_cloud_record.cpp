// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for a cloud service answer holding records. The input is the answer's body, read as
// the service's client reads it; every object of its "records" list with a "fields" object is read
// into a record. For every record:
//   - its fields, written in the service's form and read again (in memory and through JSON text),
//     give the same fields (points in time to the millisecond, the form's resolution);
//   - a record that reads as a task gives, written into a new record and read again, the same task,
//     in either appearance.
// Any difference aborts.

#include "cloud/cloud_record.h"
#include "cloud/record_json.h"
#include "fuzz_scratch.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace tamsel;
using namespace tamsel::cloud;
using nlohmann::json;

namespace {

[[noreturn]] void fail(const char* what, const std::string& field)
{
    std::fprintf(stderr, "cloud record: %s (field \"%s\")\n", what, field.c_str());
    std::abort();
}

// Whether two values are the same as the service's form can tell: points in time by the
// millisecond they name, when that is a number the form can hold.
bool sameValue(const FieldValue& a, const FieldValue& b)
{
    const auto* ta = std::get_if<Timestamp>(&a);
    const auto* tb = std::get_if<Timestamp>(&b);
    if (!ta || !tb)
        return a == b;
    const double ms = ta->at * 1000.0;
    if (!std::isfinite(ms) || std::fabs(ms) > 9.0e15)
        return true;
    return std::llround(ms) == std::llround(tb->at * 1000.0);
}

void checkFieldsRoundTrip(const CloudRecord& record)
{
    const json written = fieldsToJson(record);
    CloudRecord inMemory, throughText;
    if (!fieldsFromJson(written, inMemory))
        fail("written fields are no object", "");
    const json reparsed = json::parse(written.dump(), nullptr, false);
    if (!fieldsFromJson(reparsed, throughText))
        fail("written fields do not parse again", "");
    for (const auto& [name, value] : record.fields) {
        for (const CloudRecord* back : {&inMemory, &throughText}) {
            const FieldValue* read = back->field(name);
            if (!read)
                fail("a field is lost", name);
            if (!sameValue(value, *read))
                fail("a field reads back differently", name);
        }
    }
    if (inMemory.fields.size() != record.fields.size() || throughText.fields.size() != record.fields.size())
        fail("a field appears from nowhere", "");
}

void checkTaskRoundTrip(const CloudRecord& record)
{
    for (const bool dark : {false, true}) {
        const std::optional<task> values = readTaskRecord(record, dark);
        if (!values)
            continue;
        CloudRecord again;
        fillTaskRecord(again, *values, true, dark);
        std::string why;
        const std::optional<task> back = readTaskRecord(again, dark, &why);
        if (!back)
            fail("a task written into a record cannot be read", why);
        if (!(*back == *values))
            fail("a task reads back differently", dark ? "dark appearance" : "light appearance");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::scratchFolder();
    const json answer =
        json::parse(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size, nullptr, false);
    if (!answer.is_object() || !answer.contains("records") || !answer["records"].is_array())
        return 0;
    for (const json& item : answer["records"]) {
        if (!item.is_object() || !item.contains("fields"))
            continue;
        CloudRecord record;
        if (!fieldsFromJson(item["fields"], record))
            continue;
        checkFieldsRoundTrip(record);
        checkTaskRoundTrip(record);
    }
    return 0;
}
