/*
 * Composes the schedule messages of a run and sends them. A prepared input is walked recipient by
 * recipient and task by task, producing a header, task lines and a footer, and the same walk
 * serves both the preview and the real run. A real run has two threads: the sender records each
 * message in a shared report and hands it to the gateway, while the monitor polls the progress
 * counters and calls the callbacks. The counters are global, so one run at a time is allowed,
 * which a mutex around the current run enforces. Answers may arrive late, so the report can
 * outlive the run.
 */
#include "messaging/schedule_run.h"

#include "model/recurrence.h"

#include "messaging/messaging_settings.h"
#include "model/ui_util.h"
#include "platform/log.h"
#include "platform/services.h"
#include "platform/text.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace tamsel::messaging {

// Both counters are written by the sender thread and read by the monitor. ScheduleRun::start
// resets them before it creates the threads.
std::atomic<std::int64_t> progressIndex{1};
std::atomic<std::int64_t> schedulesSent{0};

namespace {

// The side of the task that a run is addressed to; otherParty gives the opposite side, which ends
// the task line.
const std::string& matchField(RunKind kind, const task& t)
{
    return kind == RunKind::Clients ? t.client : t.teamMember;
}

const std::string& otherParty(RunKind kind, const task& t)
{
    return kind == RunKind::Clients ? t.teamMember : t.client;
}

const char* kindName(ReportEntry::Kind k)
{
    switch (k) {
    case ReportEntry::Kind::Header:
        return "Header";
    case ReportEntry::Kind::TaskLine:
        return "Task";
    case ReportEntry::Kind::Footer:
        return "Footer";
    case ReportEntry::Kind::Schedule:
        return "Schedule";
    }
    return "";
}

/// Walks a run as the sender does, calling `deliver` for each message in order. `stop` is asked
/// before each task; `counting` moves the program-wide counters.
template <typename Deliver, typename Stop, typename OnRecipient>
void walkRun(const RunInput& in, bool counting, Deliver deliver, Stop stop, OnRecipient onRecipient)
{
    auto& s = platform::settings();
    const bool teamRun = in.kind == RunKind::TeamMembers;
    if (counting && teamRun)
        TAMSEL_TRACE("Schedules sent at the start: " << schedulesSent.load());
    // With one message per recipient the parts are gathered and go out together at its end.
    std::string header;
    std::vector<std::string> lines;
    // Sends a part at once, or keeps it when the recipient gets one text. The footer does not pass
    // through here; it is handled after the last task.
    auto part = [&](ReportEntry::Kind kind, const Recipient& r, std::string text) {
        if (!in.oneMessage)
            deliver(kind, r, text);
        else if (kind == ReportEntry::Kind::Header)
            header = std::move(text);
        else
            lines.push_back(std::move(text));
    };
    for (std::size_t ri = 0; ri < in.recipients.size(); ++ri) {
        const Recipient& r = in.recipients[ri];
        bool matched = false;
        // Both buffers are emptied for each recipient, or the lines gathered for one would go out
        // to the next.
        header.clear();
        lines.clear();
        onRecipient(r);
        TAMSEL_TRACE("Recipient: " << r.name.value_or("") << " " << r.phoneNo);
        if (counting && teamRun)
            TAMSEL_TRACE("Schedules sent: " << schedulesSent.load());
        for (std::size_t ti = 0; ti < in.tasks.size(); ++ti) {
            // Leaves the whole walk, not just this recipient: parts already gathered for a single
            // message and a footer still due are dropped.
            if (stop())
                return;
            const task& t = in.tasks[ti];
            if (counting) {
                progressIndex.store(std::int64_t(ri + 1) * std::int64_t(ti + 1));
                TAMSEL_TRACE("Progress: " << progressIndex.load());
                if (teamRun)
                    TAMSEL_TRACE("Schedules sent: " << schedulesSent.load());
            }
            if (!taskMatches(in.kind, t, r))
                continue;
            // Both end days are included. The check is needed here because makeRunInput passes on
            // the tasks unfiltered when there are no recurrence rules.
            if (!(uiUtil().isSameDayOrEarlier(in.firstDay, t.date) && uiUtil().isSameDayOrEarlier(t.date, in.lastDay)))
                continue;
            TAMSEL_TRACE("Task: " << t.name << " for " << matchField(in.kind, t) << " to " << r.phoneNo);
            // The header waits for the first matching task, so a recipient with no tasks in the
            // range gets no message. The name in it is spelled as in that task, which may differ
            // in case from the recipient's.
            if (!matched)
                part(ReportEntry::Kind::Header, r,
                     headerText(in.kind, s.getString(kMessageTitleKey), matchField(in.kind, t), in.firstDay,
                                in.lastDay));
            matched = true;
            if (counting) {
                // Counts matching tasks, not messages: three tasks add 3, although with header and
                // footer five messages may go out.
                ++schedulesSent;
                if (teamRun)
                    TAMSEL_TRACE("Schedules sent: " << schedulesSent.load());
            }
            part(ReportEntry::Kind::TaskLine, r, taskLineText(in.kind, t));
        }
        if (matched) {
            // Title and footer are read from the settings as the walk goes on, so an edit during a
            // run affects the messages composed after it.
            const std::string footer = s.getString(kMessageFooterKey);
            if (in.oneMessage) {
                // The composed text is a temporary that is gone once the loop begins; the pieces
                // are strings of their own, so they remain valid.
                for (const std::string& piece : splitMessage(oneMessageText(header, lines, footer)))
                    deliver(ReportEntry::Kind::Schedule, r, piece);
            } else if (!footer.empty()) {
                deliver(ReportEntry::Kind::Footer, r, footer);
            }
        }
    }
    if (counting && teamRun)
        TAMSEL_TRACE("Schedules sent at the end: " << schedulesSent.load());
}

// Guards g_current and the start of a run. A finished run stays in g_current until the next start
// takes it out.
std::mutex g_runMutex;
std::shared_ptr<ScheduleRun> g_current;

/// A message of a run as the report lists it: its recipient, the number it goes to (the test number
/// in test mode) and its text as the gateway will send it.
ReportEntry composedEntry(ReportEntry::Kind kind, const Recipient& r, const std::string& text)
{
    auto& s = platform::settings();
    ReportEntry e;
    e.kind = kind;
    e.recipient = r.name.value_or("");
    // The switch is read for every message, so the number listed follows the setting at that
    // moment.
    e.number = s.getBool(kOverwriteKey) ? s.getString(kTestPhoneNoKey) : r.phoneNo;
    e.text = cutMessage(text);
    return e;
}

} // namespace

RunInput makeRunInput(RunKind kind, std::vector<Recipient> recipients, const std::vector<task>& tasks,
                      TimePoint firstDay, TimePoint lastDay, const std::map<std::string, std::string>& rules)
{
    RunInput in;
    in.kind = kind;
    std::set<std::pair<std::optional<std::string>, std::string>> seen;
    // In test mode every message goes to the test number, so a recipient without one is still shown.
    const bool testMode = platform::settings().getBool(kOverwriteKey);
    // The vector was taken by value, so accepted recipients can be moved out of it.
    for (Recipient& r : recipients) {
        // A number of blanks or tabs counts as none. Such recipients are set aside by name and
        // take no part in the run; this happens before the duplicate check, so the same name can
        // be listed twice.
        if (!testMode && r.phoneNo.find_first_not_of(" \t") == std::string::npos) {
            in.withoutNumber.push_back(r.name.value_or(""));
            continue;
        }
        // Duplicates share both the name, ignoring case, and the exact number: "Ann" and "ann"
        // with one number are kept once, while Ann with a second number gets the messages there
        // too. A missing name differs from an empty one.
        auto key = std::make_pair(r.name ? std::optional(platform::lowerCase(*r.name)) : std::nullopt, r.phoneNo);
        if (seen.insert(std::move(key)).second)
            in.recipients.push_back(std::move(r));
    }
    in.tasks = rules.empty() ? tasks : recurrence::withOccurrences(tasks, rules, firstDay, lastDay);
    // The walk goes through the tasks in this order, so it is also the order of the task lines.
    // Tasks with equal dates stay as they came.
    std::stable_sort(in.tasks.begin(), in.tasks.end(), [](const task& a, const task& b) { return a.date < b.date; });
    in.firstDay = firstDay;
    in.lastDay = lastDay;
    // Fixed for the whole run, unlike title and footer: a change halfway would mix gathered and
    // separate parts.
    in.oneMessage = platform::settings().getBool(kOneMessageKey);
    return in;
}

std::string headerText(RunKind kind, const std::string& title, const std::string& name, TimePoint firstDay,
                       TimePoint lastDay)
{
    auto& cal = platform::calendar();
    // The text ends in a line feed and a carriage return, which oneMessageText and RunReport::text
    // strip again.
    return title + "\n" + (kind == RunKind::Clients ? "Client Schedule: " : "Team Member Schedule: ") + name + "\n" +
           cal.shortDate(firstDay) + "-" + cal.shortDate(lastDay) + "\n\r";
}

std::string oneMessageText(const std::string& header, const std::vector<std::string>& lines, const std::string& footer)
{
    // Takes trailing line ends off each part, so that joining adds exactly one line feed. The
    // header "T\n\r", the lines "a" and "b" and the footer "F" become "T\na\nb\nF".
    auto trimmed = [](std::string_view s) {
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.remove_suffix(1);
        return s;
    };
    std::string out(trimmed(header));
    for (const std::string& line : lines)
        out.append(out.empty() ? "" : "\n").append(trimmed(line));
    if (!footer.empty())
        out.append(out.empty() ? "" : "\n").append(trimmed(footer));
    return out;
}

std::vector<std::string> splitMessage(std::string_view text, std::size_t limit)
{
    // The limit counts graphemes, so a piece does not end inside a character of several bytes. The
    // text size is added as a final start, which lets starts[count] mark the end of the last
    // piece.
    std::vector<std::size_t> starts = platform::graphemeStarts(text);
    const std::size_t count = starts.size();
    starts.push_back(text.size());
    std::vector<std::string> hard, byLine;
    // With a limit of 0 the loops below would not advance.
    if (limit == 0)
        return hard;
    for (std::size_t g = 0; g < count; g += limit)
        hard.emplace_back(text.substr(starts[g], starts[std::min(count, g + limit)] - starts[g]));
    // The same, but each piece ends after the last line feed within the limit where it has one.
    for (std::size_t g = 0; g < count;) {
        std::size_t end = std::min(count, g + limit);
        // Only a piece with text after it looks for a line end. The search runs backwards from the
        // limit and stops before a piece that would hold nothing but a line feed.
        if (end < count)
            for (std::size_t k = end; k > g + 1; --k)
                if (text[starts[k] - 1] == '\n') {
                    end = k;
                    break;
                }
        std::string_view piece = text.substr(starts[g], starts[end] - starts[g]);
        // The break between two messages replaces the line feed; a piece made of a single line
        // feed is left as it is, so it does not become empty.
        if (piece.size() > 1 && piece.back() == '\n')
            piece.remove_suffix(1);
        byLine.emplace_back(piece);
        g = end;
    }
    // Breaking at line ends is used only if it costs no extra message. "aaa\nbbb\ncc" with a limit
    // of 5 gives three pieces by line but two when cut hard, so the hard cut is returned.
    return byLine.size() <= hard.size() ? byLine : hard;
}

std::string taskLineText(RunKind kind, const task& t)
{
    auto& cal = platform::calendar();
    // The part before the hyphen is the task's date and start time, the part after it the due date
    // and end time; the name and the other party follow.
    return cal.shortDate(t.date) + " " + uiUtil().timeText(t.startHour, t.startMin) + "-" + cal.shortDate(t.due) + " " +
           uiUtil().timeText(t.endHour, t.endMin) + " " + t.name + "-" + otherParty(kind, t);
}

bool taskMatches(RunKind kind, const task& t, const Recipient& r)
{
    // A recipient with no name at all matches no task; otherwise upper and lower case make no
    // difference.
    return r.name && platform::lowerCase(matchField(kind, t)) == platform::lowerCase(*r.name);
}

// --- report -------------------------------------------------------------------------------------------

std::size_t RunReport::add(ReportEntry entry)
{
    // The callback is copied under the lock and called after it is released. It can therefore read
    // the report, whose methods take the same mutex, without blocking itself.
    std::function<void()> notify;
    std::size_t index;
    {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(std::move(entry));
        // The sender keeps this index to file the answer later. It stays valid because entries are
        // appended and not removed or reordered.
        index = m_entries.size() - 1;
        notify = m_onChange;
    }
    m_changed.notify_all();
    if (notify)
        notify();
    return index;
}

void RunReport::answer(std::size_t index, const SmsAnswer& answer)
{
    std::function<void()> notify;
    {
        std::lock_guard lock(m_mutex);
        // An index without an entry is ignored and notifies nobody. A second answer for the same
        // entry replaces the first.
        if (index >= m_entries.size())
            return;
        m_entries[index].state = ReportEntry::State::Answered;
        m_entries[index].answer = answer;
        notify = m_onChange;
    }
    m_changed.notify_all();
    if (notify)
        notify();
}

std::vector<ReportEntry> RunReport::entries() const
{
    // Returns a copy, so the caller can go through it while answers still come in.
    std::lock_guard lock(m_mutex);
    return m_entries;
}

std::size_t RunReport::size() const
{
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

std::size_t RunReport::waiting() const
{
    std::lock_guard lock(m_mutex);
    return std::size_t(std::count_if(m_entries.begin(), m_entries.end(),
                                     [](const ReportEntry& e) { return e.state == ReportEntry::State::Waiting; }));
}

bool RunReport::waitForAnswers(std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    // The mutex is released while waiting, so answers can be filed. The result is true once no
    // entry is waiting, at once for an empty report, and false if the time runs out first. Entries
    // previewed or not sent do not hold it up.
    return m_changed.wait_for(lock, timeout, [&] {
        return std::none_of(m_entries.begin(), m_entries.end(),
                            [](const ReportEntry& e) { return e.state == ReportEntry::State::Waiting; });
    });
}

bool RunReport::allAccepted() const
{
    std::lock_guard lock(m_mutex);
    // One entry that is unsent, waiting or refused makes this false; an empty report gives true.
    return std::all_of(m_entries.begin(), m_entries.end(), [](const ReportEntry& e) {
        return e.state == ReportEntry::State::Answered && e.answer.accepted();
    });
}

RunTally RunReport::tally() const
{
    // All counts are taken under one lock, so accepted, refused, failed, waiting and notSent add
    // up to messages.
    std::lock_guard lock(m_mutex);
    RunTally t;
    t.messages = m_entries.size();
    for (const ReportEntry& e : m_entries) {
        switch (e.state) {
        case ReportEntry::State::Composed:
        case ReportEntry::State::NotSent:
            ++t.notSent;
            break;
        case ReportEntry::State::Waiting:
            ++t.waiting;
            break;
        case ReportEntry::State::Answered:
            // An answer that is not accepted counts as refused if the transfer took place, and as
            // failed if it did not.
            ++(e.answer.accepted() ? t.accepted : e.answer.transferred ? t.refused : t.failed);
            break;
        }
    }
    return t;
}

std::string RunTally::text() const
{
    // With 5 messages, 1 refused, 1 failed and 1 waiting the text reads "Refused or failed: 2 of 5
    // messages; waiting for an answer: 1".
    std::string out = "Refused or failed: " + std::to_string(refused + failed) + " of " + std::to_string(messages) +
                      (messages == 1 ? " message" : " messages");
    if (waiting > 0)
        out += "; waiting for an answer: " + std::to_string(waiting);
    if (notSent > 0)
        out += "; not sent: " + std::to_string(notSent);
    return out;
}

void RunReport::setOnChange(std::function<void()> onChange)
{
    // A thread that copied the former callback just before this may still call it afterwards, so
    // whatever that callback refers to must live long enough.
    std::lock_guard lock(m_mutex);
    m_onChange = std::move(onChange);
}

std::string entryOutcome(const ReportEntry& e)
{
    return entryOutcomeMessage(e).text();
}

platform::Message entryOutcomeMessage(const ReportEntry& e)
{
    switch (e.state) {
    case ReportEntry::State::Composed:
        return {TAMSEL_MESSAGE("tamsel::core", "Preview, not sent"), {}};
    case ReportEntry::State::NotSent:
        return {TAMSEL_MESSAGE("tamsel::core", "Not sent: %1"), {e.note}};
    case ReportEntry::State::Waiting:
        return {TAMSEL_MESSAGE("tamsel::core", "Waiting for the gateway"), {}};
    case ReportEntry::State::Answered:
        // The same order of tests as in RunReport::tally, so the wording of an entry agrees with
        // the count it falls under.
        if (e.answer.accepted())
            return {TAMSEL_MESSAGE("tamsel::core", "Accepted (%1)"), {e.answer.summaryMessage()}};
        if (e.answer.transferred)
            return {TAMSEL_MESSAGE("tamsel::core", "Refused (%1)"), {e.answer.summaryMessage()}};
        return {TAMSEL_MESSAGE("tamsel::core", "Failed (%1)"), {e.answer.summaryMessage()}};
    }
    return {};
}

std::string RunReport::text() const
{
    std::ostringstream out;
    // Works on a copy, so the report is not locked while the text is put together.
    const auto all = entries();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const ReportEntry& e = all[i];
        out << i + 1 << ". " << kindName(e.kind) << " to " << (e.recipient.empty() ? "(no name)" : e.recipient) << " <"
            << e.number << ">: " << entryOutcome(e) << '\n';
        // The header ends in a line feed and a carriage return; shown, the text loses both.
        std::string shown = e.text;
        // Carriage returns go first: in a header ending "\n\r" the line feed is at the back only
        // after that, where the loop below can remove it.
        std::erase(shown, '\r');
        while (!shown.empty() && shown.back() == '\n')
            shown.pop_back();
        std::string line;
        std::istringstream lines(shown);
        while (std::getline(lines, line))
            out << "    " << line << '\n';
    }
    return out.str();
}

std::vector<ReportEntry> previewRun(const RunInput& input)
{
    std::vector<ReportEntry> out;
    // Runs the sender's own walk without counting, so a preview shows the same parts in the same
    // order and leaves the counters of a run in progress alone. Nothing is passed to the gateway.
    walkRun(
        input, false,
        [&](ReportEntry::Kind kind, const Recipient& r, const std::string& text) {
            ReportEntry e = composedEntry(kind, r, text);
            e.state = ReportEntry::State::Composed;
            out.push_back(std::move(e));
        },
        [] { return false; }, [](const Recipient&) {});
    return out;
}

std::string RunSummary::text() const
{
    return "Steps Performed:" + std::to_string(steps) + " Schedules Sent:" + std::to_string(schedulesSent);
}

// --- the run ------------------------------------------------------------------------------------------

ScheduleRun::ScheduleRun(RunInput input, Callbacks callbacks)
    : m_input(std::move(input)), m_callbacks(std::move(callbacks)), m_maximum(m_input.maximum()),
      m_report(std::make_shared<RunReport>())
{
}

std::shared_ptr<ScheduleRun> ScheduleRun::start(RunInput input, Callbacks callbacks, std::string* refusal)
{
    // Every refusal goes through here: it is logged, copied to the caller if a string was given,
    // and answered with a null pointer.
    auto refuse = [refusal](std::string why) -> std::shared_ptr<ScheduleRun> {
        platform::logLine("Schedule run not started: " + why);
        if (refusal)
            *refusal = std::move(why);
        return nullptr;
    };
    // Checked once here rather than found again at every message of the run.
    if (platform::settings().getBool(kNotificationsKey))
        if (std::string why = gatewayAddressProblem(); !why.empty())
            return refuse(std::move(why));

    // Declared outside the locked block so that the earlier run is waited for and released after
    // the mutex is free. Its finished callback may still be running and may itself ask active(),
    // which needs that mutex.
    std::shared_ptr<ScheduleRun> previous;
    std::shared_ptr<ScheduleRun> run;
    {
        std::lock_guard lock(g_runMutex);
        if (g_current && !g_current->finished())
            return refuse("another schedule run is still sending");
        previous = std::move(g_current);
        run.reset(new ScheduleRun(std::move(input), std::move(callbacks)));
        g_current = run;
        // Reset before the threads exist, so the monitor cannot report figures left from the
        // previous run.
        progressIndex.store(1);
        schedulesSent.store(0);
        // The threads hold a plain pointer and do not keep the run alive; the destructor must
        // therefore deal with them before the members go.
        run->m_monitor = std::thread([r = run.get()] { r->monitor(); });
        run->m_sender = std::thread([r = run.get()] { r->send(); });
    }
    if (previous)
        previous->wait();
    return run;
}

bool ScheduleRun::active()
{
    std::lock_guard lock(g_runMutex);
    return g_current && !g_current->finished();
}

void ScheduleRun::shutdownAll()
{
    // A copy of the pointer keeps the run alive while the mutex is released. Waiting with the
    // mutex held could deadlock with a callback that calls active().
    std::shared_ptr<ScheduleRun> current;
    {
        std::lock_guard lock(g_runMutex);
        current = g_current;
    }
    // Stop first, then wake the pause: a sender woken before it is told to stop would send the
    // next message on its way out.
    if (current)
        current->stop();
    interruptPauses();
    if (current)
        current->wait();
}

Recipient ScheduleRun::processing() const
{
    // Returned by value, since the sender replaces the recipient whenever it moves on to the next
    // one.
    std::lock_guard lock(m_processingMutex);
    return m_processing;
}

ScheduleRun::~ScheduleRun()
{
    // Asks the sender to end before the joins below, which would otherwise last until every
    // message was out.
    stop();
    if (!finished())
        interruptPauses(); // only at exit: a run still sending is never let go otherwise
    for (std::thread* t : {&m_monitor, &m_sender}) {
        if (!t->joinable())
            continue;
        // A thread cannot join itself, and destroying a std::thread that is still joinable ends
        // the program. So if the last reference is dropped on one of the run's own threads, that
        // thread is detached.
        if (t->get_id() == std::this_thread::get_id())
            t->detach();
        else
            t->join();
    }
}

void ScheduleRun::stop()
{
    // Sets the flag and returns at once. The walk sees it before the next task and the sender
    // before the next message; a pause in progress is not cut short by it.
    m_stop.store(true);
}

void ScheduleRun::wait()
{
    // Two callers must not join the same thread: the second waits here and then finds nothing left
    // to join. A call from one of the run's own threads skips that thread.
    std::lock_guard lock(m_joinMutex);
    for (std::thread* t : {&m_monitor, &m_sender})
        if (t->joinable() && t->get_id() != std::this_thread::get_id())
            t->join();
}

void ScheduleRun::send()
{
    auto& s = platform::settings();
    // The answer callback below holds its own share of the report, so an answer that arrives after
    // the run is gone still has a place to go.
    auto report = m_report;
    walkRun(
        m_input, true,
        [&](ReportEntry::Kind kind, const Recipient& r, const std::string& text) {
            ReportEntry e = composedEntry(kind, r, text);
            // Asked for every message, so switching messaging off during a run turns the rest into
            // "not sent" entries while the walk goes on.
            if (!s.getBool(kNotificationsKey)) {
                e.state = ReportEntry::State::NotSent;
                e.note = "messaging is switched off";
                report->add(std::move(e));
                return;
            }
            // The walk asks for a stop only before a task, so this check catches the footer and
            // the further pieces of a split text.
            if (m_stop.load())
                return;
            // The entry is added before the message is handed over, because the callback needs its
            // index and may run before sendSmsMessage returns.
            e.state = ReportEntry::State::Waiting;
            const std::size_t index = report->add(std::move(e));
            SmsSubmission sub =
                sendSmsMessage(text, r.phoneNo, [report, index](const SmsAnswer& a) { report->answer(index, a); });
            // A message that was not started is answered here with the refusal as its error. Left
            // waiting, it would make waitForAnswers run into its timeout.
            if (!sub.started) {
                SmsAnswer none;
                none.error = sub.refusal;
                report->answer(index, none);
            }
        },
        [&] { return m_stop.load(); },
        [&](const Recipient& r) {
            std::lock_guard lock(m_processingMutex);
            m_processing = r;
        });
    // Set after the walk has returned, whether it reached the end or was stopped; the monitor
    // loops until it sees this.
    m_senderDone.store(true);
}

void ScheduleRun::monitor()
{
    // No progress value is negative, so the first poll always calls the progress callback.
    std::int64_t shown = -1;
    // The summary waits for the sender itself: its last step (the last task line and the footer)
    // is still being sent when progressIndex first reaches the maximum.
    do {
        // Progress is polled, so steps that pass between two polls are not reported one by one.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        const std::int64_t p = progressIndex.load();
        TAMSEL_TRACE("Progress " << p << " of " << m_maximum);
        if (p != shown) {
            shown = p;
            if (m_callbacks.progress)
                m_callbacks.progress(p);
        }
    } while (!m_senderDone.load());
    // Read after the sender is done, so the figures are final.
    RunSummary summary{progressIndex.load(), schedulesSent.load(), m_stop.load()};
    // Covers steps made after the last poll: if that read 5 and the sender then stored 6 and
    // ended, the callback still gets 6 before the summary.
    if (m_callbacks.progress && summary.steps != shown)
        m_callbacks.progress(summary.steps);
    // The flag goes up before the callback, so the run already counts as over while the callback
    // runs, though its thread has not ended yet.
    m_finished.store(true);
    if (m_callbacks.finished)
        m_callbacks.finished(summary);
    std::this_thread::sleep_for(std::chrono::microseconds(500));
}

void shutdownMessaging()
{
    // The run ends first because its sender still hands messages to the gateway; the gateway is
    // shut down once the sender thread has been waited for.
    ScheduleRun::shutdownAll();
    smsGateway()->shutdown();
}

} // namespace tamsel::messaging
