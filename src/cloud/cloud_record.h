// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/task.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace tamsel::cloud {

/// A point in time held by a record field (kept apart from plain doubles so the two never mix).
struct Timestamp
{
    TimePoint at = 0;
    bool operator==(const Timestamp&) const = default;
};

/// The value of one record field: text, 64-bit integer, double or point in time.
using FieldValue = std::variant<std::string, std::int64_t, double, Timestamp>;

/// The record type of a task in the cloud database.
inline constexpr const char* kTaskRecordType = "Task";

/// One record of the cloud database: a type, a name that identifies it within the database, the
/// database's version marker of the stored copy (empty for a record not yet saved) and named,
/// typed fields.
struct CloudRecord
{
    std::string recordType = kTaskRecordType;
    std::string recordName;
    std::string changeTag;
    std::map<std::string, FieldValue> fields;

    const FieldValue* field(const std::string& key) const;
    /// The record on one line, for the trace: type, name and every field.
    std::string describe() const;
    bool operator==(const CloudRecord&) const = default;
};

/// Writes the task's values into the record's twenty fields: "key" only when `writeKey` (a new
/// record), the colour in its stored (light) form: `values` holds the colour shown in the dark
/// appearance when `dark`.
void fillTaskRecord(CloudRecord& record, const task& values, bool writeKey, bool dark);

/// The task values a record holds, the colour as shown in the dark appearance when `dark`.
/// Nothing, with `why` set, when a field is missing or holds a value of another type.
std::optional<task> readTaskRecord(const CloudRecord& record, bool dark, std::string* why = nullptr);

} // namespace tamsel::cloud
