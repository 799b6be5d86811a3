// SPDX-License-Identifier: GPL-3.0-or-later
// tamsel-cli cloud push|pull|sign-in: the window's cloud push and pull for scripts and cron, over
// the same task list file (under its lock) and the cloud database the settings choose, and signing
// in to CloudKit where no browser callback reaches the program.

#include "cli/command.h"
#include "cli/task_session.h"
#include "cli/cli_cloud.h"
#include "cloud/caldav_database.h"
#include "cloud/cloud_database.h"
#include "cloud/cloud_settings.h"
#include "cloud/cloud_sync.h"
#include "cloud/cloudkit_database.h"
#include "model/task_manager.h"
#include "platform/file_io.h"
#include "platform/main_thread.h"
#include "platform/notification_center.h"
#include "platform/secret_service_store.h"
#include "platform/services.h"
#include "platform/shared_library.h"

#include <future>
#include <istream>
#include <iostream>
#include <memory>
#include <ostream>

namespace tamsel::cli {

// Runs the cloud subcommands of tamsel-cli and the CalDAV side of deleting a task. Push, pull and
// sync share one path: prepareServices installs the queue and keyring, a TaskSession loads the
// list, a CloudSync works on the session's store, runAndCommit waits for it and commits what
// changed, and the run report becomes text and an exit status. Sign-in and deleteWithCalDav talk
// to a database directly and block on a future instead of draining the queue. Results go to
// standard output, prompts and explanations to standard error, and the constants at the end tie
// the functions to command names.
void explainCloudRun(Context& ctx, const cloud::RunReport& report)
{
    // The conditions are mostly independent, so one run can print several lines: signed out with 3
    // entries in notSaved gives the sign-in advice and then "3 task(s) not saved".
    if (report.notSetUp)
        ctx.err << "The cloud is not set up: choose a cloud database in Cloud Settings, or push to make the "
                   "local copy.\n";
    // Being signed out takes precedence over the error that stopped the run, so the user reads
    // what to do rather than the error it caused. A stop without an error prints nothing here.
    if (report.signedOut) {
        ctx.err << "Not signed in to the cloud. Sign in with \"tamsel-cli cloud sign-in\" (it reads the CloudKit "
                   "token, or the address the sign-in page sent the browser to, or the CalDAV password, from "
                   "standard input), or in Cloud Settings.\n";
    } else if (report.stopped && report.error) {
        ctx.err << "The cloud run stopped: " << cloud::describeError(*report.error) << ".\n";
    }
    if (!report.notSaved.empty())
        ctx.err << report.notSaved.size() << " task(s) not saved to the cloud; the lines above name them.\n";
    if (!report.refused.empty())
        ctx.err << report.refused.size() << " cloud record(s) not applied; the lines above say why.\n";
}

namespace {

// A year, 31,536,000 seconds: drainUntil takes a limit, and this one is long enough that in
// practice the wait ends when the completion is called.
constexpr double kNoTimeLimit = 365.0 * 24 * 3600; // every request has its own time-outs

/// The run's platform: answers are handed to this thread and run here while the command waits;
/// the keyring holds the cloud tokens when one answers.
std::shared_ptr<platform::ManualMainThread> prepareServices()
{
    // The same object is installed for the platform and returned, because the caller has to drain
    // the very queue the answers are posted to.
    auto mainThread = std::make_shared<platform::ManualMainThread>();
    platform::setMainThread(mainThread);
    // Without a keyring that answers, the credential store is left as it was; only sign-in treats
    // that as an error.
    if (auto keyring = std::make_shared<platform::SecretServiceStore>(); keyring->available())
        platform::setCredentialStore(keyring);
    return mainThread;
}

// Makes an asynchronous operation look like a plain call: start receives a completion to pass on,
// and this function runs queued work until that completion has been called. The completion writes
// to locals of this frame, so it must not be called once the function has returned.
template <typename Start> bool runToEnd(platform::ManualMainThread& mainThread, Start start)
{
    bool done = false, outcome = false;
    start([&](bool ok) {
        outcome = ok;
        done = true;
    });
    // If start calls the completion at once, done is already true when the wait begins.
    mainThread.drainUntil([&] { return done; }, kNoTimeLimit);
    return done && outcome;
}

void printStatus(Context& ctx, const TaskManager& store)
{
    const std::string& status = store.lastMessage;
    if (!status.empty())
        ctx.out << status << '\n';
}

// Runs a push, pull or sync and commits what it changed in the task list as one change, so that it is
// journaled and can be undone; the CalDAV sync state follows once the list is written.
bool runAndCommit(Context& ctx, platform::ManualMainThread& mainThread, TaskSession& session, cloud::CloudSync& sync,
                  void (cloud::CloudSync::*operation)(cloud::CloudSync::Completion))
{
    // Taken before the operation starts, because the operation changes the store in place and the
    // difference needs the earlier state.
    const std::vector<task> before = changes::snapshot(session.store());
    // Must come before the operation. If the sync state were written first and the list then
    // failed to be written, the next run would take changes that never reached the file for synced
    // ones.
    sync.deferSyncState(true);
    // The window writes the file when a run asks it to reload; so does this command.
    bool reload = false;
    // The observer refers to the local flag, so it is removed as soon as the run is over.
    const auto token = platform::notifications().addObserver(platform::kReloadNotification, [&] { reload = true; });
    const bool ok = runToEnd(mainThread, [&](auto done) { (sync.*operation)(done); });
    platform::notifications().removeObserver(token);
    // The test is on the notification, not on ok: a run that failed part way still has the changes
    // it brought in committed.
    if (reload) {
        const Change pulled = changes::difference(ChangeKind::Pull, "", before, session.store(), session.file());
        // The operation has already changed the store, while commit expects to apply the change
        // itself. So the store is first put back: if a pull added 2 tasks, the inverse removes
        // them and commit adds them again, this time as one journaled change.
        applyChange(session.store(), session.file(), pulled.inverse());
        session.commit(pulled);
    }
    std::string why;
    // Comes after the commit for the reason above. A failure here is only a warning and leaves the
    // returned outcome as it was.
    if (!sync.commitSyncState(&why))
        ctx.err << "The CalDAV sync state could not be kept (" << why << "); the next run compares every task again.\n";
    return ok;
}

// What a CalDAV run did, its conflicts and notes; the exit status is 0 only when nothing was left.
int reportCalDavRun(Context& ctx, const cloud::CloudSync& sync, bool ok)
{
    const cloud::RunReport& report = sync.lastReport();
    ctx.out << cloud::calDavDetails(report);
    // The details are printed in either case; the count of conflicts and the explanation only
    // after a run that was not complete.
    if (!ok) {
        if (!report.conflicts.empty())
            ctx.err << report.conflicts.size()
                    << " task(s) in conflict were left as they are on both sides: change them here to what they "
                       "should say and sync again.\n";
        explainCloudRun(ctx, report);
    }
    return ok ? kExitOk : kExitFailure;
}

int cloudPush(Context& ctx)
{
    auto mainThread = prepareServices();
    // The task list of this run, loaded under the file's lock, which is held until the run ends.
    TaskSession session(ctx, true);
    // Works on the session's store, so it is declared after the session and destroyed before it.
    cloud::CloudSync sync(session.store());
    const bool ok = runAndCommit(ctx, *mainThread, session, sync, &cloud::CloudSync::syncToCloud);
    printStatus(ctx, session.store());
    // The report says after the run whether CalDAV was used; a CalDAV run gets its own details and
    // returns here, other backends get the fixed lines below.
    if (sync.lastReport().calDav)
        return reportCalDavRun(ctx, sync, ok);
    ctx.out << (ok ? "Sync to iCloud succesfully!" : "Error sync to iCloud!") << '\n';
    if (!ok)
        explainCloudRun(ctx, sync.lastReport());
    return ok ? kExitOk : kExitFailure;
}

// Takes the same course as cloudPush with the opposite operation. The exit status can be a failure
// although tasks were brought in and committed, since the commit does not depend on the outcome.
int cloudPull(Context& ctx)
{
    auto mainThread = prepareServices();
    TaskSession session(ctx, true);
    cloud::CloudSync sync(session.store());
    const bool ok = runAndCommit(ctx, *mainThread, session, sync, &cloud::CloudSync::updateFromCloud);
    printStatus(ctx, session.store());
    if (sync.lastReport().calDav)
        return reportCalDavRun(ctx, sync, ok);
    ctx.out << (ok ? "Sync from iCloud succesfully!" : "Error sync from iCloud!") << '\n';
    if (!ok)
        explainCloudRun(ctx, sync.lastReport());
    return ok ? kExitOk : kExitFailure;
}

int cloudSync(Context& ctx)
{
    // Tested before the session is made, so a refusal neither loads the list nor takes its lock.
    // It also means the report below can be treated as a CalDAV one without asking.
    if (cloud::chosenBackend() != cloud::kBackendCalDav)
        throw CommandError("sync works with a CalDAV server, and the " + cloud::backendName() +
                           " is chosen: use \"tamsel-cli cloud push\" and \"tamsel-cli cloud pull\"");
    auto mainThread = prepareServices();
    TaskSession session(ctx, true);
    cloud::CloudSync sync(session.store());
    const bool ok = runAndCommit(ctx, *mainThread, session, sync, &cloud::CloudSync::twoWaySync);
    printStatus(ctx, session.store());
    return reportCalDavRun(ctx, sync, ok);
}

} // namespace

// Deletes on the server first and in the list second, within a session the caller has opened;
// index must be a valid position in fullList(). A conflict throws with the list untouched. Another
// error still deletes the task locally but returns a failure status. Success also stores the new
// sync state.
int deleteWithCalDav(Context& ctx, TaskSession& session, std::size_t index)
{
    const std::string key = session.store().fullList()[index].key;
    auto database = std::make_shared<cloud::CalDavDatabase>(cloud::calDavSettings());
    const std::filesystem::path stateFile = cloud::CalDavSyncState::defaultFile();
    std::promise<cloud::CalDavDeleteAnswer> promise;
    auto future = promise.get_future();
    cloud::deleteOnCalDav(database, key, stateFile,
                          [&promise](cloud::CalDavDeleteAnswer a) { promise.set_value(std::move(a)); });
    // Blocks without draining the main-thread queue, so the answer has to be delivered from
    // another thread.
    cloud::CalDavDeleteAnswer answer = future.get();
    // Has to stand before the commit: a conflict means the task is kept on both sides.
    if (answer.error && answer.error->code == "CONFLICT")
        throw CommandError(answer.error->message);
    session.commit(changes::remove(session.store(), session.file(), index));
    if (answer.error) {
        ctx.err << "tamsel-cli delete: the task was deleted from the task list but not yet from the CalDAV server: "
                << cloud::describeError(*answer.error) << "; the next sync deletes it there\n";
        return kExitFailure;
    }
    // Without a resource on the server there is no new state to keep. Failing to keep it is only a
    // warning, as both deletions are done by then.
    if (answer.hadResource)
        if (std::string why;
            !cloud::keepCalDavState(stateFile, answer.account, answer.calendarSetting, answer.state, &why))
            ctx.err << "The CalDAV sync state could not be kept (" << why << ").\n";
    return kExitOk;
}

namespace {

// Waits for one answer of the database, which comes on its own thread.
template <typename Answer, typename Ask> Answer ask(Ask askIt)
{
    // A promise can only be moved, while the callback may be copied into other callables; sharing
    // it makes the lambda copyable and keeps the promise alive until the last copy is gone. The
    // callback must be called exactly once: a second set_value throws, and if all copies vanish
    // unanswered, get() throws.
    auto promise = std::make_shared<std::promise<Answer>>();
    auto answer = promise->get_future();
    askIt([promise](Answer a) { promise->set_value(std::move(a)); });
    return answer.get();
}

int signInToCloudKit(Context& ctx)
{
    const cloud::CloudKitSettings settings = cloud::cloudKitSettings();
    if (std::string why = cloud::CloudKitDatabase::checkSettings(settings); !why.empty())
        throw CommandError("CloudKit cannot be used: " + why + "; see Cloud Settings");
    auto database = std::make_shared<cloud::CloudKitDatabase>(settings);

    using PageAnswer = std::pair<std::optional<std::string>, std::optional<cloud::CloudError>>;
    // ask carries a single value, so the address and the error are packed into one pair.
    const PageAnswer page = ask<PageAnswer>([&](auto done) {
        database->signInAddress([done](std::optional<std::string> address, std::optional<cloud::CloudError> error) {
            done(PageAnswer{std::move(address), std::move(error)});
        });
    });
    // Failing to get the address does not end the sign-in: a user who already has a token can
    // still paste it.
    if (page.first)
        ctx.err << "Open this address in a browser and sign in:\n  " << *page.first << '\n';
    else if (page.second)
        ctx.err << "The sign-in page could not be asked for: " << cloud::describeError(*page.second) << '\n';
    ctx.err << "Paste the address the browser was sent to after signing in (or the token itself) and press "
               "Enter:\n";

    std::string line;
    std::optional<std::string> token;
    // Lines in which no token is recognised are skipped and the next one is read, until the input
    // ends.
    while (!token && std::getline(std::cin, line))
        token = cloud::webAuthTokenFrom(line);
    if (!token)
        throw CommandError("no token was given: paste the address holding ckWebAuthToken=, or the token");
    // Stored before it is tried: the database object was built from the settings alone and is not
    // handed the token here. The CalDAV sign-in does it the other way round.
    if (!platform::credentialStore().store(cloud::kWebAuthTokenKind, settings.container, *token))
        throw CommandError("the keyring did not keep the token");

    // The token is tried at once, so that a wrong one is found now rather than at the next push.
    const cloud::AccountAnswer account =
        ask<cloud::AccountAnswer>([&](auto done) { database->accountStatus(std::move(done)); });
    // Two different failures: an error means the service gave no verdict, while a status other
    // than Available means it refused the token.
    if (account.error)
        throw CommandError("the token is kept, but CloudKit could not be asked whether it works: " +
                           cloud::describeError(*account.error));
    if (account.status != cloud::AccountStatus::Available)
        throw CommandError("CloudKit did not accept the token; sign in again");
    ctx.out << "Signed in to CloudKit (" << settings.container << ").\n";
    return kExitOk;
}

// The password comes on standard input (never as an argument, which other users could see), goes to
// the keyring and is tried at once.
int signInToCalDav(Context& ctx)
{
    const cloud::CalDavSettings settings = cloud::calDavSettings();
    if (std::string why = cloud::CalDavDatabase::checkSettings(settings); !why.empty())
        throw CommandError("the CalDAV server cannot be used: " + why + "; see Cloud Settings");
    ctx.err << "Password (or app password) of " << cloud::calDavAccount(settings) << ", then Enter:\n";
    std::string password;
    // One line is read and there is no second try; end of input and an empty line are both
    // refused.
    if (!std::getline(std::cin, password) || password.empty())
        throw CommandError("no password was given");
    // The password is given to the database directly, so it can be tried without being stored. It
    // reaches the credential store only after the server has accepted it, and a mistyped one does
    // not replace a working one.
    auto database = std::make_shared<cloud::CalDavDatabase>(settings, password);
    const cloud::AccountAnswer account =
        ask<cloud::AccountAnswer>([&](auto done) { database->accountStatus(std::move(done)); });
    if (account.error)
        throw CommandError("the CalDAV server could not be asked: " + cloud::describeError(*account.error));
    if (account.status != cloud::AccountStatus::Available)
        throw CommandError("the CalDAV server refused the user name \"" + settings.user + "\" or the password");
    if (!platform::credentialStore().store(cloud::kCalDavPasswordKind, cloud::calDavAccount(settings), password))
        throw CommandError("the keyring did not keep the password");
    ctx.out << "Signed in to " << cloud::calDavAccount(settings) << ".\n";
    return kExitOk;
}

int cloudSignIn(Context& ctx)
{
    // The returned queue is not needed, because sign-in waits on futures.
    prepareServices();
    const std::string backend = platform::settings().getString(cloud::kCloudBackendKey);
    // Only these two backends need the libraries. They are asked for before the prompt, so nobody
    // types a password or token that then cannot be kept.
    if (backend == cloud::kBackendCloudKit || backend == cloud::kBackendCalDav) {
        cloud::requireBackendLibraries(backend);
        platform::requireLibrary(platform::Library::Secret, "Keeping the sign-in in the keyring");
    }
    if (backend == cloud::kBackendCloudKit) {
        // prepareServices passes over a missing keyring in silence, so it is asked for again here,
        // where the token has to be kept.
        if (!platform::SecretServiceStore().available())
            throw CommandError("no keyring is running, so the token could not be kept; start the desktop keyring "
                               "and try again");
        return signInToCloudKit(ctx);
    }
    if (backend == cloud::kBackendCalDav) {
        if (!platform::SecretServiceStore().available())
            throw CommandError(std::string("no keyring is running, so the password could not be kept; start the "
                                           "desktop keyring, or give the password in the environment variable ") +
                               cloud::kCalDavPasswordVariable);
        return signInToCalDav(ctx);
    }
    // An empty setting, meaning no backend was chosen, counts as the local database and is a
    // success.
    if (backend.empty() || backend == cloud::kBackendLocal) {
        ctx.out << "The local cloud database needs no sign-in.\n";
        return kExitOk;
    }
    throw CommandError("signing in to the \"" + backend + "\" cloud is done in Cloud Settings");
}

// These constants are not used again in the code: constructing them is what makes the commands
// known. The group name here and the .group of each command below have to stay the same text.
const Registration group{Group{"cloud", "Push the task list to the cloud copy or pull it back, sync it with a CalDAV "
                                        "server, and sign in to the cloud"}};
// The details promise users when the exit status is 0 and what happens on a conflict; a change to
// cloudPush or reportCalDavRun has to be carried over to this text.
const Registration push{Command{
    .group = "cloud",
    .name = "push",
    .summary = "Save every task to the cloud",
    .details = "Creates or updates one cloud record per task of the task list, in the cloud database chosen in "
               "the Cloud settings (a local database file unless CloudKit or CalDAV is chosen). The push stops "
               "at the first failure that leaves the cloud out of reach (no connection, no answer in time, "
               "throttling that goes on, nobody signed in) and names every task it did not send. With a CalDAV "
               "server, only the tasks changed here since the last sync are sent, each merged into the text the "
               "server holds (what other clients wrote there stays), every update and delete only of the version "
               "last synced; a task changed here and on the server is merged field by field, and a field changed "
               "on both sides is a conflict: it is printed and neither side is overwritten. Tasks deleted here "
               "are deleted on the server. The exit status is 0 only when every task was saved, with no "
               "conflict.",
    .run = cloudPush,
}};
const Registration pull{Command{
    .group = "cloud",
    .name = "pull",
    .summary = "Bring the tasks saved in the cloud into the task list",
    .details = "Overwrites every task whose key has a cloud record with the record's values and adds a task for "
               "every other record; tasks without a record stay as they are and nothing is deleted. The task "
               "list file is written when records were applied. With a CalDAV server only what changed on the "
               "server since the last sync is brought in, tasks deleted there and unchanged here are deleted "
               "here, and a field changed on both sides is a conflict, printed and left as it is; nothing is "
               "sent. The exit status is 0 only when every record was applied, with no conflict.",
    .run = cloudPull,
}};
// Registered whichever backend is chosen; cloudSync itself turns the others away when it runs.
const Registration sync{Command{
    .group = "cloud",
    .name = "sync",
    .summary = "Sync the task list with a CalDAV server both ways",
    .details = "Brings in what other clients changed on the CalDAV server since the last sync and sends what "
               "changed here, deletions both ways: a task deleted on the server and unchanged here is deleted "
               "here, a task deleted here is deleted on the server. A task changed on both sides is merged field "
               "by field; a field changed on both sides to different values is a conflict, printed, and left as "
               "it is on both sides. A deletion on one side against a change on the other keeps the changed "
               "task. What the run changed in the task list is one change that undo takes back. The exit status "
               "is 0 only when everything was synced, with no conflict.",
    .run = cloudSync,
}};
// The prompts go to standard error, so a script can pipe the token or password in and read only
// the result on standard output.
const Registration signIn{Command{
    .group = "cloud",
    .name = "sign-in",
    .summary = "Sign in to CloudKit or a CalDAV server with a token or password read from standard input",
    .details = "CloudKit: prints the address of CloudKit's sign-in page; after signing in there, paste the "
               "address the browser was sent to (or the token it holds) on standard input. CalDAV: reads the "
               "password (or app password) from standard input. The token or password is tried at once and "
               "kept in the keyring. The exit status is 0 only when the service accepted it.",
    .run = cloudSignIn,
}};

} // namespace
} // namespace tamsel::cli
