// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/task.h"

#include <nlohmann/json.hpp>

namespace tamsel {

/// Every field of a task as a JSON object, exactly: the journal and the CalDAV sync state keep
/// tasks this way, and doubles come back bit for bit from the JSON text.
nlohmann::json taskToJson(const task& t);

/// The task of such an object; throws nlohmann::json::exception when a field is missing or of
/// another type.
task taskFromJson(const nlohmann::json& j);

} // namespace tamsel
