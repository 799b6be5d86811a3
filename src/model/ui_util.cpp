// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ui_util.h"

#include "platform/log.h"
#include "platform/services.h"
#include "platform/text.h"

#include <cstdio>
#include <cstring>

namespace tamsel {

UIUtil& uiUtil()
{
    static UIUtil instance;
    return instance;
}

bool UIUtil::isSameDayOrEarlier(TimePoint first, TimePoint second) const
{
    const std::int64_t order = compareDays(first, second);
    TAMSEL_TRACE((order > 0 ? "ASCENDING" : order == 0 ? "SAME" : "DESCENDING"));
    return order >= 0;
}

std::int64_t UIUtil::compareDays(TimePoint first, TimePoint second) const
{
    return platform::calendar().compareDays(first, second);
}

std::string UIUtil::timeText(std::int64_t hour, std::int64_t minute) const
{
    TAMSEL_TRACE("Time " << hour << ":" << minute);
    std::int64_t shown = hour;
    if (hour == 0)
        shown = 12;
    else if (hour > 12)
        shown = hour - 12;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld%s", static_cast<long long>(shown),
                  static_cast<long long>(minute), hour < 12 ? "AM" : "PM");
    return buffer;
}

std::string UIUtil::truncateAtNewline(std::string_view text) const
{
    // Only a lone line feed ends the first line, one that is a grapheme cluster of its own. A line
    // feed never joins a cluster but after a carriage return (CR LF), since the cluster rules
    // break around every control character, so the first line feed without a CR before it is the
    // first such cluster: no segmentation is needed, whatever the text holds.
    size_t cut = text.size();
    for (size_t from = 0; from < text.size();) {
        const void* lf = std::memchr(text.data() + from, '\n', text.size() - from);
        if (!lf)
            break;
        const size_t at = static_cast<size_t>(static_cast<const char*>(lf) - text.data());
        if (at == 0 || text[at - 1] != '\r') {
            cut = at;
            break;
        }
        from = at + 1;
    }
    TAMSEL_TRACE("Index Truncate: " << cut);
    TAMSEL_TRACE("End Index: " << text.size());
    std::string result = cut < text.size() ? std::string(text.substr(0, cut)) + "..." : std::string(text);
    TAMSEL_TRACE(result);
    return result;
}

} // namespace tamsel
