// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/list_filter.h"

#include "model/task_manager.h"
#include "platform/text.h"

#include <string_view>

namespace tamsel {

namespace {

// Mirrors `TaskManager::refreshTasksInView`: the views that depend only on the hidden flag and the
// status; view 9 (due today) lets every row through, the overdue view every open row that is
// not hidden.
bool mayBeInView(std::int64_t view, bool hidden, std::int64_t status)
{
    if (view == TaskManager::kOverdueView)
        return !hidden && status == 0;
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

enum class Judged
{
    Match,
    NoMatch,
    Unknown,
};

// Whether the field matches the search for `lowered` (the term in lower case, no zero byte), by the
// search's own test; a field with the escape byte may read as another text once decoded.
Judged judgeField(std::string_view field, std::string_view lowered)
{
    if (field.find('\x10') != std::string_view::npos)
        return Judged::Unknown;
    return platform::containsLowered(field, lowered) ? Judged::Match : Judged::NoMatch;
}

} // namespace

std::function<bool(const TaskFile::RowPreview&)> listRowFilter(std::int64_t view, const std::string& term,
                                                               bool* unjudged)
{
    std::string lowered = term.empty() ? std::string() : platform::lowerCase(term);
    // A term with a zero byte is matched field by field and is not judged here.
    const bool byTerm = !lowered.empty() && lowered.find('\0') == std::string::npos;
    const bool asciiTerm = platform::isAscii(lowered);
    const bool byView = view != 6 && view != 9;
    bool ignored = false;
    bool* const open = unjudged ? unjudged : &ignored;
    *open = !term.empty() && !byTerm;
    if (!byTerm && !byView)
        return {};
    return [view, byTerm, byView, asciiTerm, open, lowered = std::move(lowered)](const TaskFile::RowPreview& r) {
        if (byView && !mayBeInView(view, r.hidden, r.status))
            return false;
        if (!byTerm)
            return true;
        if (!r.fullRow) {
            // A row of another layout is judged as one text: an ASCII term found nowhere in it is
            // in none of its fields either. Lower-casing beyond ASCII depends on the neighbouring
            // letters, so a term beyond ASCII is not judged on the whole row.
            if (asciiTerm && !platform::containsLowered(r.row, lowered))
                return false;
            *open = true;
            return true;
        }
        bool unknown = false;
        for (std::string_view field : r.texts) {
            const Judged j = judgeField(field, lowered);
            if (j == Judged::Match)
                return true;
            unknown = unknown || j == Judged::Unknown;
        }
        if (unknown)
            *open = true;
        return unknown;
    };
}

} // namespace tamsel
