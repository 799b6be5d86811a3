// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/list_filter.h"

#include "model/task_file.h"
#include "model/task_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

using namespace tamsel;

namespace {

std::string fields(const std::vector<std::string>& f)
{
    std::string out;
    for (std::size_t i = 0; i < f.size(); ++i)
        out += (i ? "|" : "") + f[i];
    return out + "^";
}

// A full row; status, hidden and the texts vary, the rest is fixed.
std::string fullRow(const std::string& key, const std::string& name, const std::string& desc, int status, bool hidden,
                    const std::string& client = "Acme", const std::string& team = "Dana")
{
    return fields({"1/5/24",
                   name,
                   desc,
                   "0.2",
                   "0.4",
                   "1.0",
                   "0.5",
                   "1/9/24",
                   std::to_string(status),
                   "1",
                   status ? "Closed" : "Open",
                   "High",
                   key,
                   hidden ? "true" : "false",
                   "9",
                   "30",
                   "12",
                   "15",
                   client,
                   team});
}

// Rows of every kind the filter must judge alike with the whole load: ASCII and other texts, a
// letter that lower-cases to ASCII (KELVIN SIGN), an escaped separator, shorter layouts whose hours
// come from the rows before them, a row without a key and one the loader cannot read.
const std::string kFile =
    fullRow("K-OPEN", "Call back", "Ring the client", 0, false) +
    fullRow("K-HIDDEN-CLOSED", "Send invoice", "Invoice for the caf\xC3\xA9", 1, true, "Northwind") +
    fullRow("K-CLOSED", "\xE2\x84\xAAilo order", "parts", 1, false, "UnAssigned", "Sam") +
    fields({"1/6/24", "plain acme", "twelve fields", "1.0", "1.0", "1.0", "1.0", "1/6/24", "0", "2", "Open", "Low"}) +
    fields({"13/45/xx", "acme unreadable", "bad date", "1.0", "1.0", "1.0", "1.0", "1/6/24", "0",   "2", "Open",
            "Low",      "K-BAD",           "false",    "9",   "0",   "10",  "0",   "Acme",   "Dana"}) +
    fullRow("K-ESCAPED",
            "a\x10"
            "fb",
            "pipe in the name", 0, false, "Jordan", "Jordan") +
    fields({"1/7/24", "Review ACME", "eighteen fields", "1.0", "1.0", "1.0", "1.0", "1/7/24", "0", "0", "Open", "None",
            "K-EIGHTEEN", "true", "6", "15", "7", "45"}) +
    fields({"1/8/24", "after eighteen", "thirteen fields", "1.0", "1.0", "1.0", "1.0", "1/8/24", "1", "0", "Closed",
            "None", "K-THIRTEEN"}) +
    fullRow("K-HIDDEN-OPEN", "CAF\xC3\x89 order", "for the team", 0, true, "Dana Lee", "Northwind");

struct Loaded
{
    std::vector<task> inView;
    std::size_t loaded = 0;
    std::size_t unreadable = 0;
    std::vector<std::int64_t> defaults;
};

// The rows of the file above that are full rows as the writer leaves them.
const std::string kWellFormed =
    fullRow("K-OPEN", "Call back", "Ring the client", 0, false) +
    fullRow("K-HIDDEN-CLOSED", "Send invoice", "Invoice for the caf\xC3\xA9", 1, true, "Northwind") +
    fullRow("K-CLOSED", "\xE2\x84\xAAilo order", "parts", 1, false, "UnAssigned", "Sam") +
    fullRow("K-ESCAPED",
            "a\x10"
            "fb",
            "pipe in the name", 0, false, "Jordan", "Jordan") +
    fullRow("K-HIDDEN-OPEN", "CAF\xC3\x89 order", "for the team", 0, true, "Dana Lee", "Northwind");

/// `wellFormed`: the text is kWellFormed, and the loader is told so.
Loaded listOf(std::int64_t view, const std::string& term, bool filtered, bool wellFormed = false)
{
    TaskManager store;
    TaskFile file(std::nullopt);
    // The search runs only where the filter could not tell (as the list command does).
    bool unjudged = true;
    if (filtered)
        file.setRowFilter(listRowFilter(view, term, &unjudged), wellFormed);
    file.loadTaskFile(wellFormed ? kWellFormed : kFile, store);
    Loaded out;
    out.loaded = store.fullList().size();
    out.unreadable = file.takeUnreadableRowReport();
    out.defaults = {store.defaultStartHour, store.defaultStartMin, store.defaultEndHour, store.defaultEndMin};
    if (!term.empty() && unjudged)
        store.search(term);
    store.refreshTasksInView(view);
    for (const task& t : store.tasksInView)
        out.inView.push_back(t);
    return out;
}

class ListFilterTest : public ::testing::TestWithParam<std::tuple<std::int64_t, std::string>>
{
};

TEST_P(ListFilterTest, LoadingOnlyTheRowsItLetsThroughListsWhatTheWholeListDoes)
{
    const auto& [view, term] = GetParam();
    const Loaded whole = listOf(view, term, false);
    const Loaded filtered = listOf(view, term, true);
    EXPECT_EQ(filtered.inView, whole.inView);
    EXPECT_EQ(filtered.unreadable, whole.unreadable);
    EXPECT_EQ(filtered.defaults, whole.defaults);
    // A list known to hold only rows as the writer leaves them.
    const Loaded wellFormed = listOf(view, term, true, true);
    const Loaded wellFormedWhole = listOf(view, term, false, true);
    EXPECT_EQ(wellFormed.inView, wellFormedWhole.inView);
    EXPECT_EQ(wellFormed.defaults, wellFormedWhole.defaults);
}

INSTANTIATE_TEST_SUITE_P(ViewsAndTerms, ListFilterTest,
                         ::testing::Combine(::testing::Range<std::int64_t>(0, 11),
                                            ::testing::Values(std::string(), "acme", "ACME", "kilo", "caf\xC3\xA9",
                                                              "CAF\xC3\x89", "a|b", "northwind", "zzzz")));

TEST(ListFilter, LeavesOutRowsThatCannotBeShown)
{
    // Hidden tasks only: the visible rows are not built at all.
    EXPECT_LT(listOf(3, "", true).loaded, listOf(3, "", false).loaded);
    // an ASCII term in no field of an ASCII row, nor of one beyond ASCII: only the row with an
    // escaped separator, which is not judged, is let through
    EXPECT_EQ(listOf(6, "zzzz", true).loaded, 1u);
    // The rows let through still give the views' tasks.
    const Loaded kilo = listOf(6, "kilo", true);
    ASSERT_EQ(kilo.inView.size(), 1u);
    EXPECT_EQ(kilo.inView[0].key, "K-CLOSED");
}

TEST(ListFilter, NoFilterWhenEveryRowCouldBeShown)
{
    EXPECT_FALSE(listRowFilter(6, ""));
    EXPECT_FALSE(listRowFilter(9, ""));
    EXPECT_TRUE(listRowFilter(9, "acme"));
    EXPECT_TRUE(listRowFilter(0, ""));
}

} // namespace
