// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cloud/cloud_record.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace tamsel::cloud {

/// A record's fields as the cloud service writes them: {"name": {"value": …, "type": "STRING"}, …},
/// texts as STRING, integers as INT64, doubles as DOUBLE and points in time as TIMESTAMP
/// (milliseconds since 1970-01-01 UTC).
nlohmann::json fieldsToJson(const CloudRecord& record);

/// Reads fields in that form into the record. A field without a type is read by its JSON value (a
/// text, an integer or a real number); one that cannot be read is left out, so a record missing
/// what a task needs is refused later, by the task conversion. False when `fields` is no object.
bool fieldsFromJson(const nlohmann::json& fields, CloudRecord& record);

} // namespace tamsel::cloud
