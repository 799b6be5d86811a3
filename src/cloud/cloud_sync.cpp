// The cloud operations of the task store: push, pull and delete against the user's cloud database.
#include "cloud/cloud_sync.h"

#include "cloud/cloud_database.h"
#include "cloud/cloud_run.h"
#include "model/task_manager.h"
#include "platform/log.h"
#include "platform/notification_center.h"
#include "platform/services.h"
#include "platform/uuid.h"

namespace tamsel::cloud {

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

// A nested run whose outcome feeds the parent run: the parent stays unfinished until it ends.
CloudSync::Completion childOf(const RunPtr& parent)
{
    ++parent->pending;
    return [parent](bool ok) {
        if (!ok)
            parent->cloudOutcome = false;
        finishOne(*parent);
    };
}

void logError(const char* what, const CloudError& error)
{
    platform::logLine(std::string("CloudKit ") + what + " error: " + error.code +
                      (error.message.empty() ? "" : " (" + error.message + ")"));
}

} // namespace

CloudSync::CloudSync(TaskManager& store) : m_store(store) {}

CloudSync::CloudSync(TaskManager& store, std::shared_ptr<CloudDatabase> database)
    : m_store(store), m_database(std::move(database))
{
}

// Counts a request as outstanding and gives the handler the backend calls on its own thread: it
// hands the answer to the main thread, where `work` runs and the request is counted as answered.
// Once this object is gone the answer is dropped, with the rest of its run.
template <typename Answer, typename Work>
std::function<void(Answer)> CloudSync::answerOnMain(const RunPtr& run, Work work)
{
    ++run->pending;
    return [run, self = std::weak_ptr<CloudSync*>(m_self), work = std::move(work)](Answer answer) mutable {
        platform::mainThread().post([run, self, work = std::move(work), answer = std::move(answer)]() mutable {
            if (self.expired())
                return;
            work(run, answer);
            finishOne(*run);
        });
    };
}

CloudSync::RunPtr CloudSync::startRun(Completion completion)
{
    auto run = std::make_shared<CloudRun>();
    run->completion = std::move(completion);
    // The database is taken afresh for every run, so a change in the settings applies to the next one.
    run->database = m_database ? m_database : m_opener.open();
    return run;
}

// Every operation but the push begins alike: it asks for the account status and, without waiting
// for that answer, sends its own request. The status only marks the outcome and the status line.
void CloudSync::commonStart(const RunPtr& run)
{
    TAMSEL_TRACE("Container: " << run->database->describe());
    run->database->accountStatus(answerOnMain<AccountAnswer>(
        run, [this](const RunPtr& r, const AccountAnswer& answer) { reportAccountStatus(*r, answer); }));
}

void CloudSync::reportAccountStatus(CloudRun& run, const AccountAnswer& answer)
{
    if (answer.error)
        return; // an account status that could not be asked changes nothing
    std::string& lastMessage = m_store.lastMessage;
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

void CloudSync::reportSaveResult(CloudRun& run, const SaveAnswer& answer)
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

void CloudSync::addTaskToCloud(const task& values, Completion completion)
{
    RunPtr run = startRun(std::move(completion));
    commonStart(run);

    CloudRecord record;
    record.recordType = kTaskRecordType;
    record.recordName = platform::newUuid();
    fillTaskRecord(record, values, true, m_store.isDarkMode());
    TAMSEL_TRACE("Record: " << record.describe());
    run->database->save(std::move(record), answerOnMain<SaveAnswer>(run, [this](const RunPtr& r, const SaveAnswer& a) {
                            reportSaveResult(*r, a);
                        }));
    TAMSEL_TRACE("Add Task to Cloud, hidden: " << (values.hidden ? "true" : "false"));
}

void CloudSync::editTaskInCloud(const task& values, Completion completion)
{
    RunPtr run = startRun(std::move(completion));
    commonStart(run);

    run->database->queryByKey(
        kTaskRecordType, values.key,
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
            const bool dark = m_store.isDarkMode();
            for (CloudRecord& record : answer.records) {
                fillTaskRecord(record, values, false, dark);
                TAMSEL_TRACE("Record: " << record.describe());
                r->database->save(std::move(record),
                                  answerOnMain<SaveAnswer>(
                                      r, [this](const RunPtr& rr, const SaveAnswer& a) { reportSaveResult(*rr, a); }));
            }
        }));
}

void CloudSync::syncToCloud(Completion completion)
{
    TAMSEL_TRACE("Sync To CloudKit, #Tasks: " << m_store.tasks.size());
    auto run = std::make_shared<CloudRun>();
    run->completion = std::move(completion);
    if (m_store.tasks.empty()) {
        // No request at all: the run still finishes on the main thread, after this call returns.
        ++run->pending;
        platform::mainThread().post([run, self = std::weak_ptr<CloudSync*>(m_self)] {
            if (!self.expired())
                finishOne(*run);
        });
        return;
    }
    // Every task is sent at once, without waiting for answers; the push succeeds only when every
    // one of them was saved.
    const std::vector<task> snapshot = m_store.tasks;
    for (const task& t : snapshot)
        editTaskInCloud(t, childOf(run));
}

void CloudSync::deleteTaskFromCloud(const std::string& key, Completion completion)
{
    RunPtr run = startRun(std::move(completion));
    commonStart(run);

    run->database->queryByKey(
        kTaskRecordType, key, answerOnMain<QueryAnswer>(run, [this](const RunPtr& r, QueryAnswer& answer) {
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

void CloudSync::updateFromCloud(Completion completion)
{
    RunPtr run = startRun(std::move(completion));
    commonStart(run);

    run->database->queryAll(kTaskRecordType,
                            answerOnMain<QueryAnswer>(run, [this](const RunPtr& r, const QueryAnswer& answer) {
                                applyPulledRecords(*r, answer);
                            }));
}

void CloudSync::applyPulledRecords(CloudRun& run, const QueryAnswer& answer)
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
    const bool dark = m_store.isDarkMode();
    for (const CloudRecord& record : answer.records) {
        TAMSEL_TRACE("CloudKit record: " << record.describe());
        std::string why;
        std::optional<task> t = readTaskRecord(record, dark, &why);
        if (!t) {
            // A record this program cannot read is left out; the rest of the pull goes on, but the
            // pull does not count as complete.
            platform::logLine("CloudKit record " + record.recordName + " skipped: " + why);
            run.cloudOutcome = false;
            continue;
        }
        if (m_store.findTask(t->key) < 0) {
            // The new task keeps the record's key, so later pushes and pulls find this record again.
            m_store.appendTask(std::move(*t));
        } else {
            m_store.editTask(*t);
            m_store.setHidden(t->hidden);
            TAMSEL_TRACE("Selected Task: " << m_store.selectedTask().name);
        }
    }
    platform::notifications().post(platform::kReloadNotification);
    if (run.cloudOutcome)
        m_store.lastMessage = "----iCloud:Update Complete!----";
    platform::notifications().post(platform::kUpdateNotification);
}

} // namespace tamsel::cloud
