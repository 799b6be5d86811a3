// SPDX-License-Identifier: GPL-3.0-or-later
#include "messaging/schedule_run.h"

#include "messaging/messaging_settings.h"
#include "platform/services.h"
#include "support/test_environment.h"
#include "core/messaging/loopback_gateway.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>

namespace tamsel::messaging {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackGateway;

// The hour defaults to noon, so a plain day(10) lies well inside its day; tests of the range
// borders give hour and minute themselves.
TimePoint day(int d, int hour = 12, int minute = 0)
{
    return platform::calendar().make(2024, 1, d, hour, minute);
}

// The fixed hours give the "09:00AM" and "05:00PM" of the expected texts: the start time goes with
// date, the end time with due. Only date decides whether a task lies in the range.
task makeTask(std::string name, std::string client, std::string teamMember, TimePoint date, TimePoint due)
{
    task t;
    t.name = std::move(name);
    t.client = std::move(client);
    t.teamMember = std::move(teamMember);
    t.date = date;
    t.due = due;
    t.startHour = 9;
    t.endHour = 17;
    return t;
}

/// Records what the monitor reports, safely across threads.
struct Observed
{
    // Guards the fields below that are written by the run's callbacks and read by the test, which
    // may be on different threads.
    std::mutex mutex;
    std::vector<std::int64_t> progress;
    // A promise takes one value, so a summary reported twice would throw instead of passing
    // unnoticed.
    std::promise<RunSummary> summary;
    std::size_t reportSizeAtFinish = 0;
    // Null until the test has stored it, which can only happen after start() has returned the run.
    std::shared_ptr<RunReport> report;
};

// Each test sends real HTTP requests to its own loopback server through a gateway made for it.
// runToEnd() covers the usual path: start, wait for the summary, wait for the run. Answers come in
// later, so a test that looks at them must also wait on the report.
class ScheduleRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The reset comes first, because the lines after it store the account and the address that
        // the run will read.
        testing::resetEnvironment();
        resumePauses();
        // TearDown shuts the gateway down and removes it, so each test needs a new one.
        setSmsGateway(std::make_shared<SmsGateway>(SmsGateway::Options{1000ms, 2000ms}));
        // Messaging is on, the redirect to the test number is off, and there is neither footer nor
        // delay; tests change single keys from here.
        saveMessagingSettings(
            {"AC9", "topsecret", "+15005550006", "Acme Plumbing", "+15550000000", "", true, false, 0});
        // The server picks a free port when it is built, so its address is known only at run time.
        platform::settings().setString(kGatewayUrlKey, server.baseUrl());
    }
    void TearDown() override
    {
        // Runs end before the gateway they hand messages to. The server is a member and is
        // destroyed only after TearDown, so it is still there while the gateway shuts down.
        ScheduleRun::shutdownAll();
        resumePauses();
        smsGateway()->shutdown();
        setSmsGateway(nullptr);
    }

    /// Starts a run and waits for its summary.
    RunSummary runToEnd(const RunInput& in, std::shared_ptr<ScheduleRun>* out = nullptr)
    {
        // The callbacks share ownership, so the record stays alive even if this function returns
        // before the run lets go of them.
        auto seen = std::make_shared<Observed>();
        auto future = seen->summary.get_future();
        auto run = ScheduleRun::start(in, {[seen](std::int64_t p) {
                                               std::lock_guard lock(seen->mutex);
                                               seen->progress.push_back(p);
                                           },
                                           [seen](const RunSummary& s) {
                                               std::lock_guard lock(seen->mutex);
                                               // A run that finishes before the report is stored
                                               // below counts as 0 here. A test that checks this
                                               // size therefore sets a delay, so that the run lasts
                                               // longer than that step.
                                               seen->reportSizeAtFinish = seen->report ? seen->report->size() : 0;
                                               seen->summary.set_value(s);
                                           }});
        // ASSERT_TRUE needs a void function, so the check is followed by a plain early return.
        EXPECT_TRUE(run);
        if (!run)
            return {};
        {
            std::lock_guard lock(seen->mutex);
            // Stored under the lock, as the finish callback may be reading the pointer at this
            // moment.
            seen->report = run->report();
        }
        EXPECT_EQ(future.wait_for(20s), std::future_status::ready);
        // The summary arrives through a callback of the run, so this wait makes sure the run
        // itself is over before the caller starts another.
        run->wait();
        {
            std::lock_guard lock(seen->mutex);
            lastReportSizeAtFinish = seen->reportSizeAtFinish;
        }
        if (out)
            *out = run;
        return future.get();
    }

    LoopbackGateway server;
    testing::LogCapture log;
    // Filled by runToEnd(): how many messages the report held when the finish callback ran.
    std::size_t lastReportSizeAtFinish = 0;
};

TEST_F(ScheduleRunTest, AClientGetsTheHeaderThenEachTaskOfTheRangeThenTheFooter)
{
    // The first pass has no footer, which must leave no empty message behind; the second adds one
    // more message at the end.
    for (const std::string footer : {"", "Call us on 555-0100"}) {
        SCOPED_TRACE("footer \"" + footer + "\"");
        platform::settings().setString(kMessageFooterKey, footer);
        // Also reached on the second pass, and again by the destructor: a repeated stop() finds
        // the thread no longer joinable and skips the join.
        server.stop();
        // A new server per pass starts with no recorded requests, so the counts of the passes do
        // not add up.
        LoopbackGateway fresh;
        platform::settings().setString(kGatewayUrlKey, fresh.baseUrl());

        // In the store's order: the fourth day's task first, so that sorting by date matters.
        std::vector<task> tasks = {makeTask("Late job", "ACME", "Bob", day(13), day(14)),
                                   makeTask("Fit boiler", "ACME", "Bob", day(10, 9), day(10, 17)),
                                   makeTask("Other client", "Zeta", "Bob", day(11), day(11)),
                                   makeTask("Check valves", "ACME", "Ann", day(12, 8), day(13))};
        // Fit boiler at 9:00 lies before the start's 15:00, and Check valves at 8:00 after the
        // end's 1:00, yet both are expected because whole days count. Late job on the 13th is out.
        // The recipient is "Acme", but the header shows "ACME" as the tasks spell it.
        RunInput in = makeRunInput(RunKind::Clients, {{"Acme", "+15551230000"}}, tasks, day(10, 15), day(12, 1));
        std::shared_ptr<ScheduleRun> run;
        RunSummary summary = runToEnd(in, &run);

        std::vector<std::string> expected = {"Acme Plumbing\nClient Schedule: ACME\n1/10/24-1/12/24\n\r",
                                             "1/10/24 09:00AM-1/10/24 05:00PM Fit boiler-Bob",
                                             "1/12/24 09:00AM-1/13/24 05:00PM Check valves-Ann"};
        if (!footer.empty())
            expected.push_back(footer);
        // The run does not wait for the requests, so the test must, before it reads them.
        ASSERT_TRUE(fresh.waitFor(expected.size()));
        // Handed to the gateway in this order; with no pause the answers may come back in any order.
        std::vector<std::string> handed, arrived;
        // The report keeps the order of handing over, which the arrivals at the server cannot
        // prove.
        for (const auto& e : run->report()->entries())
            handed.push_back(e.text);
        EXPECT_EQ(handed, expected);
        for (const auto& r : fresh.requests()) {
            arrived.push_back(r.param("Body"));
            EXPECT_EQ(r.param("To"), "+15551230000");
        }
        // Both lists are sorted, so only the content is compared, whatever order the requests
        // arrived in.
        std::sort(arrived.begin(), arrived.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(arrived, expected);
        // A request seen by the server may still be unanswered on the sending side, and the tally
        // needs the answers.
        ASSERT_TRUE(run->report()->waitForAnswers(5s));
        EXPECT_EQ(run->report()->tally().accepted, expected.size());
        EXPECT_EQ(run->report()->tally().text(),
                  "Refused or failed: 0 of " + std::to_string(expected.size()) + " messages");
        // Only tasks count as schedules sent, not header and footer: two here. The steps are
        // recipient 1 times task position 4, counting tasks left out too.
        EXPECT_EQ(summary.schedulesSent, 2);
        EXPECT_EQ(summary.steps, 4);
        EXPECT_EQ(summary.text(), "Steps Performed:4 Schedules Sent:2");
    }
}

TEST_F(ScheduleRunTest, WithOneMessageEachRecipientGetsItsWholeScheduleTogether)
{
    platform::settings().setString(kMessageFooterKey, "Call us on 555-0100");
    platform::settings().setBool(kOneMessageKey, true);
    std::vector<task> tasks = {makeTask("Fit boiler", "ACME", "Bob", day(10, 9), day(10, 17)),
                               makeTask("Check valves", "ACME", "Ann", day(12, 8), day(13)),
                               makeTask("Other client", "Zeta", "Bob", day(11), day(11))};
    // The setting is changed before the input is made, because makeRunInput() takes it over into
    // oneMessage.
    RunInput in =
        makeRunInput(RunKind::Clients, {{"Acme", "+15551230000"}, {"Zeta", "+15559990000"}}, tasks, day(10), day(12));
    ASSERT_TRUE(in.oneMessage) << "the setting turns it on";
    std::shared_ptr<ScheduleRun> run;
    const RunSummary summary = runToEnd(in, &run);
    // ACME's text runs past 160 characters: the footer, after the last line break, goes on alone.
    const std::vector<std::string> expected = {
        "Acme Plumbing\nClient Schedule: ACME\n1/10/24-1/12/24\n1/10/24 09:00AM-1/10/24 05:00PM Fit boiler-Bob\n"
        "1/12/24 09:00AM-1/13/24 05:00PM Check valves-Ann",
        "Call us on 555-0100",
        "Acme Plumbing\nClient Schedule: Zeta\n1/10/24-1/12/24\n1/11/24 09:00AM-1/11/24 05:00PM Other client-Bob\n"
        "Call us on 555-0100"};
    // ACME's header and tasks take 147 characters; a line feed and the 19 of the footer make 167,
    // over the limit of 160. Zeta's whole text has 120 and goes as one message, so three requests
    // are due.
    ASSERT_TRUE(server.waitFor(3));
    std::vector<std::string> handed;
    for (const auto& e : run->report()->entries())
        handed.push_back(e.text);
    EXPECT_EQ(handed, expected);
    std::vector<std::string> bodies;
    for (const auto& r : server.requests())
        bodies.push_back(r.param("Body"));
    std::sort(bodies.begin(), bodies.end());
    std::vector<std::string> sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(bodies, sorted);
    // Two tasks for ACME and one for Zeta; that there are also three messages is a coincidence of
    // this data.
    EXPECT_EQ(summary.schedulesSent, 3) << "the tasks are counted as before";

    // Off (the default): the header, each task and the footer one by one.
    platform::settings().setBool(kOneMessageKey, false);
    // The header, ACME's two tasks and the footer make four. The preview composes them without
    // sending.
    EXPECT_EQ(previewRun(makeRunInput(RunKind::Clients, {{"Acme", "+1"}}, tasks, day(10), day(12))).size(), 4u);
}

TEST(OneMessageTest, SplitsIntoAsFewMessagesAsItTakesPreferringLineEnds)
{
    struct Case
    {
        std::string text;
        std::size_t limit;
        std::vector<std::string> parts;
    };
    // Thirty-nine letters, so that a line with its line feed takes forty characters. Four lines
    // without the last feed take 159 and fit in 160.
    const std::string line40(39, 'a');
    // The number of parts is the least possible, and line ends are used only if they do not raise
    // it. With limit 10, 8 + 1 + 8 + 1 + 2 = 20 characters fit in two parts; cutting after the
    // first line would leave 11 and need a third, so the cut falls at the tenth character. An
    // empty text gives no part at all.
    const Case cases[] = {
        {"short", 160, {"short"}},
        {"", 160, {}},
        // Lines fit whole: cut after the last line that fits.
        {"aaaa\nbbbb\ncc", 10, {"aaaa\nbbbb", "cc"}},
        {"aaaaaa\nbbbbbb\ncc", 10, {"aaaaaa", "bbbbbb\ncc"}},
        // Cutting at line ends would need three messages where two do: cut at the limit.
        {"aaaaaaaa\nbbbbbbbb\ncc", 10, {"aaaaaaaa\nb", "bbbbbbb\ncc"}},
        // A line longer than the limit is cut within it.
        {std::string(25, 'x'), 10, {std::string(10, 'x'), std::string(10, 'x'), std::string(5, 'x')}},
        // Characters, not bytes: "é" as two code points is one character.
        {"e\u0301e\u0301e\u0301", 2, {"e\u0301e\u0301", "e\u0301"}},
        // Four lines of forty characters with their line feeds exceed 160: the fourth goes on.
        {line40 + "\n" + line40 + "\n" + line40 + "\n" + line40 + "\n" + line40,
         160,
         {line40 + "\n" + line40 + "\n" + line40 + "\n" + line40, line40}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitMessage(c.text, c.limit), c.parts) << c.text;
    // The line feed a cut falls on is not sent; a long line is cut at the limit.
    EXPECT_EQ(splitMessage(std::string(150, 'y') + "\n" + std::string(200, 'z')),
              (std::vector<std::string>{std::string(150, 'y'), std::string(160, 'z'), std::string(40, 'z')}));
}

TEST_F(ScheduleRunTest, ProgressIsRecipientTimesTaskPositionAndTheSummaryWaitsForTheLastMessage)
{
    platform::settings().setString(kMessageFooterKey, "Bye");
    // The pause keeps the run going long enough for runToEnd() to store the report before the
    // finish callback measures it.
    platform::settings().setInt(kDelayKey, 40);
    std::vector<task> tasks = {makeTask("A", "Ann", "x", day(10), day(10)), makeTask("B", "Bea", "x", day(10), day(10)),
                               makeTask("C", "Ann", "x", day(11), day(11))};
    RunInput in = makeRunInput(RunKind::Clients, {{"Ann", "+1"}, {"Bea", "+2"}}, tasks, day(10), day(11));
    // Two recipients times three tasks, whether or not a task belongs to the recipient.
    EXPECT_EQ(in.maximum(), 6);
    RunSummary summary = runToEnd(in);

    std::vector<std::int64_t> steps;
    // The steps are read from the log; the prefix "Progress: " is ten characters long, and the
    // number follows it.
    for (const auto& line : log.all())
        if (line.rfind("Progress: ", 0) == 0)
            steps.push_back(std::stoll(line.substr(10)));
    // The first recipient gives 1 × 1, 2, 3 and the second 2 × 1, 2, 3. The value falls from 3 to
    // 2 in between, so it must not be taken as steadily rising.
    EXPECT_EQ(steps, (std::vector<std::int64_t>{1, 2, 3, 2, 4, 6}));
    // The steps show the last product, 2 × 3; the three schedules are A and C for Ann and B for
    // Bea.
    EXPECT_EQ(summary.text(), "Steps Performed:6 Schedules Sent:3");
    // Ann: header, A, C, footer; Bea: header, B, footer. All of them were handed over before the summary.
    EXPECT_EQ(lastReportSizeAtFinish, 7u);
    EXPECT_TRUE(server.waitFor(7));
}

TEST_F(ScheduleRunTest, ASecondRunCannotStartWhileOneIsSending)
{
    // With a header and two tasks to send, the pauses keep the first run busy while the second
    // start is tried.
    platform::settings().setInt(kDelayKey, 150);
    std::vector<task> tasks = {makeTask("A", "Ann", "x", day(10), day(10)),
                               makeTask("B", "Ann", "x", day(10), day(10))};
    RunInput in = makeRunInput(RunKind::Clients, {{"Ann", "+1"}}, tasks, day(10), day(10));
    // The run is started without callbacks, which start() accepts.
    auto first = ScheduleRun::start(in, {});
    ASSERT_TRUE(first);
    EXPECT_TRUE(ScheduleRun::active());
    std::string refusal;
    EXPECT_FALSE(ScheduleRun::start(in, {}, &refusal)) << "the first run is still pausing between its messages";
    EXPECT_EQ(refusal, "another schedule run is still sending");
    // The place is free again once wait() returns, so the next start can follow at once.
    first->wait();
    EXPECT_FALSE(ScheduleRun::active());
    auto second = ScheduleRun::start(in, {});
    EXPECT_TRUE(second);
    second->wait();
}

TEST_F(ScheduleRunTest, TestModeRedirectsEveryMessageAlsoForARecipientWithoutANumber)
{
    // With this switch every message goes to the number saved in SetUp, so the recipient's empty
    // number does not matter and he is not left out.
    platform::settings().setBool(kOverwriteKey, true);
    std::vector<task> tasks = {makeTask("A", "Ann", "Tom", day(10), day(10))};
    std::shared_ptr<ScheduleRun> run;
    runToEnd(makeRunInput(RunKind::TeamMembers, {{"tom", ""}}, tasks, day(10), day(10)), &run);
    ASSERT_TRUE(server.waitFor(2));
    for (const auto& r : server.requests())
        EXPECT_EQ(r.param("To"), "+15550000000");
    const auto entries = run->report()->entries();
    ASSERT_EQ(entries.size(), 2u);
    // The recipient was given as "tom"; the header takes the spelling of the task.
    EXPECT_EQ(entries[0].text, "Acme Plumbing\nTeam Member Schedule: Tom\n1/10/24-1/10/24\n\r");
    // In a run for team members the line ends with the client; in one for clients it ends with the
    // team member.
    EXPECT_EQ(entries[1].text, "1/10/24 09:00AM-1/10/24 05:00PM A-Ann");
    EXPECT_EQ(entries[1].number, "+15550000000");
}

TEST_F(ScheduleRunTest, ARecipientWithoutANumberIsLeftOutAndNamed)
{
    std::vector<task> tasks = {makeTask("A", "Ann", "Tom", day(10), day(10)),
                               makeTask("B", "Bea", "Tom", day(10), day(10))};
    // Three ways to have no usable number or none at all are mixed with one good one: an empty
    // number, a number of blanks, and Bea's.
    const RunInput in =
        makeRunInput(RunKind::Clients, {{"Ann", ""}, {"Bea", "+15551230000"}, {"Cy", "  "}}, tasks, day(10), day(10));
    // Cy is named although no task is his: the number is checked without regard to the tasks.
    EXPECT_EQ(in.withoutNumber, (std::vector<std::string>{"Ann", "Cy"}));
    ASSERT_EQ(in.recipients.size(), 1u);
    runToEnd(in);
    ASSERT_TRUE(server.waitFor(2));
    // waitFor() returns as soon as two have arrived, so a surplus message needs a moment to show
    // up.
    std::this_thread::sleep_for(50ms);
    ASSERT_EQ(server.count(), 2u) << "Bea's header and task line only";
    for (const auto& r : server.requests())
        EXPECT_EQ(r.param("To"), "+15551230000");
}

TEST_F(ScheduleRunTest, RunsThatSendNothing)
{
    std::vector<task> tasks = {makeTask("A", "Ann", "x", day(10), day(10))};
    struct Case
    {
        const char* what;
        RunInput in;
        const char* summary;
    };
    // The last three cases have one recipient and one task, so their single step is 1 × 1. Without
    // recipients or tasks that product would be 0, but the summary still says 1.
    const std::vector<Case> cases = {
        {"no recipient", makeRunInput(RunKind::Clients, {}, tasks, day(10), day(10)),
         "Steps Performed:1 Schedules Sent:0"},
        {"no task", makeRunInput(RunKind::Clients, {{"Ann", "+1"}}, {}, day(10), day(10)),
         "Steps Performed:1 Schedules Sent:0"},
        {"first day after the last", makeRunInput(RunKind::Clients, {{"Ann", "+1"}}, tasks, day(11), day(9)),
         "Steps Performed:1 Schedules Sent:0"},
        {"recipient without a name", makeRunInput(RunKind::Clients, {{std::nullopt, "+1"}}, tasks, day(1), day(30)),
         "Steps Performed:1 Schedules Sent:0"},
        {"name matches no task", makeRunInput(RunKind::Clients, {{"Bea", "+1"}}, tasks, day(1), day(30)),
         "Steps Performed:1 Schedules Sent:0"},
    };
    platform::settings().setString(kMessageFooterKey, "footer never goes alone");
    for (const Case& c : cases) {
        // runToEnd() also expects the run to start, so a run with nothing to send must not be
        // refused.
        EXPECT_EQ(runToEnd(c.in).text(), c.summary) << c.what;
    }
    // There is no arrival to wait for, so a short pause gives an unwanted message the chance to be
    // counted.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(server.count(), 0u);
}

TEST_F(ScheduleRunTest, MessagingSwitchedOffCountsTasksButSendsNothing)
{
    platform::settings().setBool(kNotificationsKey, false);
    std::shared_ptr<ScheduleRun> run;
    RunSummary s = runToEnd(makeRunInput(RunKind::Clients, {{"Ann", "+1"}},
                                         {makeTask("A", "Ann", "x", day(10), day(10))}, day(10), day(10)),
                            &run);
    // The count says how many tasks were composed for a recipient, not how many went out.
    EXPECT_EQ(s.schedulesSent, 1);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(server.count(), 0u);
    for (const auto& e : run->report()->entries())
        EXPECT_EQ(e.state, ReportEntry::State::NotSent);
    // The header and the task are in the report even though neither was sent.
    EXPECT_EQ(run->report()->size(), 2u);
    // Messages held back are listed apart and do not count as refused or failed.
    EXPECT_EQ(run->report()->tally().text(), "Refused or failed: 0 of 2 messages; not sent: 2");
}

TEST_F(ScheduleRunTest, AGatewayThatNeverAnswersDoesNotStallTheRun)
{
    server.setMode(LoopbackGateway::Mode::Never);
    // These limits replace the shorter ones from SetUp. A run that waited for even one answer
    // would take far longer than the 4 seconds allowed below.
    setSmsGateway(std::make_shared<SmsGateway>(SmsGateway::Options{8000ms, 8000ms}));
    std::vector<task> tasks = {makeTask("A", "Ann", "x", day(10), day(10)),
                               makeTask("B", "Ann", "x", day(10), day(10))};
    const auto t0 = std::chrono::steady_clock::now();
    std::shared_ptr<ScheduleRun> run;
    RunSummary s = runToEnd(makeRunInput(RunKind::Clients, {{"Ann", "+1"}}, tasks, day(10), day(10)), &run);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 4000ms) << "the run does not wait for answers";
    EXPECT_EQ(s.schedulesSent, 2);
    // The 20 seconds leave room for the gateway's own 8-second limits, which must pass before a
    // held request is given up.
    ASSERT_TRUE(run->report()->waitForAnswers(20s));
    EXPECT_FALSE(run->report()->allAccepted());
    // The header fails along with the two tasks, which makes three.
    EXPECT_EQ(run->report()->tally().text(), "Refused or failed: 3 of 3 messages");
    for (const auto& e : run->report()->entries()) {
        // No answer came over at all, unlike a refusal, where the gateway did answer but said no.
        EXPECT_FALSE(e.answer.transferred);
        EXPECT_NE(entryOutcome(e).find("Timeout"), std::string::npos) << entryOutcome(e);
    }
}

TEST_F(ScheduleRunTest, TheReportShowsEachAnswerAndNeverTheSecret)
{
    server.setMode(LoopbackGateway::Mode::Refuse);
    std::shared_ptr<ScheduleRun> run;
    runToEnd(makeRunInput(RunKind::Clients, {{"Ann", "+0"}}, {makeTask("A", "Ann", "x", day(10), day(10))}, day(10),
                          day(10)),
             &run);
    // The report text includes the answers, so it is complete only once they are all in.
    ASSERT_TRUE(run->report()->waitForAnswers(5s));
    const std::string text = run->report()->text();
    // The whole text is compared: a number, the kind of message, name and number of the recipient,
    // the outcome, then the message indented by four spaces. The line feed and carriage return at
    // the end of the header leave no empty line.
    EXPECT_EQ(text,
              "1. Header to Ann <+0>: Refused (HTTP 400, error 21211: The 'To' number  is not a valid phone number.)\n"
              "    Acme Plumbing\n"
              "    Client Schedule: Ann\n"
              "    1/10/24-1/10/24\n"
              "2. Task to Ann <+0>: Refused (HTTP 400, error 21211: The 'To' number  is not a valid phone number.)\n"
              "    1/10/24 09:00AM-1/10/24 05:00PM A-x\n");
    EXPECT_EQ(text.find("topsecret"), std::string::npos);
    EXPECT_FALSE(run->report()->allAccepted());
    EXPECT_EQ(run->report()->tally().text(), "Refused or failed: 2 of 2 messages");
    // The log is searched as well, since the run and the gateway write to it while they handle the
    // account.
    for (const auto& line : log.all())
        EXPECT_EQ(line.find("topsecret"), std::string::npos) << line;
}

TEST_F(ScheduleRunTest, QuittingStopsARunInItsPause)
{
    // A pause of a minute cannot run out during the test, so only the shutdown can end it.
    platform::settings().setInt(kDelayKey, 60000);
    std::vector<task> tasks = {makeTask("A", "Ann", "x", day(10), day(10)),
                               makeTask("B", "Ann", "x", day(10), day(10))};
    // runToEnd() would block until the end, and this test has to act in the middle of the run.
    auto seen = std::make_shared<std::promise<RunSummary>>();
    auto future = seen->get_future();
    auto run = ScheduleRun::start(makeRunInput(RunKind::Clients, {{"Ann", "+1"}}, tasks, day(10), day(10)),
                                  {{}, [seen](const RunSummary& s) { seen->set_value(s); }});
    // Once the header has arrived, what lies ahead of the run is the long pause before the first
    // task.
    ASSERT_TRUE(server.waitFor(1));
    const auto t0 = std::chrono::steady_clock::now();
    shutdownMessaging();
    // Far below the minute of the pause, so waiting it out cannot pass.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 5s);
    ASSERT_EQ(future.wait_for(1s), std::future_status::ready);
    // The summary is reported even for a run that was cut short, and this flag tells it from a
    // complete one.
    EXPECT_TRUE(future.get().stopped);
    EXPECT_EQ(server.count(), 1u) << "no message goes out after the quit";
}

TEST_F(ScheduleRunTest, AnUnusableGatewayAddressIsRefusedOnceBeforeTheRun)
{
    // Plain http is accepted for the loopback server of the other tests, but not for another host.
    platform::settings().setString(kGatewayUrlKey, "http://sms.example.com");
    std::vector<task> tasks = {makeTask("A", "Ann", "x", day(10), day(10)),
                               makeTask("B", "Ann", "x", day(10), day(10))};
    const RunInput in = makeRunInput(RunKind::Clients, {{"Ann", "+1"}, {"ann", "+2"}}, tasks, day(10), day(10));
    // A value no step of this run would give, so any reset or progress would show.
    progressIndex.store(42);
    std::string refusal;
    EXPECT_FALSE(ScheduleRun::start(in, {}, &refusal));
    EXPECT_EQ(refusal, "plain http is only allowed to this machine; use https://");
    // One line for the run as a whole, and none for the single messages: the address is checked
    // before the first is composed.
    EXPECT_EQ(log.countStartingWith("Schedule run not started: plain http"), 1u);
    EXPECT_EQ(log.countStartingWith("SMS not sent"), 0u);
    EXPECT_EQ(progressIndex.load(), 42) << "a refused run resets nothing";
    EXPECT_FALSE(ScheduleRun::active());

    // With messaging switched off nothing would be sent, so the address does not matter.
    platform::settings().setBool(kNotificationsKey, false);
    // "Ann" and "ann" have different numbers and stay two recipients, so two tasks each make four.
    EXPECT_EQ(runToEnd(in).schedulesSent, 4);
    EXPECT_EQ(server.count(), 0u);
}

TEST(ScheduleRecipientsTest, ARecipientNamedTwiceGetsEachMessageOnce)
{
    // There is no fixture here, so the test resets the environment itself. It needs no server, as
    // the preview sends nothing.
    testing::resetEnvironment();
    const std::vector<task> tasks = {makeTask("A", "Ann", "x", day(10), day(10))};
    struct Case
    {
        const char* what;
        std::vector<Recipient> recipients;
        std::vector<std::string> numbers; // of the messages, in order
    };
    // A recipient gets a header and one task, so each number appears twice when it is served once.
    // Two entries are the same if the names match without regard to case and the numbers are
    // equal; another number makes another recipient. Bea has no task and gets nothing, not even a
    // header.
    const std::vector<Case> cases = {
        {"same name and number", {{"Ann", "+1"}, {"Ann", "+1"}}, {"+1", "+1"}},
        {"other letter case", {{"Ann", "+1"}, {"Bea", "+3"}, {"ANN", "+1"}}, {"+1", "+1"}},
        {"same name, two numbers", {{"Ann", "+1"}, {"ann", "+2"}}, {"+1", "+1", "+2", "+2"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> numbers;
        for (const auto& e : previewRun(makeRunInput(RunKind::Clients, c.recipients, tasks, day(10), day(10))))
            numbers.push_back(e.number);
        EXPECT_EQ(numbers, c.numbers) << c.what;
    }
}

struct PreviewCase
{
    const char* what;
    std::vector<task> tasks;
    std::vector<std::string> expected;
};

TEST(SchedulePreviewTest, MatchesByNameIgnoringCaseWithinTheInclusiveDayRange)
{
    testing::resetEnvironment();
    // One-letter title and footer keep the expected texts short while both still take part.
    platform::settings().setString(kMessageTitleKey, "T");
    platform::settings().setString(kMessageFooterKey, "F");
    // The name is spelled as in the first matching task: "ann" even where the next one says "ANN",
    // and "Ann" in the last case.
    const std::string header = "T\nClient Schedule: ann\n1/10/24-1/12/24\n\r";
    // The range is 10 to 12 January and only date is tested against it: a task of the 12th due on
    // the 20th is in, one of the 13th due on the 12th is out. Where nothing matches, the list is
    // empty, without header or footer.
    const std::vector<PreviewCase> cases = {
        {"same date keeps the store's order",
         {makeTask("second", "ann", "x", day(11), day(11)), makeTask("first", "ANN", "x", day(11), day(11))},
         {header, "1/11/24 09:00AM-1/11/24 05:00PM second-x", "1/11/24 09:00AM-1/11/24 05:00PM first-x", "F"}},
        {"the last day at 23:59 counts, the next day does not whatever its due",
         {makeTask("in", "ann", "x", day(12, 23, 59), day(20)), makeTask("out", "ann", "x", day(13, 0, 0), day(12))},
         {header, "1/12/24 09:00AM-1/20/24 05:00PM in-x", "F"}},
        {"the first day at 00:00 counts, the day before does not",
         {makeTask("before", "ann", "x", day(9, 23, 59), day(10)), makeTask("in", "ann", "x", day(10, 0, 0), day(10))},
         {header, "1/10/24 09:00AM-1/10/24 05:00PM in-x", "F"}},
        {"no partial or trimmed match",
         {makeTask("a", "ann ", "x", day(10), day(10)), makeTask("b", "anna", "x", day(10), day(10))},
         {}},
        {"hidden and closed tasks are sent too",
         [] {
             // The fields that makeTask() does not take are set here, in a lambda, so that the
             // case can stay in the list.
             task t = makeTask("done", "Ann", "x", day(10), day(10));
             t.hidden = true;
             t.status = 99;
             return std::vector<task>{t};
         }(),
         {"T\nClient Schedule: Ann\n1/10/24-1/12/24\n\r", "1/10/24 09:00AM-1/10/24 05:00PM done-x", "F"}},
    };
    for (const PreviewCase& c : cases) {
        std::vector<std::string> got;
        for (const auto& e : previewRun(makeRunInput(RunKind::Clients, {{"Ann", "+1"}}, c.tasks, day(10), day(12))))
            got.push_back(e.text);
        EXPECT_EQ(got, c.expected) << c.what;
    }
    // The preview leaves the program-wide counters alone.
    schedulesSent.store(-7);
    previewRun(makeRunInput(RunKind::Clients, {{"Ann", "+1"}}, cases[0].tasks, day(10), day(12)));
    EXPECT_EQ(schedulesSent.load(), -7);
}

TEST(SchedulePreviewTest, TimesUseTheTwelveHourClockAndNonAsciiNamesMatchIgnoringCase)
{
    testing::resetEnvironment();
    // The client is in capitals here and in small letters in the recipient, with an accented first
    // letter: matching that only folds ASCII would find nothing.
    task t = makeTask("Ölwechsel", "ÉLODIE", "Jürgen", day(10), day(10));
    // Five past midnight must show as 12:05AM and half past twelve at noon as 12:30PM; hour 0 is
    // never printed as 00.
    t.startHour = 0;
    t.startMin = 5;
    t.endHour = 12;
    t.endMin = 30;
    auto entries = previewRun(makeRunInput(RunKind::Clients, {{"élodie", "+33"}}, {t}, day(10), day(10)));
    ASSERT_EQ(entries.size(), 2u);
    // No title is set after the reset, but its line feed stays, so the text starts with an empty
    // line.
    EXPECT_EQ(entries[0].text, "\nClient Schedule: ÉLODIE\n1/10/24-1/10/24\n\r");
    EXPECT_EQ(entries[1].text, "1/10/24 12:05AM-1/10/24 12:30PM Ölwechsel-Jürgen");
    EXPECT_EQ(entries[1].number, "+33");
    // Entries of a preview stay in this state, since they are composed but never handed to a
    // gateway.
    EXPECT_EQ(entries[1].state, ReportEntry::State::Composed);
}

} // namespace
} // namespace tamsel::messaging
