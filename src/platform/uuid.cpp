// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/uuid.h"

#include <uuid/uuid.h>

namespace tamsel::platform {

std::string newUuid()
{
    uuid_t id;
    uuid_generate_random(id);
    // 36 characters of text, 32 hex digits and 4 hyphens, plus the terminating null.
    char text[37];
    uuid_unparse_upper(id, text);
    return std::string(text, 36);
}

} // namespace tamsel::platform
