// SPDX-License-Identifier: GPL-3.0-or-later
// The batched requests of a database that has no batching of its own: one request per item, all
// sent at once, gathered into one answer.
#include "cloud/cloud_database.h"

#include <memory>
#include <mutex>

namespace tamsel::cloud {

// Only the code is compared, not the message. A code missing from this list counts as one that
// does not end the run, so a new fatal code has to be added here.
bool endsRun(const CloudError& error)
{
    for (const char* code :
         {kNetworkFailure, kTimeout, kThrottled, kTryAgainLater, kAuthenticationRequired, kAuthenticationFailed,
          kNotConfigured, kLibraryMissing, kForeignAddress, kAnswerTooLarge, kEndlessListing})
        if (error.code == code)
            return true;
    return false;
}

// Code "CONFLICT" with message "changed" gives "CONFLICT (changed)", and without a message just
// "CONFLICT". For a missing library the message stands alone.
std::string describeError(const CloudError& error)
{
    if (error.code == kLibraryMissing && !error.message.empty())
        return error.message;
    return error.code + (error.message.empty() ? "" : " (" + error.message + ")");
}

void CloudDatabase::queryByKeys(const std::string& recordType, std::vector<std::string> keys, QueryHandler handler)
{
    // With no keys no query would be sent, so no callback would ever reach the handler; it is
    // answered here, before the call returns.
    if (keys.empty()) {
        handler(QueryAnswer{});
        return;
    }
    struct Gather
    {
        std::mutex mutex;
        std::size_t left;
        std::vector<std::vector<CloudRecord>> perKey;
        std::optional<CloudError> error;
        QueryHandler handler;
    };
    auto gather = std::make_shared<Gather>();
    // The full count is set before the first query goes out, so an early answer cannot bring it to
    // zero while others are still to be sent.
    gather->left = keys.size();
    gather->perKey.resize(keys.size());
    gather->handler = std::move(handler);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        queryByKey(recordType, keys[i], [gather, i](QueryAnswer answer) {
            std::unique_lock lock(gather->mutex);
            // The first error to arrive is kept, whichever key it belongs to; later ones are
            // dropped.
            if (answer.error && !gather->error)
                gather->error = std::move(answer.error);
            // Storing by index keeps the records in the order of `keys`, however the answers
            // arrive. A key given twice is queried twice and yields its records twice.
            gather->perKey[i] = std::move(answer.records);
            if (--gather->left > 0)
                return;
            QueryAnswer all;
            all.error = std::move(gather->error);
            // One failed key makes the whole answer an error without records, so a partial result
            // is not taken for a full one.
            if (!all.error)
                for (auto& records : gather->perKey)
                    for (auto& r : records)
                        all.records.push_back(std::move(r));
            // The handler is moved out and the lock released before the call, so it does not run
            // under the mutex.
            QueryHandler done = std::move(gather->handler);
            lock.unlock();
            done(std::move(all));
        });
    }
}

void CloudDatabase::saveBatch(std::vector<CloudRecord> records, SaveBatchHandler handler)
{
    if (records.empty()) {
        handler(SaveBatchAnswer{});
        return;
    }
    struct Gather
    {
        std::mutex mutex;
        std::size_t left;
        SaveBatchAnswer answer;
        SaveBatchHandler handler;
    };
    auto gather = std::make_shared<Gather>();
    gather->left = records.size();
    gather->answer.saves.resize(records.size());
    gather->handler = std::move(handler);
    for (std::size_t i = 0; i < records.size(); ++i) {
        save(std::move(records[i]), [gather, i](SaveAnswer answer) {
            std::unique_lock lock(gather->mutex);
            // Unlike `queryByKeys`, no common error is formed: slot i holds the answer for record
            // i, so the caller sees which saves succeeded and which failed.
            gather->answer.saves[i] = std::move(answer);
            if (--gather->left > 0)
                return;
            SaveBatchAnswer all = std::move(gather->answer);
            SaveBatchHandler done = std::move(gather->handler);
            lock.unlock();
            done(std::move(all));
        });
    }
}

} // namespace tamsel::cloud
