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
#include "model/task_file.h"
#include "platform/file_io.h"
#include "platform/secret_service_store.h"
#include "platform/services.h"
#include "platform/text.h"

#include <cstdlib>
#include <future>
#include <limits>
#include <ostream>

namespace {

using namespace tamsel;
using namespace tamsel::cli;
using messaging::Recipient;
using messaging::RunKind;

/// The keyring when one answers; the secret from the environment when the keyring has none.
void installCredentials()
{
    auto keyring = std::make_shared<platform::SecretServiceStore>();
    if (keyring->available())
        platform::setCredentialStore(keyring);
    const char* fromEnv = std::getenv("TAMSEL_TWILIO_SECRET");
    if (fromEnv && *fromEnv && messaging::accountSecret().empty()) {
        auto memory = std::make_shared<platform::MemoryCredentialStore>();
        memory->store(messaging::kSecretKind, platform::settings().getString(messaging::kSidKey), fromEnv);
        platform::setCredentialStore(memory);
    }
}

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

int scheduleSend(Context& ctx)
{
    const Arguments& args = ctx.args;
    const int selectors = int(args.has("clients")) + int(args.has("all-clients")) + int(args.has("team-members")) +
                          int(args.has("all-team-members"));
    if (selectors != 1)
        throw UsageError("give exactly one of --clients, --all-clients, --team-members, --all-team-members");
    if (!args.positionals().empty() && !args.has("clients") && !args.has("team-members"))
        throw UsageError("names follow --clients or --team-members");
    const RunKind kind = args.has("clients") || args.has("all-clients") ? RunKind::Clients : RunKind::TeamMembers;
    auto from = args.dateValue("from");
    auto to = args.dateValue("to");
    if (!from || !to)
        throw UsageError("--from and --to are required");
    const bool preview = args.has("preview");

    installCredentials();
    if (!preview)
        messaging::requireSendingLibraries();
    if (!preview)
        if (const std::string problem = messaging::sendingProblem(); !problem.empty())
            throw CommandError(problem + "; see Edit > Messaging Settings in the application");

    TaskFile file(ctx.taskFile());
    TaskManager store;
    const std::string text = file.readTaskFile();
    if (file.lastReadStatus() == platform::ReadStatus::Unreadable)
        throw CommandError("the task list could not be read: " + file.lastError());
    file.loadTaskFile(text, store);
    reportUnreadableRows(ctx, file);

    messaging::RunInput input = messaging::makeRunInput(kind, recipients(args, kind), store.tasks, *from, *to);
    if (args.has("one-message"))
        input.oneMessage = true;
    if (preview) {
        messaging::RunReport report;
        for (auto& e : messaging::previewRun(input))
            report.add(std::move(e));
        ctx.out << report.text();
        ctx.out << report.size() << " message(s) would be sent\n";
        return kExitOk;
    }

    std::promise<messaging::RunSummary> done;
    auto summary = done.get_future();
    auto run = messaging::ScheduleRun::start(std::move(input),
                                             {{}, [&done](const messaging::RunSummary& s) { done.set_value(s); }});
    if (!run)
        throw CommandError("another schedule run is still sending");
    const messaging::RunSummary s = summary.get();
    run->wait();
    // Every request ends within its time-out; wait a little beyond it for the last answers.
    run->report()->waitForAnswers(std::chrono::seconds(70));
    ctx.out << run->report()->text();
    ctx.out << s.text() << '\n';
    const bool ok = run->report()->allAccepted();
    messaging::shutdownMessaging();
    if (!ok)
        ctx.err << "tamsel-cli schedule send: not every message was accepted by the gateway\n";
    return ok ? kExitOk : kExitFailure;
}

// tamsel-cli schedule pdf: the printed schedule of team members or clients for a range of days,
// written as a PDF by the core's own small writer.
int schedulePdfCommand(Context& ctx)
{
    const Arguments& args = ctx.args;
    const bool byClient = args.has("client");
    if (byClient == args.has("team-member"))
        throw UsageError("give --team-member NAME or --client NAME (repeatable)");
    const WeekGrouping grouping = byClient ? WeekGrouping::Client : WeekGrouping::TeamMember;
    const auto from = args.dateValue("from");
    if (!from)
        throw UsageError("--from is required");
    const std::int64_t days = args.intValue("days").value_or(7);
    if (days < 1 || days > 366)
        throw UsageError("--days needs a number of days from 1 to 366, not " + std::to_string(days));
    const std::string output = args.require("output");

    TaskFile file(ctx.taskFile());
    TaskManager store;
    const std::string text = file.readTaskFile();
    if (file.lastReadStatus() == platform::ReadStatus::Unreadable)
        throw CommandError("the task list could not be read: " + file.lastError());
    file.loadTaskFile(text, store);
    reportUnreadableRows(ctx, file);

    std::vector<std::string> names = args.values(byClient ? "client" : "team-member");
    const auto pages =
        messaging::schedulePages(store.tasks, grouping, names, *from, static_cast<int>(days), platform::calendar());
    const platform::WriteResult written =
        platform::writeFileAtomically(output, messaging::schedulePdf(pages, grouping));
    if (!written.ok)
        throw CommandError("the PDF could not be written to " + output + ": " + written.error);
    std::size_t tasks = 0;
    for (const auto& page : pages)
        tasks += page.lines.size();
    ctx.out << "Wrote " << output << ": " << pages.size() << " schedule(s), " << tasks << " task(s)\n";
    return kExitOk;
}

const Registration group{Group{"schedule", "Texting clients and team members their schedules"}};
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
#define TAMSEL_CLI_TSAN 1
#endif
#ifdef TAMSEL_CLI_TSAN
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libglib-2.0.so.0\n"
           "called_from_lib:libgio-2.0.so.0\n"
           "called_from_lib:libgobject-2.0.so.0\n"
           "called_from_lib:libsecret-1.so.0\n";
}
#endif
