// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cloud/caldav_sync.h"
#include "cloud/cloud_record.h"
#include "cloud/cloud_run.h"
#include "cloud/cloud_settings.h"
#include "model/task.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tamsel {
class TaskManager;
}

namespace tamsel::cloud {

class CloudDatabase;
struct AccountAnswer;
struct SaveAnswer;
struct SaveBatchAnswer;
struct QueryAnswer;

/// The backend the settings choose, as messages name it: "CalDAV", "CloudKit" or "local copy".
std::string backendName();

/// The cloud operations of a task store: push, pull and delete against the user's cloud database.
/// Each operation returns at once; its completion runs on the main thread with the run's outcome
/// once every request of the run has answered. Answers are handled on the main thread only, and
/// those that arrive after the object is gone are dropped. Main thread only; the store must
/// outlive it.
class CloudSync
{
public:
    /// Called on the main thread with the run's outcome.
    using Completion = std::function<void(bool cloudOutcome)>;

    /// Each run opens the database the settings choose as it starts, so a change in the settings
    /// applies to the next run.
    explicit CloudSync(TaskManager& store);
    /// Every run talks to `database`.
    CloudSync(TaskManager& store, std::shared_ptr<CloudDatabase> database);
    CloudSync(const CloudSync&) = delete;
    CloudSync& operator=(const CloudSync&) = delete;

    /// Pushes every task of the store's `tasks` with one account check, one batched lookup of their
    /// keys and one batched save; succeeds only when every task was saved. The push stops at the
    /// first failure that leaves the database out of reach and names every task it did not save.
    void syncToCloud(Completion completion = {});
    /// Pulls every record and merges it into the store by key; posts "reload" and "update". A record
    /// whose values the task list file cannot hold is refused and named; the rest are applied. With
    /// the cloud not set up it sends nothing and fails.
    void updateFromCloud(Completion completion = {});
    /// Two-way sync with a CalDAV calendar: brings in what other clients changed (deletions too),
    /// sends what changed here, merges per field where both changed and reports the fields changed
    /// on both sides as conflicts, writing neither side of those. Posts "reload" and "update". The
    /// sync state it leaves is kept as the run ends (see `deferSyncState`).
    /// With another backend it sends nothing and fails: the local copy and CloudKit push and pull.
    /// With CalDAV, push and pull run the same comparison: a push sends the tasks changed here (and
    /// merges where the server changed them too), a pull brings in the server's changes, deletions
    /// included, and sends nothing.
    void twoWaySync(Completion completion = {});
    /// Whether runs go to a CalDAV server: the injected database is one, or the settings choose one.
    bool calDavChosen() const;
    /// Keeps the CalDAV sync state of the run that finished last; false, with `why`, when it could not
    /// be written (the next run then compares everything). Runs keep it themselves as they end,
    /// unless deferred: a caller that writes the task list after the run (the command line) keeps it
    /// once the list is written, since a state ahead of the list takes the list's tasks for changed
    /// here.
    bool commitSyncState(std::string* why = nullptr);
    void deferSyncState(bool defer) { m_deferState = defer; }
    /// Where the CalDAV sync state is kept (tests).
    void setSyncStateFile(std::filesystem::path file) { m_stateFile = std::move(file); }

    /// Deletes every record with the key. With the cloud not set up there is none: it sends
    /// nothing, creates nothing and succeeds.
    void deleteTaskFromCloud(const std::string& key, Completion completion = {});
    /// Creates a record for the task (a new record name, all twenty fields).
    void addTaskToCloud(const task& values, Completion completion = {});
    /// Updates every record with the task's key, or adds one when there is none.
    void editTaskInCloud(const task& values, Completion completion = {});

    /// Told on the main thread how far a push or pull has got: tasks done of the total, or (0, 0)
    /// while the total is not known.
    using Progress = std::function<void(std::size_t done, std::size_t total)>;
    /// The progress of the pushes and pulls that follow. A push watched so is sent in parts of
    /// `kPushPartTasks` tasks, one after another, so that it can tell its progress and stop between
    /// two parts; unwatched, it is one batch.
    void setProgress(Progress progress);
    /// Stops the push or pull under way where nothing is half done: a push sends no part after the
    /// one on its way (whose answers still count) and names every task it did not send; a pull
    /// applies none of its records. The run fails, with `lastReport().cancelled`.
    void cancel();
    static constexpr std::size_t kPushPartTasks = 500;

    /// The report of the run that finished last.
    const RunReport& lastReport() const { return m_lastReport; }

    /// Answer handlers of the runs (main thread).
    void reportAccountStatus(CloudRun& run, const AccountAnswer& answer);
    void reportSaveResult(CloudRun& run, const SaveAnswer& answer);
    void applyPulledRecords(CloudRun& run, const QueryAnswer& answer);

private:
    using RunPtr = std::shared_ptr<CloudRun>;
    template <typename Answer, typename Work> std::function<void(Answer)> answerOnMain(const RunPtr& run, Work work);
    RunPtr startRun(Completion completion);
    /// A run that sends nothing and ends on the main thread after the call returns.
    void finishWithoutRequests(Completion completion, bool outcome, bool notSetUp);
    /// Whether a run may open the database: one injected, or a cloud the user has set up.
    bool databaseSetUp() const;
    void commonStart(const RunPtr& run, std::function<void(const RunPtr&)> request);
    void editRecords(const RunPtr& run, const task& values);
    void deleteRecords(const RunPtr& run, const std::string& key);
    void sendPush(const RunPtr& run, const std::vector<task>& tasks, QueryAnswer& found);
    void reportPushSaves(CloudRun& run, const std::vector<task>& tasks, const std::vector<std::size_t>& taskOf,
                         SaveBatchAnswer& answer);
    void stopPush(CloudRun& run, const CloudError& why, const std::vector<task>& unsent, std::size_t total);
    struct PushPlan
    {
        std::vector<task> tasks;
        std::vector<CloudRecord> records;
        std::vector<std::size_t> taskOf; ///< the task of each record, in ascending order
    };
    void sendPushPart(const RunPtr& run, std::shared_ptr<const PushPlan> plan, std::size_t from);
    void cancelPush(CloudRun& run, const PushPlan& plan, std::size_t from);

    void startCalDav(const RunPtr& run, CalDavRunKind kind);
    void applyCalDav(CloudRun& run, CalDavRunResult& result);
    void deleteOnCalDavServer(const RunPtr& run, const std::string& key);
    bool runsOnCalDav(const RunPtr& run) const;

    TaskManager& m_store;
    std::filesystem::path m_stateFile; ///< empty: the default file, made on first use
    std::optional<CalDavRunResult> m_pendingState;
    bool m_deferState = false;
    std::shared_ptr<CloudDatabase> m_database; ///< the injected database; empty: the settings choose
    CloudDatabaseOpener m_opener;
    RunReport m_lastReport;
    Progress m_progress;
    /// The push or pull started last, for `cancel`.
    std::weak_ptr<CloudRun> m_watched;
    /// Lives as long as this object; answers hold it weakly to know whether it is still there.
    std::shared_ptr<CloudSync*> m_self = std::make_shared<CloudSync*>(this);
};

} // namespace tamsel::cloud
