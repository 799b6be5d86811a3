// SPDX-License-Identifier: GPL-3.0-or-later
#include "cloud/sqlite_cloud_database.h"

#include "cloud/record_json.h"
#include "platform/file_io.h"
#include "platform/log.h"

#include <sqlite3.h>

namespace tamsel::cloud {

namespace {

// Keeps cloud records in one SQLite table, with their fields as JSON text. The public calls only
// post a job to m_worker; the job opens the file if needed, runs the SQL and calls the handler
// from there. Each job holds a shared pointer to the database, so the object must itself be owned
// by one. The connection and its statement cache are shared by the jobs and rely on their running
// one at a time. The change_tag column is a version number that store() checks and raises on every
// update.
const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS records (
    record_name TEXT PRIMARY KEY,
    record_type TEXT NOT NULL,
    key TEXT,
    change_tag INTEGER NOT NULL,
    fields TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS records_by_key ON records(record_type, key);
)sql";

// SQLite keeps only the message of the connection's latest call, so the error must be built before
// anything else runs on that connection.
CloudError dbError(sqlite3* db, const char* what)
{
    return CloudError{"DATABASE_ERROR", std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "no database")};
}

// A prepared statement of the connection's cache, reset for its next use on every path.
class Statement
{
public:
    // The cache is keyed by the pointer, not by the characters, so `sql` must be a string literal
    // or otherwise outlive the cache. Two live Statements must not use the same pointer, as they
    // would share one handle and its bindings.
    Statement(std::unordered_map<const char*, sqlite3_stmt*>& cache, sqlite3* db, const char* sql)
    {
        // A reference to the map's slot lets the prepare store its handle straight in the cache.
        // After a failure the slot is null, so the next use prepares again.
        sqlite3_stmt*& cached = cache[sql];
        if (!cached && sqlite3_prepare_v2(db, sql, -1, &cached, nullptr) != SQLITE_OK) {
            sqlite3_finalize(cached);
            cached = nullptr;
        }
        m_stmt = cached;
        m_ok = m_stmt != nullptr;
    }
    ~Statement()
    {
        if (m_stmt) {
            // Without the reset, a SELECT left part-way would keep its read lock on the file;
            // clearing the bindings drops the copies of the bound texts.
            sqlite3_reset(m_stmt);
            sqlite3_clear_bindings(m_stmt);
        }
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool ok() const { return m_ok; }
    sqlite3_stmt* get() const { return m_stmt; }
    void bind(int index, const std::string& text)
    {
        // Parameter indexes start at 1. SQLITE_TRANSIENT makes SQLite copy the text, so the
        // caller's string need not live until the step.
        sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    void bind(int index, std::int64_t value) { sqlite3_bind_int64(m_stmt, index, value); }
    std::string text(int column) const
    {
        // The text is fetched before its byte count, since the fetch may convert the value and
        // change its length.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(m_stmt, column))) : std::string();
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
    bool m_ok = false;
};

// Copies the "key" field into a column of its own, which the index can serve. A record without a
// text there is stored with an empty key, not NULL.
std::string keyOf(const CloudRecord& record)
{
    const FieldValue* v = record.field("key");
    const auto* s = v ? std::get_if<std::string>(v) : nullptr;
    return s ? *s : std::string();
}

} // namespace

SqliteCloudDatabase::SqliteCloudDatabase(std::filesystem::path file) : m_file(std::move(file)) {}

// The last reference may be the one a job holds, so this can run on the worker's thread.
SqliteCloudDatabase::~SqliteCloudDatabase()
{
    // Every request holds the database, so none is left by now.
    for (auto& [sql, statement] : m_statements)
        sqlite3_finalize(statement);
    // sqlite3_close refuses a connection that still has unfinalized statements, so the cache has
    // to be emptied first.
    if (m_db)
        sqlite3_close(m_db);
}

std::string SqliteCloudDatabase::describe() const
{
    return "local database " + m_file.string();
}

// Every job calls this before touching m_db, and once open it returns at once. A failure leaves
// m_db null, so the next request tries again.
bool SqliteCloudDatabase::open(std::string* why)
{
    if (m_db)
        return true;
    // Every task of the list: a new copy is the user's alone, as its journal and WAL then are.
    // Where this fails, the open says why.
    platform::createPrivateFile(m_file);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(m_file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        // Another machine or program may hold the file for a moment.
        sqlite3_busy_timeout(db, 5000);
        char* message = nullptr;
        rc = sqlite3_exec(db, kSchema, nullptr, nullptr, &message);
        if (rc != SQLITE_OK) {
            // sqlite3_exec allocates its message, which must be released with sqlite3_free; the
            // text is copied into m_openError first.
            m_openError = message ? message : sqlite3_errstr(rc);
            sqlite3_free(message);
        }
    } else {
        m_openError = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    }
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle, which has to be closed too; closing a null
        // one does nothing.
        sqlite3_close(db);
        platform::logLine("Cloud database " + m_file.string() + " cannot be opened: " + m_openError);
        if (why)
            *why = m_openError;
        return false;
    }
    // Set only after the schema is in place, so a non-null m_db means the table exists.
    m_db = db;
    return true;
}

void SqliteCloudDatabase::accountStatus(AccountHandler handler)
{
    // The account counts as available when the file can be opened; the reason for a failure goes
    // only to the log.
    m_worker.post([self = shared_from_this(), handler = std::move(handler)] {
        AccountAnswer answer;
        answer.status = self->open(nullptr) ? AccountStatus::Available : AccountStatus::CouldNotDetermine;
        handler(std::move(answer));
    });
}

void SqliteCloudDatabase::queryByKey(const std::string& recordType, const std::string& key, QueryHandler handler)
{
    // The type and key are captured by value because the job may run after the caller's strings
    // are gone; &key points at the job's own copy.
    m_worker.post([self = shared_from_this(), recordType, key, handler = std::move(handler)] {
        handler(self->query(recordType, &key));
    });
}

void SqliteCloudDatabase::queryAll(const std::string& recordType, QueryHandler handler)
{
    m_worker.post([self = shared_from_this(), recordType, handler = std::move(handler)] {
        handler(self->query(recordType, nullptr));
    });
}

void SqliteCloudDatabase::save(CloudRecord record, SaveHandler handler)
{
    // The lambda is mutable so that the captured record can be moved into store() rather than
    // copied.
    m_worker.post([self = shared_from_this(), record = std::move(record), handler = std::move(handler)]() mutable {
        handler(self->store(std::move(record)));
    });
}

void SqliteCloudDatabase::deleteRecord(const std::string& recordName, DeleteHandler handler)
{
    m_worker.post(
        [self = shared_from_this(), recordName, handler = std::move(handler)] { handler(self->remove(recordName)); });
}

// A null key selects every record of the type. The answer is all or nothing: rows read before an
// error are dropped.
QueryAnswer SqliteCloudDatabase::query(const std::string& recordType, const std::string* key)
{
    QueryAnswer answer;
    std::string why;
    if (!open(&why)) {
        answer.error = CloudError{"DATABASE_UNAVAILABLE", why};
        return answer;
    }
    answer.error = select(recordType, key, answer.records);
    if (answer.error)
        answer.records.clear();
    return answer;
}

std::optional<CloudError> SqliteCloudDatabase::select(const std::string& recordType, const std::string* key,
                                                      std::vector<CloudRecord>& records)
{
    // Ordering by rowid keeps a record's place stable, since an update does not change its rowid.
    Statement st(m_statements, m_db,
                 key ? "SELECT record_name, change_tag, fields FROM records WHERE record_type = ?1 AND key = ?2 "
                       "ORDER BY rowid"
                     : "SELECT record_name, change_tag, fields FROM records WHERE record_type = ?1 ORDER BY rowid");
    if (!st.ok())
        return dbError(m_db, "query");
    st.bind(1, recordType);
    if (key)
        st.bind(2, *key);
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        CloudRecord record;
        record.recordType = recordType;
        record.recordName = st.text(0);
        record.changeTag = std::to_string(sqlite3_column_int64(st.get(), 1));
        // With exceptions turned off, bad JSON parses to a discarded value, which fieldsFromJson
        // refuses as no object. The record is still returned, with its name and tag but without
        // fields.
        auto fields = nlohmann::json::parse(st.text(2), nullptr, false);
        if (!fieldsFromJson(fields, record))
            platform::logLine("Cloud database record " + record.recordName + " has unreadable fields");
        records.push_back(std::move(record));
    }
    // The loop stops on anything but a row, and only SQLITE_DONE means that the result is
    // complete.
    if (rc != SQLITE_DONE)
        return dbError(m_db, "query");
    return std::nullopt;
}

void SqliteCloudDatabase::queryByKeys(const std::string& recordType, std::vector<std::string> keys,
                                      QueryHandler handler)
{
    m_worker.post([self = shared_from_this(), recordType, keys = std::move(keys), handler = std::move(handler)] {
        QueryAnswer answer;
        std::string why;
        if (!self->open(&why)) {
            answer.error = CloudError{"DATABASE_UNAVAILABLE", why};
            handler(std::move(answer));
            return;
        }
        // One read transaction: every key sees the same state of the file, and it is locked once.
        if (sqlite3_exec(self->m_db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
            answer.error = dbError(self->m_db, "query");
            handler(std::move(answer));
            return;
        }
        // select() appends, so the records come grouped in the order of the keys, and a key given
        // twice yields its records twice.
        for (const std::string& key : keys)
            if ((answer.error = self->select(recordType, &key, answer.records)))
                break;
        // The transaction has to end on both paths, or the next BEGIN on this connection would
        // fail.
        sqlite3_exec(self->m_db, answer.error ? "ROLLBACK" : "COMMIT", nullptr, nullptr, nullptr);
        if (answer.error)
            answer.records.clear();
        handler(std::move(answer));
    });
}

void SqliteCloudDatabase::saveBatch(std::vector<CloudRecord> records, SaveBatchHandler handler)
{
    m_worker.post([self = shared_from_this(), records = std::move(records), handler = std::move(handler)]() mutable {
        SaveBatchAnswer out;
        // Answer i belongs to record i, whether the batch fails as a whole or record by record.
        out.saves.resize(records.size());
        auto failAll = [&](const CloudError& error) {
            for (SaveAnswer& a : out.saves) {
                // Records already stored carry their new tags in the answers; these are wiped so
                // that no caller keeps a version the file does not hold.
                a.record = CloudRecord{};
                a.error = error;
            }
        };
        std::string why;
        if (!self->open(&why)) {
            failAll(CloudError{"DATABASE_UNAVAILABLE", why});
            handler(std::move(out));
            return;
        }
        // One write transaction for the batch: a single commit (and sync to disk) instead of one
        // per record. Each record still succeeds or fails on its own within it.
        if (sqlite3_exec(self->m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
            // BEGIN IMMEDIATE asks for the write lock up front, so a file held past the 5-second
            // busy timeout fails here, before any record is tried.
            failAll(dbError(self->m_db, "save"));
            handler(std::move(out));
            return;
        }
        for (std::size_t i = 0; i < records.size(); ++i)
            out.saves[i] = self->store(std::move(records[i]));
        if (sqlite3_exec(self->m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
            // Nothing of the batch reached the file.
            const CloudError error = dbError(self->m_db, "save");
            // A failed COMMIT can leave the transaction open. The error was built beforehand
            // because the rollback would replace the connection's message.
            sqlite3_exec(self->m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            failAll(error);
        }
        handler(std::move(out));
    });
}

// The change tag picks the path: empty means a new record, inserted as version 1, and anything
// else an update of that version. It opens no transaction itself, so it works both alone and
// inside saveBatch().
SaveAnswer SqliteCloudDatabase::store(CloudRecord record)
{
    SaveAnswer answer;
    std::string why;
    if (!open(&why)) {
        answer.error = CloudError{"DATABASE_UNAVAILABLE", why};
        return answer;
    }
    const std::string fields = fieldsToJson(record).dump();
    const std::string key = keyOf(record);
    if (record.changeTag.empty()) {
        Statement st(m_statements, m_db,
                     "INSERT INTO records (record_name, record_type, key, change_tag, fields) "
                     "VALUES (?1, ?2, ?3, 1, ?4)");
        if (!st.ok()) {
            answer.error = dbError(m_db, "save");
            return answer;
        }
        st.bind(1, record.recordName);
        st.bind(2, record.recordType);
        st.bind(3, key);
        st.bind(4, fields);
        int rc = sqlite3_step(st.get());
        // Every bound value is non-NULL, so the only constraint left to break is the primary key:
        // the name is taken, perhaps by an earlier record of the same batch.
        if (rc == SQLITE_CONSTRAINT) {
            answer.error = CloudError{"EXISTS", "a record named " + record.recordName + " exists"};
            return answer;
        }
        if (rc != SQLITE_DONE) {
            answer.error = dbError(m_db, "save");
            return answer;
        }
        record.changeTag = "1";
        answer.record = std::move(record);
        return answer;
    }

    // An update applies only to the version it was read from; a record changed by someone else in
    // between is refused rather than silently overwritten.
    std::int64_t tag = 0;
    // std::stoll throws on text that is not a number and on one out of range; both are answered as
    // a conflict.
    try {
        tag = std::stoll(record.changeTag);
    } catch (const std::exception&) {
        answer.error = CloudError{"CONFLICT", "unknown change tag"};
        return answer;
    }
    Statement st(m_statements, m_db,
                 "UPDATE records SET record_type = ?2, key = ?3, fields = ?4, change_tag = change_tag + 1 "
                 "WHERE record_name = ?1 AND change_tag = ?5");
    if (!st.ok()) {
        answer.error = dbError(m_db, "save");
        return answer;
    }
    st.bind(1, record.recordName);
    st.bind(2, record.recordType);
    st.bind(3, key);
    st.bind(4, fields);
    st.bind(5, tag);
    if (sqlite3_step(st.get()) != SQLITE_DONE) {
        answer.error = dbError(m_db, "save");
        return answer;
    }
    // No row matched both name and tag, so a second query finds out which was wrong. If the caller
    // read version 3 and the row is now at 4, the name is found and the answer is CONFLICT;
    // without a row it is NOT_FOUND.
    if (sqlite3_changes(m_db) == 0) {
        Statement exists(m_statements, m_db, "SELECT 1 FROM records WHERE record_name = ?1");
        exists.bind(1, record.recordName);
        bool found = exists.ok() && sqlite3_step(exists.get()) == SQLITE_ROW;
        answer.error = found ? CloudError{"CONFLICT", "the record changed since it was read"}
                             : CloudError{"NOT_FOUND", "no record named " + record.recordName};
        return answer;
    }
    // The UPDATE matched `tag` and added one, so the new version is known without reading it back:
    // 3 becomes 4.
    record.changeTag = std::to_string(tag + 1);
    answer.record = std::move(record);
    return answer;
}

// Deletes by name alone: unlike an update, it compares no change tag, so a version the caller has
// not seen is removed too.
DeleteAnswer SqliteCloudDatabase::remove(const std::string& recordName)
{
    DeleteAnswer answer;
    std::string why;
    if (!open(&why)) {
        answer.error = CloudError{"DATABASE_UNAVAILABLE", why};
        return answer;
    }
    Statement st(m_statements, m_db, "DELETE FROM records WHERE record_name = ?1");
    if (!st.ok()) {
        answer.error = dbError(m_db, "delete");
        return answer;
    }
    st.bind(1, recordName);
    // The change count is consulted only after a successful step, because a failed one would leave
    // the count of an earlier statement.
    if (sqlite3_step(st.get()) != SQLITE_DONE)
        answer.error = dbError(m_db, "delete");
    else if (sqlite3_changes(m_db) == 0)
        answer.error = CloudError{"NOT_FOUND", "no record named " + recordName};
    return answer;
}

} // namespace tamsel::cloud
