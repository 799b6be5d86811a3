// tamsel-cli cloud push|pull: the window's cloud push and pull for scripts and cron, over the same
// task list file (under its lock) and the cloud database the settings choose.

#include "cli/command.h"
#include "cli/task_session.h"
#include "cloud/cloud_sync.h"
#include "model/task_manager.h"
#include "platform/file_io.h"
#include "platform/main_thread.h"
#include "platform/notification_center.h"
#include "platform/secret_service_store.h"
#include "platform/services.h"

#include <memory>
#include <ostream>

namespace tamsel::cli {
namespace {

constexpr double kNoTimeLimit = 365.0 * 24 * 3600; // every request has its own time-outs

/// The run's platform: answers are handed to this thread and run here while the command waits;
/// the keyring holds the cloud tokens when one answers.
std::shared_ptr<platform::ManualMainThread> prepareServices()
{
    auto mainThread = std::make_shared<platform::ManualMainThread>();
    platform::setMainThread(mainThread);
    if (auto keyring = std::make_shared<platform::SecretServiceStore>(); keyring->available())
        platform::setCredentialStore(keyring);
    return mainThread;
}

template <typename Start> bool runToEnd(platform::ManualMainThread& mainThread, Start start)
{
    bool done = false, outcome = false;
    start([&](bool ok) {
        outcome = ok;
        done = true;
    });
    mainThread.drainUntil([&] { return done; }, kNoTimeLimit);
    return done && outcome;
}

void printStatus(Context& ctx, const TaskManager& store)
{
    const std::string& status = store.lastMessage;
    if (!status.empty())
        ctx.out << status << '\n';
}

int cloudPush(Context& ctx)
{
    auto mainThread = prepareServices();
    // The task list of this run, loaded under the file's lock, which is held until the run ends.
    TaskSession session(ctx, true);
    cloud::CloudSync sync(session.store());
    const bool ok = runToEnd(*mainThread, [&sync](auto done) { sync.syncToCloud(done); });
    printStatus(ctx, session.store());
    ctx.out << (ok ? "Sync to iCloud succesfully!" : "Error sync to iCloud!") << '\n';
    return ok ? kExitOk : kExitFailure;
}

int cloudPull(Context& ctx)
{
    auto mainThread = prepareServices();
    // The task list of this run, loaded under the file's lock, which is held until the run ends.
    TaskSession session(ctx, true);
    cloud::CloudSync sync(session.store());
    // The pull changes the store as its records arrive; what it changed is committed as one change,
    // so that it is journaled and can be undone.
    const std::vector<task> before = changes::snapshot(session.store());
    // The window writes the file when the pull asks it to reload; so does this command.
    bool reload = false;
    const auto token = platform::notifications().addObserver(platform::kReloadNotification, [&] { reload = true; });
    const bool ok = runToEnd(*mainThread, [&sync](auto done) { sync.updateFromCloud(done); });
    platform::notifications().removeObserver(token);
    if (reload) {
        const Change pulled = changes::difference(ChangeKind::Pull, "", before, session.store(), session.file());
        applyChange(session.store(), session.file(), pulled.inverse());
        session.commit(pulled);
    }
    printStatus(ctx, session.store());
    ctx.out << (ok ? "Sync from iCloud succesfully!" : "Error sync from iCloud!") << '\n';
    return ok ? kExitOk : kExitFailure;
}

const Registration group{Group{"cloud", "Push the task list to the cloud copy or pull it back"}};
const Registration push{Command{
    .group = "cloud",
    .name = "push",
    .summary = "Save every task to the cloud",
    .details = "Creates or updates one cloud record per task of the task list, in the cloud database chosen in "
               "the Cloud settings (a local database file unless CloudKit is chosen). The exit status is 0 only "
               "when every task was saved.",
    .run = cloudPush,
}};
const Registration pull{Command{
    .group = "cloud",
    .name = "pull",
    .summary = "Bring the tasks saved in the cloud into the task list",
    .details = "Overwrites every task whose key has a cloud record with the record's values and adds a task for "
               "every other record; tasks without a record stay as they are and nothing is deleted. The task "
               "list file is written when records were applied. The exit status is 0 only when every record "
               "was applied.",
    .run = cloudPull,
}};

} // namespace
} // namespace tamsel::cli
