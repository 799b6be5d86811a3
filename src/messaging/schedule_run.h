#pragma once

#include "messaging/sms_gateway.h"
#include "model/task.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tamsel::messaging {

/// Progress of the schedule run in progress, shared by the whole program: the product of the current
/// recipient's and the current task's positions (from 1), and the number of (recipient, task) pairs
/// that matched.
extern std::atomic<std::int64_t> progressIndex;
extern std::atomic<std::int64_t> schedulesSent;

enum class RunKind
{
    Clients,
    TeamMembers
};

/// A recipient as it was when the run started.
struct Recipient
{
    std::optional<std::string> name;
    std::string phoneNo;
};

/// Everything a run works with, taken when it starts.
struct RunInput
{
    RunKind kind = RunKind::Clients;
    std::vector<Recipient> recipients;
    /// The names of the recipients left out because they have no phone number, in their order.
    std::vector<std::string> withoutNumber;
    std::vector<task> tasks; ///< sorted by start date, earliest first, stably
    TimePoint firstDay = 0;
    TimePoint lastDay = 0;
    /// One text per recipient (header, task lines, footer) instead of one message each.
    bool oneMessage = false;

    std::int64_t maximum() const { return std::int64_t(recipients.size()) * std::int64_t(tasks.size()); }
};

/// A run's input with a copy of `tasks` sorted stably by start date, one message per recipient as
/// the settings say. A recipient named again (the
/// same name in any letter case, at the same number) is dropped: it would get every message twice.
/// Outside test mode a recipient without a phone number is left out and named in `withoutNumber`:
/// every message to it would only be refused, and the callers warn before the run starts.
/// A task that repeats by a rule in `rules` (by key) counts once for each of its occurrences in the
/// range.
RunInput makeRunInput(RunKind kind, std::vector<Recipient> recipients, const std::vector<task>& tasks,
                      TimePoint firstDay, TimePoint lastDay, const std::map<std::string, std::string>& rules = {});

/// The header message: title, line feed, "Client Schedule: " or "Team Member Schedule: ", the name
/// as written in the first counted task, line feed, first day "-" last day, line feed, carriage return.
std::string headerText(RunKind kind, const std::string& title, const std::string& name, TimePoint firstDay,
                       TimePoint lastDay);
/// The task line: start day, time, "-", due day, time, name, "-", the other party.
std::string taskLineText(RunKind kind, const task& t);
/// A recipient's whole schedule as one text: the header, each task line and the footer (when not
/// empty), one a line, without the line ends that close each message.
std::string oneMessageText(const std::string& header, const std::vector<std::string>& lines, const std::string& footer);
/// A text in as few messages of at most `limit` user-perceived characters as it takes: cut after a
/// line where that needs no more messages than cutting at the limit, at the limit otherwise.
std::vector<std::string> splitMessage(std::string_view text, std::size_t limit = 160);

/// The task matches a recipient: the recipient has a name equal to the task's client (client run)
/// or team member (team member run), ignoring case.
bool taskMatches(RunKind kind, const task& t, const Recipient& r);

/// One message of a run, for the run report and the preview.
struct ReportEntry
{
    enum class Kind
    {
        Header,
        TaskLine,
        Footer,
        Schedule, ///< header, tasks and footer in one text (or one part of it)
    };
    enum class State
    {
        Composed, ///< preview: would be sent
        NotSent,  ///< messaging was switched off, or the address could not be formed
        Waiting,  ///< handed to the gateway, no answer yet
        Answered  ///< the gateway's answer (or a transport error) is in `answer`
    };
    Kind kind = Kind::TaskLine;
    std::string recipient; ///< the recipient's name ("" when absent)
    std::string number;    ///< where the message went (the test number in test mode)
    std::string text;      ///< as sent: cut to 160 characters
    State state = State::Composed;
    std::string note; ///< why it was not sent
    SmsAnswer answer;
};

/// How the messages of a run fared so far.
struct RunTally
{
    std::size_t messages = 0;
    std::size_t accepted = 0;
    std::size_t refused = 0; ///< the gateway answered with an error
    std::size_t failed = 0;  ///< no usable answer (transport error, time-out), or refused before it was sent
    std::size_t notSent = 0; ///< messaging was switched off, or a preview
    std::size_t waiting = 0; ///< handed to the gateway, no answer yet
    /// "Refused or failed: 2 of 8 messages", then "; waiting for an answer: 3" and "; not sent: 1"
    /// when there are such.
    std::string text() const;
};

/// Every message of one run with what became of it. Answers arrive on the gateway's thread, so the
/// report is safe to read and fill from several threads.
class RunReport
{
public:
    std::size_t add(ReportEntry entry);
    void answer(std::size_t index, const SmsAnswer& answer);
    std::vector<ReportEntry> entries() const;
    std::size_t size() const;
    std::size_t waiting() const;
    /// Waits until no message waits for its answer any more, or the time-out passes.
    bool waitForAnswers(std::chrono::milliseconds timeout) const;
    /// Every message reached the gateway and was accepted by it (true for an empty run).
    bool allAccepted() const;
    RunTally tally() const;
    /// Plain text, one block per message, for the screen, the command line and a saved file.
    std::string text() const;
    /// Called (on any thread) after each change.
    void setOnChange(std::function<void()> onChange);

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<ReportEntry> m_entries;
    std::function<void()> m_onChange;
};

/// One line per entry state for the screens ("Accepted (HTTP 201)", "Refused: ...").
std::string entryOutcome(const ReportEntry& e);
/// `entryOutcome` as a message, for the window's translation.
platform::Message entryOutcomeMessage(const ReportEntry& e);

/// Composes the run without sending anything: the messages in the order a run would send them,
/// with the recipient number test mode would use, each cut to 160 characters. Reads the title,
/// the footer and test mode from the settings. Touches neither counter.
std::vector<ReportEntry> previewRun(const RunInput& input);

/// The final counts of a run.
struct RunSummary
{
    std::int64_t steps = 0;         ///< `progressIndex` at the end
    std::int64_t schedulesSent = 0; ///< `schedulesSent` at the end
    bool stopped = false;           ///< the program quit before the run ended
    /// "Steps Performed:6 Schedules Sent:4"
    std::string text() const;
};

/// A schedule run on two worker threads: the sender, which walks recipients and tasks and sends
/// through `sendSmsMessage` (paced by its pause), and a monitor, which mirrors `progressIndex`.
/// Only one run sends at a time in the program; the summary is reported after the sender has
/// handed over its last message.
class ScheduleRun : public std::enable_shared_from_this<ScheduleRun>
{
public:
    struct Callbacks
    {
        /// `progressIndex` changed (monitor thread).
        std::function<void(std::int64_t progress)> progress;
        /// The run ended (monitor thread), after the last message and footer were handed over.
        std::function<void(const RunSummary&)> finished;
    };

    /// Starts a run and resets both counters. Nothing starts, with the reason in `refusal`, while
    /// another run is still sending, or when messaging is on and the stored gateway address or SID
    /// cannot form a request address (every message would be refused).
    static std::shared_ptr<ScheduleRun> start(RunInput input, Callbacks callbacks, std::string* refusal = nullptr);
    /// A run is in progress somewhere in the program.
    static bool active();
    /// Stops the run in progress (the program is quitting): pauses end, no further message is sent,
    /// both threads are joined. Also ends the gateway's requests in flight.
    static void shutdownAll();

    ~ScheduleRun();
    ScheduleRun(const ScheduleRun&) = delete;
    ScheduleRun& operator=(const ScheduleRun&) = delete;

    const RunInput& input() const { return m_input; }
    std::int64_t maximum() const { return m_maximum; }
    std::shared_ptr<RunReport> report() const { return m_report; }
    bool finished() const { return m_finished.load(); }
    /// The recipient the sender is working on (the last one once the run has ended).
    Recipient processing() const;
    /// Blocks until both workers have ended.
    void wait();

private:
    ScheduleRun(RunInput input, Callbacks callbacks);
    void send();
    void monitor();
    void stop();

    RunInput m_input;
    Callbacks m_callbacks;
    std::int64_t m_maximum = 0;
    std::shared_ptr<RunReport> m_report;
    std::atomic<bool> m_senderDone{false};
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_stop{false};
    std::thread m_monitor;
    std::thread m_sender;
    std::mutex m_joinMutex;
    mutable std::mutex m_processingMutex;
    Recipient m_processing;
};

/// Ends everything messaging keeps running: the run in progress and the gateway's loader.
void shutdownMessaging();

} // namespace tamsel::messaging
