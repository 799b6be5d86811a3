// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cloud/cloud_database.h"
#include "cloud/serial_worker.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tamsel::testing {

/// A cloud database in memory for the sync tests. Requests are recorded; each answers on the
/// database's own thread, either as it arrives or, with `holdAnswers`, when the test releases it,
/// so a test chooses the order of the answers. `failWith` injects an error into chosen requests.
class MemoryCloudDatabase : public cloud::CloudDatabase, public std::enable_shared_from_this<MemoryCloudDatabase>
{
public:
    enum class Kind
    {
        Account,
        QueryByKey,
        QueryAll,
        Save,
        Delete
    };
    struct Request
    {
        Kind kind;
        std::string argument;      ///< the key of a key query, the record name of a delete
        cloud::CloudRecord record; ///< the record of a save
    };

    explicit MemoryCloudDatabase(bool holdAnswers = false) : m_hold(holdAnswers) {}

    // What the database holds and says; set before the requests.
    cloud::AccountStatus status = cloud::AccountStatus::Available;
    /// Called for every request as it is answered; an error it returns becomes the answer.
    std::function<std::optional<cloud::CloudError>(const Request&)> failWith;

    std::string describe() const override { return "memory database"; }
    void accountStatus(AccountHandler handler) override;
    void queryByKey(const std::string& recordType, const std::string& key, QueryHandler handler) override;
    void queryAll(const std::string& recordType, QueryHandler handler) override;
    void save(cloud::CloudRecord record, SaveHandler handler) override;
    void deleteRecord(const std::string& recordName, DeleteHandler handler) override;

    /// Every request made so far, in the order they were made.
    std::vector<Request> requests() const;
    std::vector<Request> requestsOf(Kind kind) const;
    /// Requests made and not yet answered (with `holdAnswers`).
    std::vector<Request> held() const;
    /// Answers the held request at `index` of `held()` (on the database's thread, asynchronously).
    void release(std::size_t index);
    /// Answers every held request, last one first.
    void releaseAllReversed();

    std::vector<cloud::CloudRecord> stored() const;
    void put(cloud::CloudRecord record);

private:
    struct Pending
    {
        Request request;
        std::function<void()> answer; ///< computes and delivers the answer
    };
    void submit(Request request, std::function<void(const Request&)> answer);

    mutable std::mutex m_mutex;
    bool m_hold;
    std::vector<Request> m_log;
    std::deque<Pending> m_held;
    std::vector<cloud::CloudRecord> m_records;
    int m_nextTag = 1;
    cloud::SerialWorker m_worker;
};

} // namespace tamsel::testing
