// SPDX-License-Identifier: GPL-3.0-or-later
// The cloud operations of the task store: push, pull and delete against the user's cloud database.
#include "cloud/cloud_sync.h"

#include "cloud/caldav_database.h"
#include "cloud/cloud_database.h"
#include "cloud/cloud_run.h"
#include "cloud/sqlite_cloud_database.h"
#include "interchange/task_fields.h"
#include "model/display_color.h"
#include "model/task_manager.h"
#include "platform/file_io.h"
#include "platform/log.h"
#include "platform/notification_center.h"
#include "platform/services.h"
#include "platform/uuid.h"

#include <cmath>
#include <sstream>
#include <cstdint>
#include <unordered_map>
#include <utility>

namespace tamsel::cloud {

namespace {

using RunPtr = std::shared_ptr<CloudRun>;

/// The status line's message: its English for the command line and the message for the window.
void setLastMessage(TaskManager& store, platform::Message message)
{
    store.lastMessage = message.text();
    store.lastMessageParts = std::move(message);
}

// Ends one outstanding request (or nested run) of the run; the last one calls the completion.
void finishOne(CloudRun& run)
{
    if (--run.pending > 0)
        return;
    auto completion = std::move(run.completion);
    run.completion = nullptr;
    run.database.reset();
    if (run.onFinish)
        run.onFinish(run);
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

// The backend a run talks to, as its log lines name it.
std::string backendOf(const CloudDatabase* database)
{
    if (dynamic_cast<const CalDavDatabase*>(database))
        return "CalDAV";
    if (dynamic_cast<const SqliteCloudDatabase*>(database))
        return "Local copy";
    return "CloudKit";
}

void logError(const CloudRun& run, const char* what, const CloudError& error)
{
    platform::logLine(run.report.backend + " " + what + " error: " + describeError(error));
}

// Keeps the first failure of the run: the one the command line names.
void noteError(CloudRun& run, const CloudError& error)
{
    if (!run.report.error)
        run.report.error = error;
}

// The range the imports check too, so that a pull and an import refuse the same dates.
bool writableDate(TimePoint t)
{
    return interchange::isStorableInstant(t);
}

// Why the task list file cannot hold the pulled values as they are ("" when it can): a date
// outside the years the file writes back, a colour component that is not a number from 0 to 1,
// or text that is not UTF-8. Such a task would be written wrongly or not read back.
std::string unwritable(const task& t)
{
    if (!writableDate(t.date))
        return "its date lies outside the years 1 to 9999";
    if (!writableDate(t.due))
        return "its due date lies outside the years 1 to 9999";
    // In the dark the task holds the inverse of the stored colour, in range exactly when it is.
    const std::pair<const char*, double> components[] = {
        {"red", t.color.red}, {"green", t.color.green}, {"blue", t.color.blue}, {"alpha", t.color.alpha}};
    for (const auto& [name, value] : components)
        if (!(value >= 0.0 && value <= 1.0))
            return std::string("its colour's ") + name + " is not a number from 0 to 1";
    const std::pair<const char*, const std::string*> texts[] = {{"name", &t.name},
                                                                {"description", &t.desc},
                                                                {"client", &t.client},
                                                                {"team member", &t.teamMember},
                                                                {"status name", &t.statusName},
                                                                {"priority name", &t.priorityName},
                                                                {"key", &t.key}};
    for (const auto& [name, text] : texts)
        if (!platform::isValidUtf8(*text))
            return std::string("its ") + name + " is not UTF-8 text";
    return {};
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
    run->report.backend = backendOf(run->database.get());
    run->onFinish = [this](const CloudRun& r) { m_lastReport = r.report; };
    return run;
}

void CloudSync::finishWithoutRequests(Completion completion, bool outcome, bool notSetUp)
{
    auto run = std::make_shared<CloudRun>();
    run->completion = std::move(completion);
    run->cloudOutcome = outcome;
    run->onFinish = [this, notSetUp](const CloudRun&) {
        m_lastReport = RunReport{};
        m_lastReport.notSetUp = notSetUp;
    };
    // The run still finishes on the main thread, after this call returns.
    ++run->pending;
    platform::mainThread().post([run, self = std::weak_ptr<CloudSync*>(m_self)] {
        if (!self.expired())
            finishOne(*run);
    });
}

bool CloudSync::databaseSetUp() const
{
    return m_database || cloudIsSetUp();
}

// Every operation but the push begins alike: it asks for the account status and, once that has
// answered, sends its own request. The status only marks the outcome and the status line; a
// database that could not be reached at all ends the run there, so that a server that never
// answers costs one time-out, not one per request.
void CloudSync::commonStart(const RunPtr& run, std::function<void(const RunPtr&)> request)
{
    TAMSEL_TRACE("Container: " << run->database->describe());
    run->database->accountStatus(answerOnMain<AccountAnswer>(
        run, [this, request = std::move(request)](const RunPtr& r, const AccountAnswer& answer) {
            reportAccountStatus(*r, answer);
            if (answer.error && endsRun(*answer.error)) {
                platform::logLine(r->report.backend + " run stopped: " + describeError(*answer.error));
                noteError(*r, *answer.error);
                r->report.stopped = true;
                r->cloudOutcome = false;
                return;
            }
            request(r);
        }));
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
        platform::progressLine("----CloudKit:User is Logged In----");
        break;
    case AccountStatus::Restricted:
        platform::logLine("----CloudKit:Restricted----");
        lastMessage = "----iCloud:Cannot Login (Restricted)----";
        run.cloudOutcome = false;
        break;
    case AccountStatus::NoAccount:
        run.report.signedOut = true;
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
    run.accountUnusable = answer.status != AccountStatus::Available;
    platform::notifications().post(platform::kUpdateNotification);
}

void CloudSync::reportSaveResult(CloudRun& run, const SaveAnswer& answer)
{
    if (answer.error) {
        platform::logLine("----CloudKit:Save Error----");
        logError(run, "save", *answer.error);
        noteError(run, *answer.error);
        // A task that was not saved is not in the cloud: the run that tried must not report success.
        run.cloudOutcome = false;
    } else {
        platform::progressLine("----CloudKit:Save Success----");
    }
}

void CloudSync::addTaskToCloud(const task& values, Completion completion)
{
    RunPtr run = startRun(std::move(completion));
    CloudRecord record;
    record.recordType = kTaskRecordType;
    record.recordName = platform::newUuid();
    fillTaskRecord(record, values, true, m_store.isDarkMode());
    commonStart(run, [this, record = std::move(record), hidden = values.hidden](const RunPtr& r) mutable {
        TAMSEL_TRACE("Record: " << record.describe());
        r->database->save(std::move(record), answerOnMain<SaveAnswer>(r, [this](const RunPtr& rr, const SaveAnswer& a) {
                              reportSaveResult(*rr, a);
                          }));
        TAMSEL_TRACE("Add Task to Cloud, hidden: " << (hidden ? "true" : "false"));
    });
}

void CloudSync::editTaskInCloud(const task& values, Completion completion)
{
    RunPtr run = startRun(std::move(completion));
    commonStart(run, [this, values](const RunPtr& started) { editRecords(started, values); });
}

void CloudSync::editRecords(const RunPtr& run, const task& values)
{
    run->database->queryByKey(
        kTaskRecordType, values.key,
        answerOnMain<QueryAnswer>(run, [this, values](const RunPtr& r, QueryAnswer& answer) {
            if (answer.error) {
                logError(*r, "query", *answer.error);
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
    if (calDavChosen()) {
        RunPtr run = startRun(std::move(completion));
        if (runsOnCalDav(run)) {
            startCalDav(run, CalDavRunKind::Push);
            return;
        }
        completion = std::move(run->completion); // the settings changed under us: push as they now say
        run->completion = nullptr;
    }
    TAMSEL_TRACE("Sync To CloudKit, #Tasks: " << m_store.tasks.size());
    if (m_store.tasks.empty()) {
        // No request at all: the push succeeds.
        finishWithoutRequests(std::move(completion), true, false);
        return;
    }
    // One task per key: several tasks of one key share its records, and a pull matches the last
    // of them, so that is the one pushed.
    std::vector<task> tasks;
    {
        std::unordered_map<std::string, std::size_t> at;
        for (const task& t : m_store.tasks) {
            auto [it, fresh] = at.emplace(t.key, tasks.size());
            if (fresh)
                tasks.push_back(t);
            else
                tasks[it->second] = t;
        }
    }
    RunPtr run = startRun(std::move(completion));
    m_watched = run;
    if (m_progress)
        m_progress(0, tasks.size());
    TAMSEL_TRACE("Container: " << run->database->describe());
    // The account is asked once for the whole push, and its answer is awaited: a database that
    // cannot be reached ends the push there, before any task is sent.
    run->database->accountStatus(answerOnMain<AccountAnswer>(
        run, [this, tasks = std::move(tasks)](const RunPtr& r, const AccountAnswer& answer) {
            reportAccountStatus(*r, answer);
            if (answer.error && endsRun(*answer.error)) {
                for (const task& t : tasks)
                    r->report.notSaved.push_back(t.key);
                stopPush(*r, *answer.error, tasks, tasks.size());
                return;
            }
            std::vector<std::string> keys;
            keys.reserve(tasks.size());
            for (const task& t : tasks)
                keys.push_back(t.key);
            r->database->queryByKeys(kTaskRecordType, std::move(keys),
                                     answerOnMain<QueryAnswer>(r, [this, tasks](const RunPtr& rr, QueryAnswer& found) {
                                         sendPush(rr, tasks, found);
                                     }));
        }));
}

void CloudSync::sendPush(const RunPtr& run, const std::vector<task>& tasks, QueryAnswer& found)
{
    if (found.error) {
        // Without the records of the keys, no task can be saved without risking a second record.
        logError(*run, "query", *found.error);
        for (const task& t : tasks)
            run->report.notSaved.push_back(t.key);
        stopPush(*run, *found.error, tasks, tasks.size());
        return;
    }
    std::unordered_map<std::string, std::vector<CloudRecord>> byKey;
    for (CloudRecord& record : found.records) {
        const FieldValue* key = record.field("key");
        if (const auto* text = key ? std::get_if<std::string>(key) : nullptr)
            byKey[*text].push_back(std::move(record));
    }
    // Every record of a key is brought up to date; a key without one gets a new record.
    const bool dark = m_store.isDarkMode();
    std::vector<CloudRecord> records;
    std::vector<std::size_t> taskOf;
    records.reserve(tasks.size());
    taskOf.reserve(tasks.size());
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        auto it = byKey.find(tasks[i].key);
        if (it == byKey.end()) {
            TAMSEL_TRACE("CloudKit Edit - Record Not Found - Add");
            CloudRecord record;
            record.recordType = kTaskRecordType;
            record.recordName = platform::newUuid();
            fillTaskRecord(record, tasks[i], true, dark);
            TAMSEL_TRACE("Record: " << record.describe());
            records.push_back(std::move(record));
            taskOf.push_back(i);
            continue;
        }
        for (CloudRecord& record : it->second) {
            fillTaskRecord(record, tasks[i], false, dark);
            TAMSEL_TRACE("Record: " << record.describe());
            records.push_back(std::move(record));
            taskOf.push_back(i);
        }
    }
    auto plan = std::make_shared<PushPlan>();
    plan->tasks = tasks;
    plan->records = std::move(records);
    plan->taskOf = std::move(taskOf);
    sendPushPart(run, plan, 0);
}

// A push watched for progress goes in parts of `kPushPartTasks` tasks (a task's records always in
// the same part), one after another: the progress is told after each, and a cancel takes effect
// before the next. Unwatched, the whole push is one part. A part that stops early stops the push:
// the records of the later parts answer as not sent, as the part's own unsent records do.
void CloudSync::sendPushPart(const RunPtr& run, std::shared_ptr<const PushPlan> plan, std::size_t from)
{
    const std::size_t count = plan->records.size();
    if (from >= count)
        return;
    if (run->cancelled) {
        cancelPush(*run, *plan, from);
        return;
    }
    std::size_t to = count;
    if (m_progress) {
        const std::size_t lastTask = plan->taskOf[from] + kPushPartTasks;
        to = from;
        while (to < count && plan->taskOf[to] < lastTask)
            ++to;
    }
    std::vector<CloudRecord> part(plan->records.begin() + static_cast<std::ptrdiff_t>(from),
                                  plan->records.begin() + static_cast<std::ptrdiff_t>(to));
    run->database->saveBatch(
        std::move(part),
        answerOnMain<SaveBatchAnswer>(run, [this, plan, from, to](const RunPtr& r, SaveBatchAnswer& answer) {
            const bool last = to >= plan->records.size();
            std::size_t end = to;
            if (answer.error && !last) {
                // Stopped: the rest of the push is not sent either.
                while (answer.saves.size() < to - from)
                    answer.saves.push_back(SaveAnswer{{}, CloudError{kNotSent, "no answer", {}}});
                answer.saves.resize(to - from);
                for (std::size_t i = to; i < plan->records.size(); ++i)
                    answer.saves.push_back(SaveAnswer{{}, CloudError{kNotSent, "not sent: the push stopped", {}}});
                end = plan->records.size();
            }
            const std::vector<std::size_t> taskOf(plan->taskOf.begin() + static_cast<std::ptrdiff_t>(from),
                                                  plan->taskOf.begin() + static_cast<std::ptrdiff_t>(end));
            reportPushSaves(*r, plan->tasks, taskOf, answer);
            if (answer.error || last)
                return;
            if (m_progress)
                m_progress(plan->taskOf[to], plan->tasks.size());
            sendPushPart(r, plan, to);
        }));
}

// Ends a cancelled push between two parts: what was sent stays sent, the rest is named as not saved.
void CloudSync::cancelPush(CloudRun& run, const PushPlan& plan, std::size_t from)
{
    run.cloudOutcome = false;
    run.report.cancelled = true;
    std::vector<bool> unsent(plan.tasks.size(), false);
    for (std::size_t i = from; i < plan.taskOf.size(); ++i)
        unsent[plan.taskOf[i]] = true;
    std::size_t notSent = 0;
    for (std::size_t i = 0; i < plan.tasks.size(); ++i)
        if (unsent[i]) {
            run.report.notSaved.push_back(plan.tasks[i].key);
            ++notSent;
        }
    platform::logLine(run.report.backend + " push cancelled; " + std::to_string(notSent) + " task(s) not sent");
    const std::size_t total = plan.tasks.size();
    setLastMessage(m_store, {TAMSEL_MESSAGE("tamsel::core", "----iCloud:Push cancelled, %1 of %2 task(s) saved, %3 not "
                                                            "saved----"),
                             {std::to_string(total - run.report.notSaved.size()), std::to_string(total),
                              std::to_string(run.report.notSaved.size())}});
    platform::notifications().post(platform::kUpdateNotification);
}

void CloudSync::setProgress(Progress progress)
{
    m_progress = std::move(progress);
}

void CloudSync::cancel()
{
    if (RunPtr run = m_watched.lock())
        run->cancelled = true;
}

void CloudSync::reportPushSaves(CloudRun& run, const std::vector<task>& tasks, const std::vector<std::size_t>& taskOf,
                                SaveBatchAnswer& answer)
{
    std::vector<bool> saved(tasks.size(), true);
    std::vector<task> unsent;
    for (std::size_t i = 0; i < answer.saves.size() && i < taskOf.size(); ++i) {
        const SaveAnswer& save = answer.saves[i];
        if (save.error && save.error->code == kNotSent) {
            if (saved[taskOf[i]])
                unsent.push_back(tasks[taskOf[i]]);
            saved[taskOf[i]] = false;
            continue;
        }
        reportSaveResult(run, save);
        if (save.error) {
            const task& t = tasks[taskOf[i]];
            platform::logLine("Not saved: " + t.key + " " + t.name);
            saved[taskOf[i]] = false;
        }
    }
    if (answer.saves.size() < taskOf.size()) {
        // A database that answered for fewer records than it was given: the rest count as unsaved.
        run.cloudOutcome = false;
        for (std::size_t i = answer.saves.size(); i < taskOf.size(); ++i)
            saved[taskOf[i]] = false;
    }
    for (std::size_t i = 0; i < tasks.size(); ++i)
        if (!saved[i])
            run.report.notSaved.push_back(tasks[i].key);
    if (answer.error)
        stopPush(run, *answer.error, unsent, tasks.size());
}

// Ends the push early: the database is out of reach. Every task not sent is named in the log (those
// sent and refused are named as their answers come), and the status line says why the push
// stopped and how many of its tasks were not saved.
void CloudSync::stopPush(CloudRun& run, const CloudError& why, const std::vector<task>& unsent, std::size_t total)
{
    run.cloudOutcome = false;
    run.report.stopped = true;
    noteError(run, why);
    if (why.code == kAuthenticationRequired)
        run.report.signedOut = true;
    platform::logLine(run.report.backend + " push stopped: " + describeError(why) + "; " +
                      std::to_string(unsent.size()) + " task(s) not sent");
    for (const task& t : unsent)
        platform::logLine("Not sent: " + t.key + " " + t.name);
    // The account's own text, when it said the account cannot be used, says more than this one.
    if (!run.accountUnusable) {
        setLastMessage(m_store,
                       {TAMSEL_MESSAGE("tamsel::core", "----iCloud:Push stopped (%1), %2 of %3 task(s) not saved----"),
                        {why.code, std::to_string(run.report.notSaved.size()), std::to_string(total)}});
        platform::notifications().post(platform::kUpdateNotification);
    }
}

void CloudSync::deleteTaskFromCloud(const std::string& key, Completion completion)
{
    if (!databaseSetUp()) {
        // A cloud that was never set up holds no record of the task: nothing to do, nothing to create.
        finishWithoutRequests(std::move(completion), true, true);
        return;
    }
    RunPtr run = startRun(std::move(completion));
    if (runsOnCalDav(run)) {
        deleteOnCalDavServer(run, key);
        return;
    }
    commonStart(run, [this, key](const RunPtr& started) { deleteRecords(started, key); });
}

void CloudSync::deleteRecords(const RunPtr& run, const std::string& key)
{
    run->database->queryByKey(
        kTaskRecordType, key, answerOnMain<QueryAnswer>(run, [this](const RunPtr& r, QueryAnswer& answer) {
            if (answer.error) {
                logError(*r, "query", *answer.error);
                noteError(*r, *answer.error);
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
                                                  logError(*rr, "delete", *a.error);
                                                  noteError(*rr, *a.error);
                                                  rr->cloudOutcome = false;
                                              }
                                          }));
            }
        }));
}

void CloudSync::updateFromCloud(Completion completion)
{
    if (!databaseSetUp()) {
        // Nothing to pull from, and no database file made by asking.
        platform::logLine("The cloud is not set up: nothing to pull");
        finishWithoutRequests(std::move(completion), false, true);
        return;
    }
    RunPtr run = startRun(std::move(completion));
    m_watched = run;
    if (runsOnCalDav(run)) {
        startCalDav(run, CalDavRunKind::Pull);
        return;
    }
    if (m_progress)
        m_progress(0, 0); // the number of records is not known before they arrive
    commonStart(run, [this](const RunPtr& started) {
        started->database->queryAll(kTaskRecordType,
                                    answerOnMain<QueryAnswer>(started, [this](const RunPtr& r, const QueryAnswer& a) {
                                        applyPulledRecords(*r, a);
                                    }));
    });
}

void CloudSync::applyPulledRecords(CloudRun& run, const QueryAnswer& answer)
{
    if (run.cancelled) {
        // Cancelled while the records were on their way: none is applied, the list stays as it was.
        run.cloudOutcome = false;
        run.report.cancelled = true;
        m_store.lastMessage = "----iCloud:Pull cancelled, nothing changed----";
        platform::notifications().post(platform::kUpdateNotification);
        return;
    }
    if (answer.error) {
        logError(run, "query", *answer.error);
        noteError(run, *answer.error);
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
            platform::logLine(run.report.backend + " record " + record.recordName + " skipped: " + why);
            run.report.refused.push_back(record.recordName);
            run.cloudOutcome = false;
            continue;
        }
        if (std::string refusal = unwritable(*t); !refusal.empty()) {
            // Applied, it would be written to the task list file wrongly or not read back: the task
            // would change or vanish. The record is refused by name and the rest go on.
            platform::logLine(run.report.backend + " record " + record.recordName + " (key " + t->key +
                              ") refused: " + refusal);
            run.report.refused.push_back(record.recordName);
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
    else if (!run.report.refused.empty())
        m_store.lastMessage =
            "----iCloud:Update incomplete, " + std::to_string(run.report.refused.size()) + " record(s) refused----";
    platform::notifications().post(platform::kUpdateNotification);
}

// ---------------------------------------------------------------------------------------------
// CalDAV: a calendar other clients share. The comparison with the remembered state runs on the
// database's worker; what it brings in is applied here, on the main thread.

std::string backendName()
{
    const std::string backend = chosenBackend();
    if (backend == kBackendCalDav)
        return "CalDAV";
    if (backend == kBackendCloudKit)
        return "CloudKit";
    return "local copy";
}

bool CloudSync::calDavChosen() const
{
    if (m_database)
        return dynamic_cast<CalDavDatabase*>(m_database.get()) != nullptr;
    return chosenBackend() == kBackendCalDav;
}

bool CloudSync::runsOnCalDav(const RunPtr& run) const
{
    return dynamic_cast<CalDavDatabase*>(run->database.get()) != nullptr;
}

void CloudSync::twoWaySync(Completion completion)
{
    if (!calDavChosen()) {
        platform::logLine("Sync works with a CalDAV server; the local copy and CloudKit push and pull");
        m_store.lastMessage = "Sync works with a CalDAV server: push or pull the " + backendName() + " instead";
        platform::notifications().post(platform::kUpdateNotification);
        finishWithoutRequests(std::move(completion), false, false);
        return;
    }
    RunPtr run = startRun(std::move(completion));
    m_watched = run;
    startCalDav(run, CalDavRunKind::Sync);
}

void CloudSync::startCalDav(const RunPtr& run, CalDavRunKind kind)
{
    auto database = std::dynamic_pointer_cast<CalDavDatabase>(run->database);
    run->report.backend = "CalDAV";
    run->report.calDav = true;
    if (m_progress)
        m_progress(0, 0);
    // The colours as the task list file holds them, whatever the appearance.
    const bool dark = m_store.isDarkMode();
    std::vector<task> local;
    local.reserve(m_store.fullList().size());
    for (const task& held : m_store.fullList()) {
        task t = held;
        t.color = storedColor(held.color, dark);
        local.push_back(std::move(t));
    }
    TAMSEL_TRACE("Container: " << database->describe());
    runCalDav(database, kind, std::move(local), m_stateFile.empty() ? CalDavSyncState::defaultFile() : m_stateFile,
              answerOnMain<CalDavRunResult>(
                  run, [this](const RunPtr& r, CalDavRunResult& result) { applyCalDav(*r, result); }));
}

void CloudSync::applyCalDav(CloudRun& run, CalDavRunResult& result)
{
    RunReport& report = run.report;
    if (run.cancelled) {
        // Nothing of the run is applied here, and its state is not kept: the next run compares again.
        run.cloudOutcome = false;
        report.cancelled = true;
        m_store.lastMessage = "CalDAV: cancelled, no task of the list was changed";
        platform::notifications().post(platform::kUpdateNotification);
        return;
    }
    if (!result.stateProblem.empty())
        platform::logLine("CalDAV sync state not used (" + result.stateProblem + "): every task is compared");
    if (result.error) {
        platform::logLine("CalDAV run stopped: " + describeError(*result.error));
        noteError(run, *result.error);
        report.stopped = true;
        report.signedOut = result.error->code == kAuthenticationRequired || result.error->code == kAuthenticationFailed;
        run.cloudOutcome = false;
    }
    const bool dark = m_store.isDarkMode();
    for (task& t : result.received) {
        t.color = displayedColor(t.color, dark);
        if (m_store.findTask(t.key) < 0) {
            m_store.appendTask(std::move(t));
        } else {
            m_store.editTask(t);
            m_store.setHidden(t.hidden);
        }
    }
    for (const std::string& key : result.removed)
        if (m_store.findTask(key) >= 0)
            m_store.deleteSelectedTask();
    report.received = result.received.size();
    report.sent = result.sent;
    report.deleted = result.removed.size() + result.deletedRemote;
    report.conflicts = result.conflicts;
    report.notes = result.notes;
    report.refused = result.unreadable;
    report.notSaved = result.notSent;
    for (const CalDavConflict& c : result.conflicts)
        platform::logLine("CalDAV conflict: " + c.key + " " + c.name);
    for (const std::string& u : result.unreadable)
        platform::logLine("CalDAV resource skipped: " + u);
    if (!result.complete())
        run.cloudOutcome = false;
    // What a run that reached the server left is kept once the caller has written the list.
    m_pendingState.reset();
    if (!result.error || !result.state.calendarUrl.empty())
        m_pendingState = std::move(result);
    // The window writes the list as it is told to reload; the state follows the written list.
    if (report.received || report.deleted)
        platform::notifications().post(platform::kReloadNotification);
    if (!m_deferState)
        if (std::string why; !commitSyncState(&why))
            platform::logLine("CalDAV sync state not kept: " + why);
    m_store.lastMessage = calDavSummary(report);
    platform::notifications().post(platform::kUpdateNotification);
}

bool CloudSync::commitSyncState(std::string* why)
{
    if (!m_pendingState)
        return true;
    const CalDavRunResult& r = *m_pendingState;
    const bool ok = keepCalDavState(m_stateFile.empty() ? CalDavSyncState::defaultFile() : m_stateFile, r.account,
                                    r.calendarSetting, r.state, why);
    m_pendingState.reset();
    return ok;
}

void CloudSync::deleteOnCalDavServer(const RunPtr& run, const std::string& key)
{
    auto database = std::dynamic_pointer_cast<CalDavDatabase>(run->database);
    run->report.backend = "CalDAV";
    run->report.calDav = true;
    const std::filesystem::path file = m_stateFile.empty() ? CalDavSyncState::defaultFile() : m_stateFile;
    deleteOnCalDav(database, key, file,
                   answerOnMain<CalDavDeleteAnswer>(run, [file](const RunPtr& r, CalDavDeleteAnswer& answer) {
                       if (answer.error) {
                           platform::logLine("CalDAV delete error: " + describeError(*answer.error));
                           noteError(*r, *answer.error);
                           r->cloudOutcome = false;
                           return;
                       }
                       // The task is gone from the list already: the state forgets it at once. A task
                       // never synced has no resource to delete, and the run says so, as for any cloud.
                       if (answer.hadResource)
                           keepCalDavState(file, answer.account, answer.calendarSetting, answer.state);
                       else
                           r->cloudOutcome = false;
                   }));
}

std::string calDavSummary(const RunReport& report)
{
    std::ostringstream out;
    out << "CalDAV: ";
    if (report.stopped && report.error)
        out << "stopped (" << report.error->code << "), ";
    const std::size_t conflicts = report.conflicts.size();
    out << report.received << " received, " << report.sent << " sent, " << report.deleted << " deleted, " << conflicts
        << (conflicts == 1 ? " conflict" : " conflicts");
    if (!report.refused.empty())
        out << ", " << report.refused.size() << " unreadable";
    return out.str();
}

std::string calDavDetails(const RunReport& report)
{
    std::ostringstream out;
    for (const CalDavConflict& c : report.conflicts) {
        out << "Conflict: \"" << c.name << "\" (" << c.key << ")";
        if (!c.fields.empty()) {
            out << " was changed here and on the server:";
            for (std::size_t i = 0; i < c.fields.size(); ++i)
                out << (i ? ", " : " ") << interchange::fieldName(c.fields[i]);
            out << "; neither side was overwritten";
            if (!c.reason.empty())
                out << " (" << c.reason << ")";
        } else if (!c.reason.empty()) {
            out << ": " << c.reason;
        }
        out << '\n';
    }
    for (const std::string& n : report.notes)
        out << n << '\n';
    for (const std::string& u : report.refused)
        out << "Not read: " << u << '\n';
    return out.str();
}

} // namespace tamsel::cloud
