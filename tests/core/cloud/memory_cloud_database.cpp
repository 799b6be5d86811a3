// SPDX-License-Identifier: GPL-3.0-or-later
#include "memory_cloud_database.h"

#include <algorithm>

namespace tamsel::testing {

using cloud::CloudError;
using cloud::CloudRecord;

// Plays the cloud database in memory, with answers that tests can hold back and reorder. Each
// operation passes submit a Request and a function that does the work; submit logs the request and
// either posts that function to m_worker or parks it in m_held until release. The store is read or
// changed only when the function runs, so held operations take effect in the order of release, not
// of submission. Pending work keeps the object alive through shared_from_this, so it must be owned
// by a shared_ptr.
void MemoryCloudDatabase::submit(Request request, std::function<void(const Request&)> answer)
{
    std::function<void()> run = [self = shared_from_this(), request, answer = std::move(answer)] {
        self->m_worker.post([request, answer] { answer(request); });
    };
    std::lock_guard lock(m_mutex);
    m_log.push_back(request);
    if (m_hold)
        m_held.push_back({std::move(request), std::move(run)});
    else
        run();
}

void MemoryCloudDatabase::accountStatus(AccountHandler handler)
{
    submit({Kind::Account, {}, {}}, [self = shared_from_this(), handler = std::move(handler)](const Request& r) {
        cloud::AccountAnswer a;
        // failWith is consulted when the answer runs, so a test can still change the outcome of a
        // held request. The status is filled in even beside an error.
        a.error = self->failWith ? self->failWith(r) : std::nullopt;
        a.status = self->status;
        handler(std::move(a));
    });
}

void MemoryCloudDatabase::queryByKey(const std::string& recordType, const std::string& key, QueryHandler handler)
{
    submit({Kind::QueryByKey, key, {}},
           [self = shared_from_this(), recordType, key, handler = std::move(handler)](const Request& r) {
               cloud::QueryAnswer a;
               a.error = self->failWith ? self->failWith(r) : std::nullopt;
               if (!a.error) {
                   std::lock_guard lock(self->m_mutex);
                   for (const CloudRecord& rec : self->m_records) {
                       // A record without the field, or with a value that is not a string, is
                       // passed over rather than treated as an error.
                       const auto* k = rec.field("key");
                       if (rec.recordType == recordType && k && std::get_if<std::string>(k) &&
                           *std::get_if<std::string>(k) == key)
                           a.records.push_back(rec);
                   }
               }
               // Called after the lock's scope has ended, so a handler may submit further requests
               // or inspect the store without deadlocking on m_mutex.
               handler(std::move(a));
           });
}

void MemoryCloudDatabase::queryAll(const std::string& recordType, QueryHandler handler)
{
    submit({Kind::QueryAll, recordType, {}},
           [self = shared_from_this(), recordType, handler = std::move(handler)](const Request& r) {
               cloud::QueryAnswer a;
               a.error = self->failWith ? self->failWith(r) : std::nullopt;
               if (!a.error) {
                   std::lock_guard lock(self->m_mutex);
                   for (const CloudRecord& rec : self->m_records)
                       if (rec.recordType == recordType)
                           a.records.push_back(rec);
               }
               handler(std::move(a));
           });
}

// The change tag decides the case: empty means create, anything else means update the version that
// carries it. If the stored tag is "4" and the next is 5, a save with "4" succeeds and returns
// "5", and a second save with "4" gets CONFLICT. Updating a record that has since been deleted is
// also a CONFLICT.
void MemoryCloudDatabase::save(CloudRecord record, SaveHandler handler)
{
    submit({Kind::Save, record.recordName, record}, [self = shared_from_this(),
                                                     handler = std::move(handler)](const Request& r) {
        cloud::SaveAnswer a;
        a.error = self->failWith ? self->failWith(r) : std::nullopt;
        if (!a.error) {
            std::lock_guard lock(self->m_mutex);
            CloudRecord rec = r.record;
            auto it = std::find_if(self->m_records.begin(), self->m_records.end(),
                                   [&](const CloudRecord& x) { return x.recordName == rec.recordName; });
            if (rec.changeTag.empty() && it != self->m_records.end()) {
                a.error = CloudError{"EXISTS", rec.recordName};
            } else if (!rec.changeTag.empty() && (it == self->m_records.end() || it->changeTag != rec.changeTag)) {
                a.error = CloudError{"CONFLICT", rec.recordName};
            } else {
                rec.changeTag = std::to_string(self->m_nextTag++);
                if (it == self->m_records.end())
                    self->m_records.push_back(rec);
                else
                    *it = rec;
                a.record = rec;
            }
        }
        handler(std::move(a));
    });
}

// Deletes by name alone, without comparing change tags, so a record changed in the meantime is
// removed too.
void MemoryCloudDatabase::deleteRecord(const std::string& recordName, DeleteHandler handler)
{
    submit({Kind::Delete, recordName, {}}, [self = shared_from_this(), handler = std::move(handler)](const Request& r) {
        cloud::DeleteAnswer a;
        a.error = self->failWith ? self->failWith(r) : std::nullopt;
        if (!a.error) {
            std::lock_guard lock(self->m_mutex);
            auto it = std::find_if(self->m_records.begin(), self->m_records.end(),
                                   [&](const CloudRecord& x) { return x.recordName == r.argument; });
            if (it == self->m_records.end())
                a.error = CloudError{"NOT_FOUND", r.argument};
            else
                self->m_records.erase(it);
        }
        handler(std::move(a));
    });
}

std::vector<MemoryCloudDatabase::Request> MemoryCloudDatabase::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_log;
}

std::vector<MemoryCloudDatabase::Request> MemoryCloudDatabase::requestsOf(Kind kind) const
{
    std::vector<Request> out;
    for (const Request& r : requests())
        if (r.kind == kind)
            out.push_back(r);
    return out;
}

// Copies in order of submission; a position in this list is the index release expects, until the
// next release shifts those after it.
std::vector<MemoryCloudDatabase::Request> MemoryCloudDatabase::held() const
{
    std::lock_guard lock(m_mutex);
    std::vector<Request> out;
    for (const Pending& p : m_held)
        out.push_back(p.request);
    return out;
}

void MemoryCloudDatabase::release(std::size_t index)
{
    std::function<void()> answer;
    {
        std::lock_guard lock(m_mutex);
        // at() throws std::out_of_range on a bad index, before anything has been removed.
        answer = std::move(m_held.at(index).answer);
        m_held.erase(m_held.begin() + static_cast<std::ptrdiff_t>(index));
    }
    // Runs outside the lock, so posting the work does not happen while m_mutex is held.
    answer();
}

// Takes the newest request first and counts again each round, so requests held in the meantime are
// released too. No other thread may release at the same time, as the index could then be out of
// range.
void MemoryCloudDatabase::releaseAllReversed()
{
    for (;;) {
        std::size_t n = held().size();
        if (n == 0)
            return;
        release(n - 1);
    }
}

std::vector<CloudRecord> MemoryCloudDatabase::stored() const
{
    std::lock_guard lock(m_mutex);
    return m_records;
}

// Fills the store directly, without log entry, hold or failWith. A tag that is given is kept, so
// tests can choose one. Names are not checked for duplicates, and a later save or delete acts on
// the first match.
void MemoryCloudDatabase::put(CloudRecord record)
{
    std::lock_guard lock(m_mutex);
    if (record.changeTag.empty())
        record.changeTag = std::to_string(m_nextTag++);
    m_records.push_back(std::move(record));
}

} // namespace tamsel::testing
