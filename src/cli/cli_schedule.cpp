// tamsel-cli schedule send: the sending window's run without a window, for cron. The recipients
// come from the contact store, the tasks from the task list file, the account from the settings
// and the keyring (or TAMSEL_TWILIO_SECRET where no keyring runs).

#include "cli/command.h"
#include "cli/task_session.h"
#include "contacts/contact_store.h"
#include "platform/shared_library.h"
#include "messaging/messaging_settings.h"
#include "messaging/schedule_pages.h"
#include "messaging/schedule_run.h"
#include "messaging/schedule_timer.h"
#include "model/rule_file.h"
#include "model/task_file.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/secret_service_store.h"
#include "platform/services.h"
#include "platform/text.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <limits>
#include <ostream>

namespace {

using namespace tamsel;
using namespace tamsel::cli;
namespace fs = std::filesystem;
using messaging::Recipient;
using messaging::RunKind;

/// The keyring when one answers; the secret from the environment when the keyring has none.
void installCredentials()
{
    // The keyring is installed first because accountSecret() below is asked with it in place; a
    // secret found there wins over the environment.
    auto keyring = std::make_shared<platform::SecretServiceStore>();
    if (keyring->available())
        platform::setCredentialStore(keyring);
    const char* fromEnv = std::getenv("TAMSEL_TWILIO_SECRET");
    if (fromEnv && *fromEnv && messaging::accountSecret().empty()) {
        auto memory = std::make_shared<platform::MemoryCredentialStore>();
        // The secret is filed under the account id from the settings, so that setting has to be in
        // place before this runs. The memory store then takes the keyring's place for the rest of
        // this process and writes nothing back to it.
        memory->store(messaging::kSecretKind, platform::settings().getString(messaging::kSidKey), fromEnv);
        platform::setCredentialStore(memory);
    }
}

// Opens the contact store for the chosen kind and returns either all its contacts, in the store's
// order, or those picked by name. A store that does not open and a name that matches nobody both
// end the command, before a message has gone out.
std::vector<Recipient> recipients(const Arguments& args, RunKind kind)
{
    const bool clients = kind == RunKind::Clients;
    platform::requireLibrary(platform::Library::Sqlite, contacts::kContactStoreFeature);
    contacts::ManagedObjectContext ctx(std::make_shared<contacts::PersistentContainer>(),
                                       clients ? contacts::Entity::Clients : contacts::Entity::TeamMembers);
    if (!ctx.container()->isLoaded())
        throw CommandError("the contact store " + ctx.container()->file().string() +
                           " could not be opened: " + ctx.container()->loadError());
    std::vector<Recipient> out;
    // A contact without a number stays in the result with an empty one; dropping it here would
    // keep scheduleSend() from naming it in its warnings.
    auto add = [&](const contacts::Contact& c) { out.push_back({c.name, c.phoneNo.value_or("")}); };
    if (args.has(clients ? "all-clients" : "all-team-members")) {
        for (const auto& c : ctx.objects())
            add(c);
        return out;
    }
    // Named recipients in the order given; a name selects every contact that carries it.
    std::vector<std::string> names = args.values(clients ? "clients" : "team-members");
    // "--clients Ann Bob" names both: the words after the option are names too.
    names.insert(names.end(), args.positionals().begin(), args.positionals().end());
    for (const std::string& name : names) {
        bool found = false;
        // The loop goes on after a match, and case is ignored on both sides: "ann" picks up both
        // "Ann" and "ANN" when the store holds the two. Contacts without a name are passed over.
        for (const auto& c : ctx.objects())
            if (c.name && platform::lowerCase(*c.name) == platform::lowerCase(name)) {
                add(c);
                found = true;
            }
        if (!found)
            throw CommandError(std::string("no ") + (clients ? "client" : "team member") + " named \"" + name + "\"");
    }
    return out;
}

// Works in a fixed order: check the options, settle the range of days, take the daily lock, choose
// the credentials, read tasks, rules and contacts, and only then preview or send. Whatever can
// fail for want of input fails before the run starts, so such an error means that nobody was
// texted.
int scheduleSend(Context& ctx)
{
    const Arguments& args = ctx.args;
    // Counts kinds of selector, not names: --clients Ann --clients Bob adds up to 1 and passes,
    // while --clients Ann --all-team-members gives 2 and is refused.
    const int selectors = int(args.has("clients")) + int(args.has("all-clients")) + int(args.has("team-members")) +
                          int(args.has("all-team-members"));
    if (selectors != 1)
        throw UsageError("give exactly one of --clients, --all-clients, --team-members, --all-team-members");
    // Bare names make sense only as a continuation of a named selector. After --all-clients they
    // would be ignored by recipients(), so they are refused here.
    if (!args.positionals().empty() && !args.has("clients") && !args.has("team-members"))
        throw UsageError("names follow --clients or --team-members");
    const RunKind kind = args.has("clients") || args.has("all-clients") ? RunKind::Clients : RunKind::TeamMembers;
    auto from = args.dateValue("from");
    auto to = args.dateValue("to");
    if (auto days = args.intValue("days")) {
        if (from || to)
            throw UsageError("give --days or --from and --to, not both");
        if (*days < 1 || *days > 366)
            throw UsageError("--days needs a number of days from 1 to 366, not " + std::to_string(*days));
        const auto& cal = platform::calendar();
        const platform::DateParts today = cal.parts(platform::now());
        // The range starts at midnight today. With --days 3 on 10 March, noon of the 10th plus two
        // days is noon of the 12th, and the start of that day becomes the last day of the range;
        // --days 1 gives the same day for both ends.
        from = cal.make(today.year, today.month, today.day);
        // Noon of each day, so that a change to or from summer time cannot skip or repeat one.
        to = cal.startOfDay(*from + 12 * 3600.0 + double(*days - 1) * 86400.0);
    }
    if (!from || !to)
        throw UsageError("--from and --to (or --days) are required");
    const bool preview = args.has("preview");
    // The run of the daily timer: once a day, whoever else starts it. The lock keeps a second run
    // from starting while one sends.
    std::optional<platform::FileLock> dailyLock;
    const fs::path sentMark = platform::dataDir() / "schedule-sent-on";
    const std::string today = platform::calendar().fileDate(platform::now());
    if (args.has("daily") && !preview) {
        // The lock is taken before the mark is read. In the other order two runs starting together
        // could both find yesterday's date and both send. It is held until the function returns,
        // so the mark is also written under it. Without --daily the mark is neither read nor
        // written.
        dailyLock.emplace(sentMark);
        if (!dailyLock->locked())
            throw CommandError("another daily schedule run is sending");
        const platform::ReadResult sent = platform::readFile(sentMark);
        // The comparison is exact, with the line break included, and has to match what is written
        // to the mark after the run. A missing file or an older date lets the run go on.
        if (sent.status == platform::ReadStatus::Ok && sent.data == today + "\n") {
            ctx.out << "The schedules were already sent today (" << today << "); nothing was sent\n";
            // Having nothing left to do counts as success, so the timer's service does not show up
            // as failed.
            return kExitOk;
        }
    }

    // Has to come before the check of the account and before the run, as both depend on which
    // credential store is in place.
    installCredentials();
    if (!preview)
        messaging::requireSendingLibraries();
    // A preview skips the sending libraries and the account check, so the messages can be looked
    // at before an account is set up.
    if (!preview)
        if (const std::string problem = messaging::sendingProblem(); !problem.empty())
            throw CommandError(problem +
                               "; set it with tamsel-cli config set KEY VALUE (tamsel-cli config list --all names "
                               "the keys; the auth token: tamsel-cli secret set twilio-auth-token)");

    TaskFile file(ctx.taskFile());
    TaskManager store;
    const std::string text = file.readTaskFile();
    // Only a list that is there but cannot be read stops the command; going on would text people
    // as if they had no tasks.
    if (file.lastReadStatus() == platform::ReadStatus::Unreadable)
        throw CommandError("the task list could not be read: " + file.lastError());
    file.loadTaskFile(text, store);
    reportUnreadableRows(ctx, file);

    // Rules that fail to load end the command too, since makeRunInput() takes them along with the
    // tasks to work out the range.
    RuleFile rules;
    if (!rules.load())
        throw CommandError(rules.lastError());
    messaging::RunInput input =
        messaging::makeRunInput(kind, recipients(args, kind), store.tasks, *from, *to, rules.rules());
    // The option can only switch this on. Without it the value that makeRunInput() filled in
    // stands.
    if (args.has("one-message"))
        input.oneMessage = true;
    // Goes to the error stream, so the report on standard output stays free of warnings. The run
    // continues for the others.
    for (const std::string& name : input.withoutNumber)
        ctx.err << "tamsel-cli schedule send: " << (kind == RunKind::Clients ? "the client " : "the team member ")
                << '"' << name << "\" has no phone number and is not texted\n";
    // The preview fills the same kind of report as a real run but returns before
    // ScheduleRun::start(), and it leaves the daily mark alone.
    if (preview) {
        messaging::RunReport report;
        for (auto& e : messaging::previewRun(input))
            report.add(std::move(e));
        ctx.out << report.text();
        ctx.out << report.size() << " message(s) would be sent\n";
        return kExitOk;
    }

    // The callback holds a reference to this promise, so the function must not return while the
    // run can still call it; get() and wait() below see to that. The input is moved into the run
    // and must not be used afterwards.
    std::promise<messaging::RunSummary> done;
    auto summary = done.get_future();
    auto run = messaging::ScheduleRun::start(std::move(input),
                                             {{}, [&done](const messaging::RunSummary& s) { done.set_value(s); }});
    // No run object means that one is already under way. This is tested before get(), which would
    // otherwise wait for a summary that does not come.
    if (!run)
        throw CommandError("another schedule run is still sending");
    const messaging::RunSummary s = summary.get();
    run->wait();
    // Every request ends within its time-out; wait a little beyond it for the last answers.
    run->report()->waitForAnswers(std::chrono::seconds(70));
    ctx.out << run->report()->text();
    ctx.out << s.text() << '\n';
    // Read after the wait for late answers, so that they count towards the exit status.
    const bool ok = run->report()->allAccepted();
    if (dailyLock) {
        // Marked as sent even when the gateway refused some: a second run would text the others twice.
        platform::writeFileAtomically(sentMark, today + "\n");
        // Today's date, the report and the summary, for scheduleStatus() to print as they are.
        // Runs without --daily do not touch this file, so the status speaks of daily runs only.
        platform::writeFileAtomically(platform::dataDir() / "schedule-last-run.txt",
                                      today + "\n" + run->report()->text() + s.text() + "\n");
    }
    // Comes last, once the run has ended and its report has been read.
    messaging::shutdownMessaging();
    if (!ok)
        ctx.err << "tamsel-cli schedule send: not every message was accepted by the gateway\n";
    // A refused message gives a failing exit status although the day is marked as sent, so a later
    // --daily run on the same day sends nothing.
    return ok ? kExitOk : kExitFailure;
}

// tamsel-cli schedule pdf: the printed schedule of team members or clients for a range of days,
// written as a PDF by the core's own small writer.
int schedulePdfCommand(Context& ctx)
{
    const Arguments& args = ctx.args;
    const bool byClient = args.has("client");
    // One comparison covers both mistakes: with neither option the two sides are false, with both
    // they are true, and in either case they are equal.
    if (byClient == args.has("team-member"))
        throw UsageError("give --team-member NAME or --client NAME (repeatable)");
    const WeekGrouping grouping = byClient ? WeekGrouping::Client : WeekGrouping::TeamMember;
    const auto from = args.dateValue("from");
    if (!from)
        throw UsageError("--from is required");
    // The default of 7 passes through the same range check as a given number, which also keeps the
    // cast to int further down within bounds.
    const std::int64_t days = args.intValue("days").value_or(7);
    if (days < 1 || days > 366)
        throw UsageError("--days needs a number of days from 1 to 366, not " + std::to_string(days));
    const std::string output = args.require("output");

    TaskFile file(ctx.taskFile());
    TaskManager store;
    const std::string text = file.readTaskFile();
    // An unreadable list must not turn into an empty PDF that looks like a free week, so it ends
    // the command before the output file is touched.
    if (file.lastReadStatus() == platform::ReadStatus::Unreadable)
        throw CommandError("the task list could not be read: " + file.lastError());
    file.loadTaskFile(text, store);
    reportUnreadableRows(ctx, file);

    std::vector<std::string> names = args.values(byClient ? "client" : "team-member");
    const auto pages =
        messaging::schedulePages(store.tasks, grouping, names, *from, static_cast<int>(days), platform::calendar());
    // The document is complete in memory before the file is replaced.
    const platform::WriteResult written =
        platform::writeFileAtomically(output, messaging::schedulePdf(pages, grouping));
    if (!written.ok)
        throw CommandError("the PDF could not be written to " + output + ": " + written.error);
    // Adds up the printed lines of the pages, so a task that stands on two people's pages counts
    // twice.
    std::size_t tasks = 0;
    for (const auto& page : pages)
        tasks += page.lines.size();
    ctx.out << "Wrote " << output << ": " << pages.size() << " schedule(s), " << tasks << " task(s)\n";
    return kExitOk;
}

// tamsel-cli schedule enable, disable, status: the daily timer.

extern "C" char** environ;

/// Runs `systemctl --user ARGS...` quietly; true when it succeeded (a user manager runs).
bool systemctl(std::vector<std::string> args)
{
    // The arguments are put in front before the pointers are collected. A later insert could move
    // the strings and leave argv pointing at freed memory.
    args.insert(args.begin(), {"systemctl", "--user", "--quiet"});
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    // posix_spawnp() finds the end of the argument list by this null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both output streams of the child go to /dev/null, so what systemctl says does not mix with
    // the command's own messages; callers go by the return value.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // The name is looked up in PATH and no shell is involved, so spaces or quotes in an argument
    // need no escaping. The call returns an error number, not -1, and zero means that the child
    // was started.
    const int failed = posix_spawnp(&pid, "systemctl", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        return false;
    int status = 0;
    // A signal can interrupt the wait before the child has ended; the loop then waits again, which
    // also keeps the child from being left as a zombie.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal has no exit status, so WIFEXITED is tested before the status is
    // read.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Enable, disable and status all get their paths from here, so they agree on which two files make
// up the timer.
fs::path unitPath(const char* suffix)
{
    return messaging::ScheduleTimer::unitDir() / (std::string(messaging::ScheduleTimer::kName) + suffix);
}

// Checks the options, writes the two unit files and then asks systemd to load and start them. The
// checks all come before the first write, so a usage error leaves an existing timer as it was.
int scheduleEnable(Context& ctx)
{
    const Arguments& args = ctx.args;
    messaging::ScheduleTimer timer;
    const std::string at = args.require("at");
    // The length and colon tests refuse forms that sscanf alone would accept: "7:05" has four
    // characters, and "07:30x" has six. "24:00" has the right shape and fails the range check. The
    // fixed width matters later, as scheduleStatus() cuts five characters out of the timer file.
    if (at.size() != 5 || at[2] != ':' || std::sscanf(at.c_str(), "%2d:%2d", &timer.hour, &timer.minute) != 2 ||
        timer.hour < 0 || timer.hour > 23 || timer.minute < 0 || timer.minute > 59)
        throw UsageError("--at needs a time of day as HH:MM (00:00 to 23:59), not \"" + at + "\"");
    const std::int64_t days = args.intValue("days").value_or(1);
    if (days < 1 || days > 366)
        throw UsageError("--days needs a number of days from 1 to 366, not " + std::to_string(days));
    timer.days = static_cast<int>(days);
    const int selectors = int(args.has("clients")) + int(args.has("all-clients")) + int(args.has("team-members")) +
                          int(args.has("all-team-members"));
    if (selectors != 1)
        throw UsageError("give exactly one of --clients, --all-clients, --team-members, --all-team-members");
    for (const char* flag : {"all-clients", "all-team-members"})
        if (args.has(flag))
            timer.options.push_back(std::string("--") + flag);
    // Each name gets its own option word, so --clients Ann --clients Bob is written out in full
    // for the service's command line.
    for (const char* option : {"clients", "team-members"})
        for (const std::string& name : args.values(option))
            timer.options.insert(timer.options.end(), {std::string("--") + option, name});
    // Names that follow the option without one of their own are brought into the same form:
    // --clients Ann Bob becomes --clients Ann --clients Bob.
    for (const std::string& name : args.positionals())
        timer.options.insert(timer.options.end(), {args.has("clients") ? "--clients" : "--team-members", name});
    // An empty result from systemdWord() marks a word that cannot be put into a unit file. All
    // words are tested, option names included, before anything is written.
    for (const std::string& word : timer.options)
        if (messaging::systemdWord(word).empty())
            throw UsageError("a name holds a control character: \"" + word + "\"");
    std::error_code ec;
    // The link is resolved to the real path of this binary now, because in the unit file
    // /proc/self/exe would mean whichever process reads it.
    timer.program = fs::canonical("/proc/self/exe", ec).string();
    if (ec)
        throw CommandError("the path of tamsel-cli could not be found: " + ec.message());
    if (auto file = args.value("file"))
        timer.taskFile = fs::absolute(*file, ec).string();

    fs::create_directories(messaging::ScheduleTimer::unitDir(), ec);
    // The service is written before the timer that refers to it. If the second write fails, the
    // first file stays on disk.
    for (const auto& [suffix, text] : {std::pair{".service", timer.serviceUnit()}, {".timer", timer.timerUnit()}}) {
        const platform::WriteResult written = platform::writeFileAtomically(unitPath(suffix), text);
        if (!written.ok)
            throw CommandError("could not write " + unitPath(suffix).string() + ": " + written.error);
    }
    ctx.out << "Wrote " << unitPath(".timer").string() << " and " << unitPath(".service").string() << '\n';
    // The reload lets systemd see the new files, and enabling is tried only when it worked. With
    // --now the timer starts at once and does not wait for the next login.
    if (systemctl({"daemon-reload"}) && systemctl({"enable", "--now", std::string(timer.kName) + ".timer"})) {
        ctx.out << "The schedules are sent each day at " << at << '\n';
        return kExitOk;
    }
    // The unit files stay in place in this case, so the printed command is enough to finish the
    // job later.
    ctx.err << "tamsel-cli schedule enable: no systemd user manager answered; once one runs, start the timer "
               "with: systemctl --user enable --now "
            << timer.kName << ".timer\n";
    return kExitFailure;
}

int scheduleDisable(Context& ctx)
{
    // The timer is stopped while its unit file still exists. The result is ignored on purpose:
    // with no timer set up or no user manager running, the files below must still be removed.
    systemctl({"disable", "--now", std::string(messaging::ScheduleTimer::kName) + ".timer"});
    bool removed = false;
    for (const char* suffix : {".timer", ".service"}) {
        std::error_code ec;
        // fs::remove() stands on the left so that it runs for both files; with the operands
        // swapped, removing the .timer would skip the .service. A file that does not exist gives
        // false without an error, so disabling twice is harmless.
        removed = fs::remove(unitPath(suffix), ec) || removed;
        if (ec)
            throw CommandError("could not remove " + unitPath(suffix).string() + ": " + ec.message());
    }
    // Reloaded after the removal, so that systemd forgets the units whose files are gone.
    systemctl({"daemon-reload"});
    ctx.out << (removed ? "The daily schedule timer is removed\n" : "No daily schedule timer was set up\n");
    return kExitOk;
}

// Works from the files alone and does not ask systemd: the time comes from the unit file that
// scheduleEnable() wrote, and the last run from the file left by a --daily run.
int scheduleStatus(Context& ctx)
{
    const platform::ReadResult timer = platform::readFile(unitPath(".timer"));
    if (timer.status != platform::ReadStatus::Ok) {
        ctx.out << "No daily schedule timer is set up (tamsel-cli schedule enable --at HH:MM ...)\n";
    } else {
        const std::size_t at = timer.data.find("OnCalendar=*-*-* ");
        // The text searched for is 17 characters long, so the five after it are the HH:MM:
        // "OnCalendar=*-*-* 07:30:00" gives "07:30". If the line is not found, "?" stands in for
        // the time.
        const std::string time = at == std::string::npos ? "?" : timer.data.substr(at + 17, 5);
        ctx.out << "Sends each day at " << time << " (" << unitPath(".timer").string() << ")\n";
        int hour = 0, minute = 0;
        // With "?" no number is read, so the line about the next run is left out.
        if (std::sscanf(time.c_str(), "%2d:%2d", &hour, &minute) == 2) {
            const auto& cal = platform::calendar();
            const platform::DateParts p = cal.parts(platform::now());
            TimePoint next = cal.make(p.year, p.month, p.day, hour, minute);
            if (next <= platform::now())
                next = cal.make(p.year, p.month, p.day, hour, minute) + 86400.0;
            ctx.out << "Next run: " << cal.shortDate(next) << ' ' << time << '\n';
        }
    }
    const platform::ReadResult last = platform::readFile(platform::dataDir() / "schedule-last-run.txt");
    // The file already ends in a line break, so none is added.
    if (last.status == platform::ReadStatus::Ok)
        ctx.out << "Last run: " << last.data;
    else
        ctx.out << "Last run: none yet\n";
    return kExitOk;
}

const Registration group{Group{"schedule", "Texting clients and team members their schedules"}};
// The limits on names are left open here because they may follow --clients or --team-members as
// bare words; that exactly one selector is given is checked in scheduleSend().
const Registration send{Command{
    .group = "schedule",
    .name = "send",
    .summary = "Text the selected recipients their tasks of a range of days",
    .arguments = "[NAME...]",
    .minPositionals = 0,
    .maxPositionals = std::numeric_limits<std::size_t>::max(),
    .options = {{"clients", "NAME", "A client to text (repeatable)", true},
                {"all-clients", "", "Every client"},
                {"team-members", "NAME", "A team member to text (repeatable)", true},
                {"all-team-members", "", "Every team member"},
                {"from", "DATE", "First day of the range (YYYY-MM-DD)"},
                {"to", "DATE", "Last day of the range, included (YYYY-MM-DD)"},
                {"days", "N", "Today and the N-1 days after it, in place of --from and --to"},
                {"daily", "", "Send nothing when a daily run already sent today (the timer's runs)"},
                {"preview", "", "Print the messages instead of sending them"},
                {"one-message", "",
                 "Header, tasks and footer in one text per recipient, in as few messages as it takes "
                 "(also the setting twilioOneMessage)"}},
    .details = "Each recipient gets a header, one message per task of the range that names them, and the footer,\n"
               "paced by the delay of the messaging settings. The run report goes to standard output; the exit\n"
               "status is 0 only when the gateway accepted every message. Where no keyring runs, the account\n"
               "secret may come from the environment variable TAMSEL_TWILIO_SECRET.\n"
               "Example for cron, every evening for the next day:\n"
               "  tamsel-cli schedule send --all-clients --from $(date -d tomorrow +%F) --to $(date -d tomorrow +%F)",
    .run = scheduleSend,
}};

// No bare names are taken here, so a second person needs the option again: --client Ann --client
// Bob.
const Registration pdf{Command{
    .group = "schedule",
    .name = "pdf",
    .summary = "Write the schedule of team members or clients for a range of days as a PDF",
    .options = {{"team-member", "NAME", "A team member whose schedule to print (repeatable)", true},
                {"client", "NAME", "A client whose schedule to print (repeatable)", true},
                {"from", "DATE", "First day (YYYY-MM-DD, or a phrase such as today or next mon)"},
                {"days", "N", "Number of days (default 7)"},
                {"output", "FILE", "The PDF file to write", false, true}},
    .details = "A page per team member or client: their open tasks of the range, by day and time, with the\n"
               "times, the client (or team member), the name and the description's first line.\n"
               "Example: tamsel-cli schedule pdf --team-member Bob --from mon --days 5 --output bob.pdf",
    .run = schedulePdfCommand,
}};

// The selectors are the same as those of send, since they are copied into the service's command
// line; a change to their names there has to be made here and in scheduleEnable() as well.
const Registration enable{Command{
    .group = "schedule",
    .name = "enable",
    .summary = "Send the schedules each day by a systemd user timer",
    .arguments = "[NAME...]",
    .minPositionals = 0,
    .maxPositionals = std::numeric_limits<std::size_t>::max(),
    .options = {{"at", "HH:MM", "The time of day to send at"},
                {"days", "N", "The range each run texts: that day and the N-1 after it (default 1)"},
                {"clients", "NAME", "A client to text (repeatable)", true},
                {"all-clients", "", "Every client"},
                {"team-members", "NAME", "A team member to text (repeatable)", true},
                {"all-team-members", "", "Every team member"}},
    .details = "Writes tamsel-schedule.timer and tamsel-schedule.service to $XDG_CONFIG_HOME/systemd/user and "
               "starts the timer. The service runs `tamsel-cli schedule send --daily --days N` with the "
               "recipients given; a run missed while the computer was off runs once at the next start, and a "
               "day is never texted twice. The exit status is 1 when no systemd user manager took the timer.",
    .run = scheduleEnable,
}};
const Registration disable{Command{
    .group = "schedule",
    .name = "disable",
    .summary = "Stop and remove the daily schedule timer",
    .run = scheduleDisable,
}};
const Registration status{Command{
    .group = "schedule",
    .name = "status",
    .summary = "Say when the daily schedule timer sends next and what its last run did",
    .run = scheduleStatus,
}};

} // namespace

// In ThreadSanitizer builds only: GLib's locks are futexes the sanitizer cannot see, so the keyring
// lookup's hand-over from GDBus's worker thread reads as a race inside GLib. Reports from GLib's and
// libsecret's own calls are dropped; races in this program's code are still reported.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TAMSEL_CLI_TSAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
// GCC announces the sanitizer by this macro and Clang through __has_feature. A compiler that
// offers both defines the name twice with the same value, which the preprocessor allows.
#define TAMSEL_CLI_TSAN 1
#endif
#ifdef TAMSEL_CLI_TSAN
// The sanitizer's runtime looks this function up by its exact name, so it needs C linkage and has
// to stay outside the unnamed namespace.
extern "C" const char* __tsan_default_suppressions()
{
    // One suppression per line: the pieces are joined into a single string, so each needs its own
    // line break. A string literal lives as long as the program, so the pointer stays valid for
    // the runtime.
    return "called_from_lib:libglib-2.0.so.0\n"
           "called_from_lib:libgio-2.0.so.0\n"
           "called_from_lib:libgobject-2.0.so.0\n"
           "called_from_lib:libsecret-1.so.0\n";
}
#endif
