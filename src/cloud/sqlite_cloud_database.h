// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cloud/cloud_database.h"
#include "cloud/serial_worker.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <unordered_map>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tamsel::cloud {

/// A cloud database in a local SQLite file, one row per record: the default backend, which also
/// serves several machines when the file lies on a shared or synchronised drive. Requests run one
/// after another on a worker thread of the database and answer there. The account is "available"
/// when the file opens and "cannot determine" when it does not.
class SqliteCloudDatabase : public CloudDatabase, public std::enable_shared_from_this<SqliteCloudDatabase>
{
public:
    explicit SqliteCloudDatabase(std::filesystem::path file);
    ~SqliteCloudDatabase() override;

    std::string describe() const override;
    void accountStatus(AccountHandler handler) override;
    void queryByKey(const std::string& recordType, const std::string& key, QueryHandler handler) override;
    void queryAll(const std::string& recordType, QueryHandler handler) override;
    void save(CloudRecord record, SaveHandler handler) override;
    void deleteRecord(const std::string& recordName, DeleteHandler handler) override;
    /// Every key in one read transaction.
    void queryByKeys(const std::string& recordType, std::vector<std::string> keys, QueryHandler handler) override;
    /// Every record in one write transaction: one commit for the whole batch.
    void saveBatch(std::vector<CloudRecord> records, SaveBatchHandler handler) override;

    const std::filesystem::path& file() const { return m_file; }

private:
    // All of these run on the worker thread.
    bool open(std::string* why);
    QueryAnswer query(const std::string& recordType, const std::string* key);
    /// Appends the records of the type (and key, when given) to `records`; the error when it failed.
    std::optional<CloudError> select(const std::string& recordType, const std::string* key,
                                     std::vector<CloudRecord>& records);
    SaveAnswer store(CloudRecord record);
    DeleteAnswer remove(const std::string& recordName);

    std::filesystem::path m_file;
    sqlite3* m_db = nullptr;
    /// Prepared statements by their text (a literal of this file), kept for the life of the
    /// connection: a batch of many records runs the same few statements.
    std::unordered_map<const char*, sqlite3_stmt*> m_statements;
    std::string m_openError;
    SerialWorker m_worker; // last, so it stops before the rest goes
};

} // namespace tamsel::cloud
