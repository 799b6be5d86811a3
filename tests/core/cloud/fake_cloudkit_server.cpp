// SPDX-License-Identifier: GPL-3.0-or-later
#include "fake_cloudkit_server.h"

#include <chrono>
#include <set>

namespace tamsel::testing {

using nlohmann::json;

// Answers CloudKit-style requests over loopback HTTP from records kept in memory. The constructor
// routes three endpoints into handle, which records a request, checks its container, environment
// and tokens, applies planned throttles and failures, and hands record requests to query or
// modify. The setters and readers that tests call take m_mutex, which handle also holds from
// recording a request until its answer is built. Delays and silences are atomics read before that
// lock, so a stalled request does not block the test. The positions in m_index have to follow each
// change to m_records.
FakeCloudKitServer::FakeCloudKitServer()
{
    // Closes each connection after one answer. With a single worker, an idle kept-alive connection
    // would occupy the only thread while the next client waits.
    m_server.set_keep_alive_max_count(1);
    // One request at a time, as the cloud database sends them; it also keeps the server's own
    // threads (in a library built without the thread checker) from racing in its eyes.
    m_server.new_task_queue = [] { return new httplib::ThreadPool(1); };
    // The pattern's first two groups are the container and environment, which handle compares
    // itself; the third is the operation name that keys the planned failures and throttles.
    auto route = [this](const httplib::Request& req, httplib::Response& res) {
        handle(req, res, req.matches[3].str());
    };
    const char* pattern = R"(/database/1/([^/]+)/([^/]+)/private/(users/current|records/query|records/modify))";
    m_server.Get(pattern, route);
    m_server.Post(pattern, route);
    m_port = m_server.bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    // httplib's stop() has no effect on a server that is not running yet, so a destructor
    // following at once could otherwise wait in join for a listener that was never told to end.
    while (!m_server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeCloudKitServer::~FakeCloudKitServer()
{
    // Has to come before the join: a handler waiting in the silent loop leaves it only when this
    // flag or silentAfter changes, and the server thread cannot finish while its worker is still
    // busy.
    m_stopping = true;
    m_server.stop();
    m_thread.join();
}

std::string FakeCloudKitServer::address() const
{
    return "http://127.0.0.1:" + std::to_string(m_port);
}

void FakeCloudKitServer::setContainer(const std::string& name)
{
    std::lock_guard lock(m_mutex);
    container = name;
}

void FakeCloudKitServer::signIn(const std::string& token)
{
    std::lock_guard lock(m_mutex);
    m_token = token;
}

std::string FakeCloudKitServer::currentToken() const
{
    std::lock_guard lock(m_mutex);
    return m_token;
}

void FakeCloudKitServer::failNext(const std::string& operation, int status, const std::string& code)
{
    std::lock_guard lock(m_mutex);
    m_failures[operation] = {status, code};
}

std::vector<FakeCloudKitServer::Seen> FakeCloudKitServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_seen;
}

std::vector<FakeCloudKitServer::Seen> FakeCloudKitServer::requestsTo(const std::string& operation) const
{
    std::vector<Seen> out;
    // Works on the copy that requests() takes under the lock. Holding m_mutex here as well would
    // deadlock, as the mutex is not recursive.
    for (const Seen& s : requests())
        if (s.operation == operation)
            out.push_back(s);
    return out;
}

std::vector<json> FakeCloudKitServer::records() const
{
    std::lock_guard lock(m_mutex);
    return m_records;
}

void FakeCloudKitServer::putRecord(json record)
{
    std::lock_guard lock(m_mutex);
    // Replaces any change tag the caller supplied.
    record["recordChangeTag"] = "t" + std::to_string(++m_tag);
    // Set before the push, while size() is still the position the record is about to take.
    m_index[record["recordName"].get<std::string>()] = m_records.size();
    m_records.push_back(std::move(record));
}

// Expects the caller to hold m_mutex. An erase moves all later records down, so removing position
// 1 of three leaves the old position 2 at 1 and its index entry wrong until this runs.
void FakeCloudKitServer::reindex()
{
    m_index.clear();
    for (std::size_t i = 0; i < m_records.size(); ++i)
        m_index[m_records[i]["recordName"].get<std::string>()] = i;
}

namespace {
json errorBody(const std::string& code, const std::string& reason)
{
    return {{"uuid", "0000"}, {"serverErrorCode", code}, {"reason", reason}};
}
} // namespace

void FakeCloudKitServer::throttleNext(const std::string& operation, int count, const Throttle& how)
{
    std::lock_guard lock(m_mutex);
    // Replaces an earlier plan for the same operation; the counts do not add up.
    m_throttles[operation] = {count, how};
}

void FakeCloudKitServer::throttleOperations(int count, double retryAfterSeconds)
{
    std::lock_guard lock(m_mutex);
    m_throttledOperations = count;
    m_operationRetryAfter = retryAfterSeconds;
}

void FakeCloudKitServer::handle(const httplib::Request& req, httplib::Response& res, const std::string& op)
{
    if (int d = delayMs.load(); d > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(d));
    // A silent server: the request is read and never answered.
    const int arrival = m_arrived++;
    // Arrivals count from 0, so with silentAfter at 2 the first two requests are answered and the
    // third is held. The atomics are read again on each poll, which lets a test end the silence.
    auto silenced = [&] {
        const int after = silentAfter.load();
        return after >= 0 && arrival >= after && !m_stopping.load();
    };
    if (silenced()) {
        std::int64_t none = 0;
        // The exchange succeeds only while the stored value is 0, so later silenced requests keep
        // the first one's time.
        m_silencedAt.compare_exchange_strong(none, std::chrono::steady_clock::now().time_since_epoch().count());
        while (silenced())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Leaves before the request is recorded or timed: it counts in arrived() but not in
        // requests() or handlingSeconds().
        return;
    }
    // The time the server spends on the request itself, for measurements that subtract it.
    const auto handlingStarted = std::chrono::steady_clock::now();
    // A destructor does the adding so that each return below is counted. It is declared before the
    // lock and so destroyed after it, which puts time spent waiting for m_mutex in the total.
    struct AddHandlingTime
    {
        std::atomic<long long>& total;
        std::chrono::steady_clock::time_point started;
        ~AddHandlingTime()
        {
            total += std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started)
                         .count();
        }
    } addHandlingTime{m_handlingMicros, handlingStarted};
    std::lock_guard lock(m_mutex);
    // Unparsable text becomes a discarded value instead of an exception, and an empty body becomes
    // null. Recording comes before the checks, so refused requests show up in requests() too.
    Seen seen{op, req.get_param_value("ckAPIToken"), req.get_param_value("ckWebAuthToken"),
              req.body.empty() ? json() : json::parse(req.body, nullptr, false)};
    m_seen.push_back(seen);
    auto reply = [&](int status, const json& body) {
        res.status = status;
        res.set_content(body.dump(), "application/json");
    };

    if (req.matches[1].str() != container || req.matches[2].str() != environment)
        return reply(404, errorBody("NOT_FOUND", "no such container"));
    if (seen.apiToken != apiToken)
        return reply(401, errorBody("AUTHENTICATION_FAILED", "bad API token"));
    // The empty check matters before signIn, when m_token is empty and would equal a missing
    // parameter.
    if (seen.webAuthToken.empty() || seen.webAuthToken != m_token) {
        json body = errorBody("AUTHENTICATION_REQUIRED", "request needs authorization");
        body["redirectURL"] = redirectUrl;
        return reply(421, body);
    }
    // Every answer to a signed-in request carries the token to use next.
    m_token = "rotated+" + std::to_string(++m_rotation) + "/==";
    // Rotation precedes the throttles, failures and body checks, so those error answers also use
    // up the old token, while a 401 or 421 leaves it valid. A client must percent-encode the
    // token, since a raw + in a query string reads as a space.
    res.set_header("X-Apple-CloudKit-Web-Auth-Token", m_token);

    // Throttles go before failures: with two throttles and one failure planned for an operation,
    // the third request gets the failure.
    if (auto t = m_throttles.find(op); t != m_throttles.end() && t->second.first > 0) {
        --t->second.first;
        const Throttle& how = t->second.second;
        json body = errorBody(how.status == 503 ? "TRY_AGAIN_LATER" : "THROTTLED", "slow down");
        if (!how.header) {
            if (how.retryAfterSeconds >= 0)
                body["retryAfter"] = how.retryAfterSeconds;
        } else {
            // An HTTP answer without the service's error body, the wait in the Retry-After header.
            body = json::object();
            res.set_header("Retry-After", how.retryAfterHeader);
        }
        return reply(how.status, body);
    }
    if (auto f = m_failures.find(op); f != m_failures.end()) {
        // Copies the pair, because the erase on the next line destroys the map's own.
        auto [status, code] = f->second;
        m_failures.erase(f);
        return reply(status, errorBody(code, "injected"));
    }
    if (op == "users/current")
        return reply(200, {{"userRecordName", "_0123456789abcdef"}});
    // Indexing a missing key here inserts null, which differs from the zone name, so a body
    // without a zone gets the 400. The copy in m_seen is not touched by this.
    if (seen.body.is_discarded() || !seen.body.is_object() || seen.body["zoneID"]["zoneName"] != "_defaultZone")
        return reply(400, errorBody("BAD_REQUEST", "malformed body"));
    if (op == "records/query")
        return reply(200, query(seen.body));
    int status = 200;
    json answer = modify(seen.body, status);
    reply(status, answer);
}

json FakeCloudKitServer::query(const json& body)
{
    const json& q = body["query"];
    // A filter on "key": EQUALS one text, or IN a list of texts.
    std::set<std::string> keys;
    bool filtered = false;
    if (q.contains("filterBy")) {
        const json& f = q["filterBy"][0];
        filtered = f["fieldName"] == "key";
        const json& value = f["fieldValue"]["value"];
        if (f["comparator"] == "EQUALS")
            keys.insert(value.get<std::string>());
        else if (f["comparator"] == "IN")
            for (const json& k : value)
                keys.insert(k.get<std::string>());
    }
    // The pointers stay valid because handle holds the lock and nothing here changes m_records.
    std::vector<const json*> matches;
    for (const json& r : m_records)
        if (r["recordType"] == q["recordType"] &&
            (!filtered || keys.count(r["fields"]["key"]["value"].get<std::string>())))
            matches.push_back(&r);
    // The marker is the position of the next match. Five matches at a limit of 2 give the markers
    // "2" and "4", then a last page without one.
    std::size_t start =
        body.contains("continuationMarker") ? std::stoul(body["continuationMarker"].get<std::string>()) : 0;
    std::size_t limit = std::min<std::size_t>(pageSize, body.value("resultsLimit", 200));
    json out = {{"records", json::array()}};
    for (std::size_t i = start; i < matches.size() && i < start + limit; ++i)
        out["records"].push_back(*matches[i]);
    if (start + limit < matches.size())
        out["continuationMarker"] = std::to_string(start + limit);
    return out;
}

// Applies the operations in order, with one result for each in the same order. A failed operation
// neither undoes earlier ones nor stops later ones, and the status stays 200. An unknown type ends
// the whole request with 400, yet what was applied before it remains.
json FakeCloudKitServer::modify(const json& body, int& status)
{
    json out = {{"records", json::array()}};
    for (const json& op : body["operations"]) {
        const std::string type = op["operationType"];
        const json& rec = op["record"];
        const std::string name = rec["recordName"];
        // Looked up afresh for each operation, since a create or delete earlier in the same
        // request invalidates iterators and may move records.
        auto found = m_index.find(name);
        auto it =
            found == m_index.end() ? m_records.end() : m_records.begin() + static_cast<std::ptrdiff_t>(found->second);
        json result;
        // A throttled operation changes nothing in the store. The count runs on across requests,
        // so 3 covers two operations of one request and the first of the next.
        if (m_throttledOperations > 0) {
            --m_throttledOperations;
            result = errorBody("THROTTLED", "slow down");
            result["retryAfter"] = m_operationRetryAfter;
        } else if (type == "create") {
            if (it != m_records.end()) {
                result = errorBody("EXISTS", "exists");
            } else {
                json stored = rec;
                stored["recordChangeTag"] = "t" + std::to_string(++m_tag);
                m_index[name] = m_records.size();
                m_records.push_back(stored);
                result = stored;
            }
        } else if (type == "update") {
            if (it == m_records.end())
                result = errorBody("NOT_FOUND", "missing");
            else if ((*it)["recordChangeTag"] != rec["recordChangeTag"])
                result = errorBody("CONFLICT", "stale change tag");
            else {
                // Merges field by field: fields the update does not name keep their stored values.
                for (const auto& [k, v] : rec["fields"].items())
                    (*it)["fields"][k] = v;
                (*it)["recordChangeTag"] = "t" + std::to_string(++m_tag);
                result = *it;
            }
        } else if (type == "forceDelete") {
            if (it == m_records.end())
                result = errorBody("NOT_FOUND", "missing");
            else {
                m_records.erase(it);
                reindex();
                result = {{"recordName", name}, {"deleted", true}};
            }
        } else {
            status = 400;
            return errorBody("BAD_REQUEST", "unknown operation");
        }
        // Stored and deleted results already carry the name; errors need it added so the client
        // can tell which record failed.
        if (result.contains("serverErrorCode"))
            result["recordName"] = name;
        out["records"].push_back(result);
    }
    return out;
}

} // namespace tamsel::testing
