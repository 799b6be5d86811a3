// SPDX-License-Identifier: GPL-3.0-or-later
#include "messaging/schedule_pages.h"

#include "core/cli/cli_runner.h"
#include "model/task_file.h"
#include "model/task_manager.h"
#include "platform/services.h"
#include "support/run_program.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamsel {
namespace {

// The same tasks are kept twice: in store for tests that call the page functions directly, and in
// taskFile for tests that go through the command line. They lie around the week from 8 January
// 2024, each chosen to be kept, sorted or left out for one reason.
class SchedulePagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto& env = testing::resetEnvironment();
        taskFile = env.documents / "tamsellist.txt";
        auto& cal = platform::calendar();
        // The end is derived from the start: one hour later at half past, so hour 7 shows as
        // 7:00–8:30.
        auto add = [&](int day, const char* name, const char* desc, std::int64_t status, bool hidden, int hour,
                       const char* client, const char* member) {
            store.addTask("", cal.make(2024, 1, day, 0), name, desc, {}, cal.make(2024, 1, day), status, 0, "", "",
                          hidden, hour, 0, hour + 1, 30, client, member);
        };
        // The rows are out of order on purpose: the 9th comes before the 8th, and 14:00 before
        // 7:00. One member is spelled "bob", one task is closed, one hidden, and the 15th is the
        // first day after a week that starts on the 8th.
        add(9, "Fit boiler", "Bring the (big) spanner\nsecond line", 0, false, 9, "Müller GmbH", "Bob");
        add(8, "Survey roof", "", 0, false, 14, "Acme", "bob");
        add(8, "Early start", "", 0, false, 7, "Acme", "Bob");
        add(8, "Closed job", "", 1, false, 10, "Acme", "Bob");
        add(8, "Hidden job", "", 0, true, 10, "Acme", "Bob");
        add(15, "Next week", "", 0, false, 10, "Acme", "Bob");
        add(10, "Tokyo call", "東京", 0, false, 11, "Acme", "Ann");
        // A fatal failure in SetUp keeps the test body from running, so no test works on a missing
        // file.
        ASSERT_TRUE(TaskFile(taskFile).writeTaskFile(store));
    }

    std::string pdfText(const std::string& pdf)
    {
        // "-layout" keeps the columns of a row side by side, and the final "-" sends the text to
        // standard output, where runProgram picks it up.
        const auto r = testing::runProgram("/usr/bin/pdftotext", {"-layout", pdf, "-"});
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    }

    TaskManager store;
    std::filesystem::path taskFile;
};

TEST_F(SchedulePagesTest, APagePerPersonWithTheirOpenTasksOfTheRangeInOrder)
{
    auto& cal = platform::calendar();
    // The start is given as 15:00, yet the 7:00 and 14:00 tasks of that day are expected: the
    // range goes by whole days. Seven days from the 8th end on the 14th.
    const auto pages = messaging::schedulePages(store.tasks.toVector(), WeekGrouping::TeamMember, {"BOB", "Ann"},
                                                cal.make(2024, 1, 8, 15), 7, cal);
    ASSERT_EQ(pages.size(), 2u);
    // The title keeps the spelling that was asked for, although "BOB" matched both "Bob" and
    // "bob".
    EXPECT_EQ(pages[0].title, "BOB: 1/8/24 to 1/14/24");
    std::vector<std::string> lines;
    // Each row is joined into one string, so a single comparison checks order and content; of a
    // description only the first line is left.
    for (const auto& l : pages[0].lines)
        lines.push_back(l.day + " " + l.time + " " + l.other + " " + l.name + " " + l.desc);
    EXPECT_EQ(lines,
              (std::vector<std::string>{"1/8/24 7:00–8:30 Acme Early start ", "1/8/24 14:00–15:30 Acme Survey roof ",
                                        "1/9/24 9:00–10:30 Müller GmbH Fit boiler Bring the (big) spanner"}));
    ASSERT_EQ(pages[1].lines.size(), 1u);
    EXPECT_EQ(pages[1].lines[0].name, "Tokyo call");

    // Without names: everyone with tasks in the range; by client the other column is the member.
    const auto byClient =
        messaging::schedulePages(store.tasks.toVector(), WeekGrouping::Client, {}, cal.make(2024, 1, 8), 2, cal);
    // Two days cover the 8th and 9th. Acme keeps Survey roof and Early start, since its other
    // tasks are closed, hidden or later, and Müller GmbH has Fit boiler.
    ASSERT_EQ(byClient.size(), 2u);
    EXPECT_EQ(byClient[0].person, "Acme");
    EXPECT_EQ(byClient[0].lines.size(), 2u);
    EXPECT_EQ(byClient[0].lines[0].other, "Bob");
    EXPECT_EQ(byClient[1].person, "Müller GmbH");
}

TEST_F(SchedulePagesTest, CommandLineWritesAPdfThatReadsBack)
{
    const std::string pdf = (testing::environment().home / "bob.pdf").string();
    const testing::CliResult r =
        testing::runCli({"schedule", "pdf", "--file", taskFile.string(), "--team-member", "Bob", "--team-member", "Ann",
                         "--from", "2024-01-08", "--days", "7", "--output", pdf});
    ASSERT_EQ(r.status, 0) << r.err;
    // The four tasks are Bob's three and Ann's one.
    EXPECT_EQ(r.out, "Wrote " + pdf + ": 2 schedule(s), 4 task(s)\n");
    const std::string text = pdfText(pdf);
    // Each text is looked for by itself, because the spacing between columns depends on the page
    // layout.
    for (const char* want : {"Bob: 1/8/24 to 1/14/24", "Day", "Time", "Client", "Task", "Description", "7:00–8:30",
                             "Early start", "14:00–15:30", "Survey roof", "Müller GmbH", "Bring the (big) spanner",
                             "Ann: 1/8/24 to 1/14/24", "Tokyo call"})
        EXPECT_NE(text.find(want), std::string::npos) << want << " in\n" << text;
    for (const char* absent : {"Closed job", "Hidden job", "Next week", "second line"})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent;
    // Ann's page is the second; what Latin-1 lacks shows as "?".
    const auto feed = text.find('\f');
    // pdftotext ends each page with a form feed, so whatever is found after the first one is not
    // on Bob's page.
    ASSERT_NE(feed, std::string::npos);
    EXPECT_NE(text.find("Ann:", feed), std::string::npos);
    // The description 東京 has two characters, which gives two question marks.
    EXPECT_NE(text.find("??", feed), std::string::npos);
}

TEST_F(SchedulePagesTest, ALongScheduleRunsOnToMorePages)
{
    auto& cal = platform::calendar();
    // With the two open tasks Bob already has on the 8th this makes 82 rows for one day, more than
    // a sheet holds.
    for (int i = 0; i < 80; ++i)
        store.addTask("", cal.make(2024, 1, 8), "Job " + std::to_string(i), "", {}, cal.make(2024, 1, 8), 0, 0, "", "",
                      false, 8, 0, 9, 0, "Acme", "Bob");
    const auto pages = messaging::schedulePages(store.tasks.toVector(), WeekGrouping::TeamMember, {"Bob"},
                                                cal.make(2024, 1, 8), 1, cal);
    const std::string pdf = (testing::environment().home / "long.pdf").string();
    // schedulePages() gives one entry per person however long it is; the split into sheets, with
    // "(continued)" in the title, happens in schedulePdf().
    testing::writeBytes(pdf, messaging::schedulePdf(pages, WeekGrouping::TeamMember));
    const std::string text = pdfText(pdf);
    EXPECT_NE(text.find("Bob: 1/8/24 to 1/8/24 (continued)"), std::string::npos) << text;
    // The first, a middle and the last job are looked for, so rows lost at a page break or at the
    // end would show.
    for (const char* job : {"Job 0", "Job 40", "Job 79"})
        EXPECT_NE(text.find(job), std::string::npos) << job;
}

TEST_F(SchedulePagesTest, CommandLineRefusesAnIncompleteRequest)
{
    const std::string file = taskFile.string();
    // Each case breaks one rule: nobody named, both kinds named, no start day, zero days, no
    // output. The message is only the part of the error text that must appear.
    const struct
    {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--from", "2024-01-08", "--output", "x.pdf"}, "give --team-member NAME or --client NAME"},
        {{"--team-member", "Bob", "--client", "Acme", "--from", "2024-01-08", "--output", "x.pdf"},
         "give --team-member"},
        {{"--team-member", "Bob", "--output", "x.pdf"}, "--from is required"},
        {{"--team-member", "Bob", "--from", "2024-01-08", "--days", "0", "--output", "x.pdf"}, "--days needs"},
        {{"--team-member", "Bob", "--from", "2024-01-08"}, "--output"},
    };
    for (const auto& c : cases) {
        // The shared start of the command is put before the options of the case, so each case
        // lists only what matters to it.
        std::vector<std::string> args{"schedule", "pdf", "--file", file};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const testing::CliResult r = testing::runCli(args);
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

} // namespace
} // namespace tamsel
