#pragma once

#include "cloud/cloud_settings.h"
#include "model/task.h"

#include <functional>
#include <memory>
#include <string>

namespace tamsel {
class TaskManager;
}

namespace tamsel::cloud {

class CloudDatabase;
struct CloudRun;
struct AccountAnswer;
struct SaveAnswer;
struct QueryAnswer;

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

    /// Pushes every task of the store's `tasks`; succeeds only when every task was saved.
    void syncToCloud(Completion completion = {});
    /// Pulls every record and merges it into the store by key; posts "reload" and "update".
    void updateFromCloud(Completion completion = {});
    /// Deletes every record with the key.
    void deleteTaskFromCloud(const std::string& key, Completion completion = {});
    /// Creates a record for the task (a new record name, all twenty fields).
    void addTaskToCloud(const task& values, Completion completion = {});
    /// Updates every record with the task's key, or adds one when there is none.
    void editTaskInCloud(const task& values, Completion completion = {});

    /// Answer handlers of the runs (main thread).
    void reportAccountStatus(CloudRun& run, const AccountAnswer& answer);
    void reportSaveResult(CloudRun& run, const SaveAnswer& answer);
    void applyPulledRecords(CloudRun& run, const QueryAnswer& answer);

private:
    using RunPtr = std::shared_ptr<CloudRun>;
    template <typename Answer, typename Work> std::function<void(Answer)> answerOnMain(const RunPtr& run, Work work);
    RunPtr startRun(Completion completion);
    void commonStart(const RunPtr& run);

    TaskManager& m_store;
    std::shared_ptr<CloudDatabase> m_database; ///< the injected database; empty: the settings choose
    CloudDatabaseOpener m_opener;
    /// Lives as long as this object; answers hold it weakly to know whether it is still there.
    std::shared_ptr<CloudSync*> m_self = std::make_shared<CloudSync*>(this);
};

} // namespace tamsel::cloud
