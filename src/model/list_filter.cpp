#include "model/list_filter.h"

#include "platform/text.h"

#include <string_view>

namespace tamsel {

namespace {

// Mirrors `TaskManager::refreshTasksInView`: the views that depend only on the hidden flag and the
// status; view 9 (due today) lets every row through.
bool mayBeInView(std::int64_t view, bool hidden, std::int64_t status)
{
    if (!hidden && (view == 0 || status == view - 1))
        return true;
    switch (view) {
    case 3:
        return hidden;
    case 4:
        return hidden && status == 0;
    case 5:
        return hidden && status == 1;
    case 6:
    case 9:
        return true;
    case 7:
        return status == 0;
    case 8:
        return status == 1;
    default:
        return false;
    }
}

// The text's task could match the search for `lowered` (the term in lower case, no zero byte).
// For a field this is the search's own test; a text with the escape byte may read as another text
// once decoded and is let through.
bool mayHoldTerm(std::string_view text, std::string_view lowered)
{
    return text.find('\x10') != std::string_view::npos || platform::containsLowered(text, lowered);
}

} // namespace

std::function<bool(const TaskFile::RowPreview&)> listRowFilter(std::int64_t view, const std::string& term)
{
    std::string lowered = term.empty() ? std::string() : platform::lowerCase(term);
    // A term with a zero byte is matched field by field and is not judged here.
    const bool byTerm = !lowered.empty() && lowered.find('\0') == std::string::npos;
    const bool asciiTerm = platform::isAscii(lowered);
    const bool byView = view != 6 && view != 9;
    if (!byTerm && !byView)
        return {};
    return [view, byTerm, byView, asciiTerm, lowered = std::move(lowered)](const TaskFile::RowPreview& r) {
        if (byView && !mayBeInView(view, r.hidden, r.status))
            return false;
        if (!byTerm)
            return true;
        // A row of another layout is judged as one text: an ASCII term found in none of its
        // fields is not in the row either. Lower-casing beyond ASCII depends on the neighbouring
        // letters, so there only the fields themselves are judged.
        if (!r.fullRow && !asciiTerm)
            return true;
        for (std::string_view text : r.texts)
            if (mayHoldTerm(text, lowered))
                return true;
        return false;
    };
}

} // namespace tamsel
