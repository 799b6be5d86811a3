// The cloud operations of the task store: push, pull and delete against the user's cloud database.
#include "cloud/cloud_database.h"
#include "cloud/cloud_run.h"
#include "cloud/cloud_settings.h"
#include "model/task_manager.h"
#include "platform/log.h"
#include "platform/notification_center.h"
#include "platform/services.h"
#include "platform/uuid.h"

namespace tamsel {

using cloud::AccountAnswer;
using cloud::AccountStatus;
using cloud::CloudRecord;
using cloud::CloudRun;
using cloud::DeleteAnswer;
using cloud::QueryAnswer;
using cloud::SaveAnswer;

namespace {

using RunPtr = std::shared_ptr<CloudRun>;

// Ends one outstanding request (or nested run) of the run; the last one calls the completion.
void finishOne(CloudRun& run)
{
    if (--run.pending > 0)
        return;
    auto completion = std::move(run.completion);
    run.completion = nullptr;
    run.database.reset();
    if (completion)
        completion(run.cloudOutcome);
}

// Counts a request as outstanding and gives the handler the backend calls on its own thread: it
// hands the answer to the main thread, where `work` runs and the request is counted as answered.
template <typename Answer, typename Work> std::function<void(Answer)> answerOnMain(const RunPtr& run, Work work)
{
    ++run->pending;
    return [run, work = std::move(work)](Answer answer) mutable {
        platform::mainThread().post([run, work = std::move(work), answer = std::move(answer)]() mutable {
            work(run, answer);
            finishOne(*run);
        });
    };
}

RunPtr startRun(TaskManager& store, TaskManager::CloudCompletion completion)
{
    auto run = std::make_shared<CloudRun>();
    run->completion = std::move(completion);
    // The database is taken afresh for every run, so a change in the settings applies to the next one.
    run->database = store.cloudDatabase ? store.cloudDatabase : cloud::openCloudDatabase();
    return run;
}

// A nested run whose outcome feeds the parent run: the parent stays unfinished until it ends.
TaskManager::CloudCompletion childOf(const RunPtr& parent)
{
    ++parent->pending;
    return [parent](bool ok) {
        if (!ok)
            parent->cloudOutcome = false;
        finishOne(*parent);
    };
}

void logError(const char* what, const cloud::CloudError& error)
{
    platform::logLine(std::string("CloudKit ") + what + " error: " + error.code +
                      (error.message.empty() ? "" : " (" + error.message + ")"));
}

// Every operation but the push begins alike: it asks for the account status and, without waiting
// for that answer, sends its own request. The status only marks the outcome and the status line.
void commonStart(TaskManager& store, const RunPtr& run)
{
    TAMSEL_TRACE("Container: " << run->database->describe());
    run->database->accountStatus(answerOnMain<AccountAnswer>(
        run, [&store](const RunPtr& r, const AccountAnswer& answer) { store.reportAccountStatus(*r, answer); }));
}

// Finishes a run with no request at all, still on the main thread and after the caller returns.
void finishEmpty(const RunPtr& run)
{
    ++run->pending;
    platform::mainThread().post([run] { finishOne(*run); });
}

} // namespace

void TaskManager::reportAccountStatus(CloudRun& run, const AccountAnswer& answer)
{
    if (answer.error)
        return; // an account status that could not be asked changes nothing
    switch (answer.status) {
    case AccountStatus::CouldNotDetermine:
        platform::logLine("----CloudKit:Cannot Determine Status----");
        lastMessage = "----iCloud:Cannot Login (Unknown)----";
        run.cloudOutcome = false;
        break;
    case AccountStatus::Available:
        platform::logLine("----CloudKit:User is Logged In----");
        break;
    case AccountStatus::Restricted:
        platform::logLine("----CloudKit:Restricted----");
        lastMessage = "----iCloud:Cannot Login (Restricted)----";
        run.cloudOutcome = false;
        break;
    case AccountStatus::NoAccount:
        platform::logLine("----CloudKit:User is NOT Logged In----");
        lastMessage = "----iCloud:User is NOT Logged In----";
        run.cloudOutcome = false;
        break;
    default:
        // A status this program does not know: the account cannot be used as it stands.
        platform::logLine("----CloudKit:Unknown Status " + std::to_string(static_cast<int>(answer.status)) + "----");
        lastMessage = "----iCloud:Cannot Login (Unknown)----";
        run.cloudOutcome = false;
        break;
    }
    platform::notifications().post(platform::kUpdateNotification);
}

void TaskManager::reportSaveResult(CloudRun& run, const SaveAnswer& answer)
{
    if (answer.error) {
        platform::logLine("----CloudKit:Save Error----");
        logError("save", *answer.error);
        // A task that was not saved is not in the cloud: the run that tried must not report success.
        run.cloudOutcome = false;
    } else {
        platform::logLine("----CloudKit:Save Success----");
    }
}

void TaskManager::addTaskToCloud(const task& values, CloudCompletion completion)
{
    RunPtr run = startRun(*this, std::move(completion));
    commonStart(*this, run);

    CloudRecord record;
    record.recordType = cloud::kTaskRecordType;
    record.recordName = platform::newUuid();
    cloud::fillTaskRecord(record, values, true);
    TAMSEL_TRACE("Record: " << record.describe());
    run->database->save(std::move(record), answerOnMain<SaveAnswer>(run, [this](const RunPtr& r, const SaveAnswer& a) {
                            reportSaveResult(*r, a);
                        }));
    TAMSEL_TRACE("Add Task to Cloud, hidden: " << (values.hidden ? "true" : "false"));
}

void TaskManager::editTaskInCloud(const task& values, CloudCompletion completion)
{
    RunPtr run = startRun(*this, std::move(completion));
    commonStart(*this, run);

    run->database->queryByKey(
        cloud::kTaskRecordType, values.key,
        answerOnMain<QueryAnswer>(run, [this, values](const RunPtr& r, QueryAnswer& answer) {
            if (answer.error) {
                logError("query", *answer.error);
                r->cloudOutcome = false;
                return;
            }
            if (answer.records.empty()) {
                TAMSEL_TRACE("CloudKit Edit - Record Not Found - Add");
                addTaskToCloud(values, childOf(r));
                return;
            }
            // Every record of the key is brought up to date, not only the first.
            for (CloudRecord& record : answer.records) {
                cloud::fillTaskRecord(record, values, false);
                TAMSEL_TRACE("Record: " << record.describe());
                r->database->save(std::move(record),
                                  answerOnMain<SaveAnswer>(
                                      r, [this](const RunPtr& rr, const SaveAnswer& a) { reportSaveResult(*rr, a); }));
            }
        }));
}

void TaskManager::syncToCloud(CloudCompletion completion)
{
    TAMSEL_TRACE("Sync To CloudKit, #Tasks: " << tasks.size());
    auto run = std::make_shared<CloudRun>();
    run->completion = std::move(completion);
    if (tasks.empty()) {
        finishEmpty(run);
        return;
    }
    // Every task is sent at once, without waiting for answers; the push succeeds only when every
    // one of them was saved.
    const std::vector<task> snapshot = tasks;
    for (const task& t : snapshot)
        editTaskInCloud(t, childOf(run));
}

void TaskManager::deleteTaskFromCloud(const std::string& key, CloudCompletion completion)
{
    RunPtr run = startRun(*this, std::move(completion));
    commonStart(*this, run);

    run->database->queryByKey(
        cloud::kTaskRecordType, key, answerOnMain<QueryAnswer>(run, [](const RunPtr& r, QueryAnswer& answer) {
            if (answer.error) {
                logError("query", *answer.error);
                r->cloudOutcome = false;
                return;
            }
            if (answer.records.empty()) {
                r->cloudOutcome = false;
                return;
            }
            for (const CloudRecord& record : answer.records) {
                r->database->deleteRecord(record.recordName,
                                          answerOnMain<DeleteAnswer>(r, [](const RunPtr& rr, const DeleteAnswer& a) {
                                              if (a.error) {
                                                  logError("delete", *a.error);
                                                  rr->cloudOutcome = false;
                                              }
                                          }));
            }
        }));
}

void TaskManager::updateFromCloud(CloudCompletion completion)
{
    RunPtr run = startRun(*this, std::move(completion));
    commonStart(*this, run);

    run->database->queryAll(cloud::kTaskRecordType,
                            answerOnMain<QueryAnswer>(run, [this](const RunPtr& r, const QueryAnswer& answer) {
                                applyPulledRecords(*r, answer);
                            }));
}

void TaskManager::applyPulledRecords(CloudRun& run, const QueryAnswer& answer)
{
    if (answer.error) {
        logError("query", *answer.error);
        run.cloudOutcome = false;
        return;
    }
    if (answer.records.empty()) {
        run.cloudOutcome = false;
        return;
    }
    for (const CloudRecord& record : answer.records) {
        TAMSEL_TRACE("CloudKit record: " << record.describe());
        std::string why;
        std::optional<task> t = cloud::readTaskRecord(record, &why);
        if (!t) {
            // A record this program cannot read is left out; the rest of the pull goes on, but the
            // pull does not count as complete.
            platform::logLine("CloudKit record " + record.recordName + " skipped: " + why);
            run.cloudOutcome = false;
            continue;
        }
        if (findTask(t->key) < 0) {
            // The new task keeps the record's key, so later pushes and pulls find this record again.
            addTask(t->key, t->date, t->name, t->desc, t->color, t->due, t->status, t->priority, t->statusName,
                    t->priorityName, t->hidden, t->startHour, t->startMin, t->endHour, t->endMin, t->client,
                    t->teamMember);
        } else {
            editTask(t->date, t->name, t->desc, t->color, t->due, t->status, t->priority, t->statusName,
                     t->priorityName, t->startHour, t->startMin, t->endHour, t->endMin, t->client, t->teamMember);
            if (t->hidden)
                hideSelectedTask();
            else
                unhideSelectedTask();
            TAMSEL_TRACE("Selected Task: " << selectedTask().name);
        }
    }
    platform::notifications().post(platform::kReloadNotification);
    if (run.cloudOutcome)
        lastMessage = "----iCloud:Update Complete!----";
    platform::notifications().post(platform::kUpdateNotification);
}

} // namespace tamsel
