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
    // Only a lone line feed ends the first line: walking by grapheme clusters keeps CR LF whole.
    size_t cut = text.size();
    const void* lf = std::memchr(text.data(), '\n', text.size());
    if (lf) {
        if (platform::isAscii(text) && text.find('\r') == std::string_view::npos) {
            cut = static_cast<size_t>(static_cast<const char*>(lf) - text.data());
        } else {
            auto starts = platform::graphemeStarts(text);
            for (size_t i = 0; i < starts.size(); ++i) {
                size_t end = i + 1 < starts.size() ? starts[i + 1] : text.size();
                if (end - starts[i] == 1 && text[starts[i]] == '\n') {
                    cut = starts[i];
                    break;
                }
            }
        }
    }
    TAMSEL_TRACE("Index Truncate: " << cut);
    TAMSEL_TRACE("End Index: " << text.size());
    std::string result = cut < text.size() ? std::string(text.substr(0, cut)) + "..." : std::string(text);
    TAMSEL_TRACE(result);
    return result;
}

} // namespace tamsel
