// SPDX-License-Identifier: GPL-3.0-or-later
#include "cloud/cloudkit_database.h"

#include "cloud/cloud_settings.h"
#include "cloud/record_json.h"
#include "platform/log.h"
#include "platform/services.h"
#include "platform/shared_library.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <mutex>
#include <regex>
#include <thread>

namespace tamsel::cloud {

using nlohmann::json;

namespace {

// Turns record lookups, saves and deletes into JSON requests to CloudKit's web services and hands
// each outcome to a callback. A public call posts a job holding a shared_ptr to the database, so
// the object must already be owned by one; the job builds a query or operation and passes it to
// query, modify or modifyMany. Those go through perform, which waits out throttling, to
// performOnce, which adds the tokens, sends once and sorts the answer into body or error. Jobs run
// one by one, so a rotated token stored from one answer is what the next request reads. Failures
// travel as CloudError values up to the handler.
constexpr const char* kRotatedTokenHeader = "x-apple-cloudkit-web-auth-token";
constexpr int kResultsLimit = 200;
// The service takes at most 200 operations in one modify request; as many keys go in one query.
constexpr std::size_t kOperationsPerRequest = 200;
constexpr std::size_t kKeysPerQuery = 200;
// A throttling answer asking for a longer wait than this is given up at once.
constexpr std::chrono::minutes kLongestThrottleWait{5};

// Both codes also come from errorOf when the body names none: 429 becomes the first, 503 the
// second. A bare HTTP status is therefore treated like a named throttling error.
bool isThrottling(const std::string& code)
{
    return code == kThrottled || code == kTryAgainLater;
}

bool isLoopbackServer(const std::string& server)
{
    // regex_match must cover the whole string, so a longer host name that merely begins with
    // localhost is refused. A port of one to five digits and one trailing slash are optional.
    static const std::regex loopback(R"(^http://(127\.0\.0\.1|localhost|\[::1\])(:[0-9]{1,5})?/?$)");
    return std::regex_match(server, loopback);
}

// Builds one error from a whole error answer or from a single failed record inside a successful
// one. The body may be null, discarded or of another JSON type: each field is used only after its
// type is checked, and otherwise the status supplies code and message, so a bare 404 gives
// "HTTP_404".
CloudError errorOf(long status, const json& body)
{
    CloudError e;
    if (body.is_object() && body.contains("serverErrorCode") && body["serverErrorCode"].is_string())
        e.code = body["serverErrorCode"].get<std::string>();
    else if (status == 429)
        e.code = kThrottled;
    else if (status == 503)
        e.code = kTryAgainLater;
    else
        e.code = "HTTP_" + std::to_string(status);
    if (body.is_object() && body.contains("reason") && body["reason"].is_string())
        e.message = body["reason"].get<std::string>();
    else
        e.message = "HTTP status " + std::to_string(status);
    // The service's wait before another try, in seconds.
    if (body.is_object() && body.contains("retryAfter") && body["retryAfter"].is_number()) {
        const double seconds = body["retryAfter"].get<double>();
        // The bounds keep the conversion to integer milliseconds in range; 1.5 becomes 1500 ms. A
        // negative or huge number leaves retryAfter unset, which mayWait treats as no permission
        // to retry.
        if (seconds >= 0 && seconds < 1e9)
            e.retryAfter = std::chrono::milliseconds(static_cast<std::int64_t>(seconds * 1000.0));
    }
    return e;
}

// A throttling error given up: says so, and why.
CloudError gaveUp(CloudError e, int waits)
{
    // The three branches mirror the ways mayWait refuses a throttling error: no wait named, a wait
    // above the limit, or the allowed number of waits used up. The first test must come first,
    // since the others read the wait. Code and retryAfter stay as they were, so callers can still
    // classify the error.
    if (!e.retryAfter)
        e.message = "the service is throttling requests and named no wait (" + e.message + ")";
    else if (*e.retryAfter > kLongestThrottleWait)
        e.message = "the service is throttling requests and asked to wait " +
                    std::to_string(e.retryAfter->count() / 1000) + " s, too long to wait (" + e.message + ")";
    else
        e.message = "the service is still throttling requests after " + std::to_string(waits) + " waits as it asked (" +
                    e.message + ")";
    return e;
}

bool mayWait(const CloudError& e, int waits)
{
    // The presence of retryAfter is tested before it is read. waits counts the waits already made,
    // starting at 0, so a request is sent at most kMaxThrottleWaits + 1 times. A wait of exactly
    // five minutes is still accepted.
    return isThrottling(e.code) && e.retryAfter && *e.retryAfter <= kLongestThrottleWait && waits < kMaxThrottleWaits;
}

// The change tag decides the operation: a record without one has not come from the service yet and
// is created, one with a tag is updated. CloudKit compares the tag sent with an update to the
// stored one and refuses it when the record has changed since, so the tag must be the one last
// received.
json operationFor(const CloudRecord& record)
{
    json rec = {{"recordType", record.recordType}, {"recordName", record.recordName}, {"fields", fieldsToJson(record)}};
    if (record.changeTag.empty())
        return {{"operationType", "create"}, {"record", rec}};
    // An update sends every field but "key", which the record keeps.
    rec["recordChangeTag"] = record.changeTag;
    rec["fields"].erase("key");
    return {{"operationType", "update"}, {"record", rec}};
}

// Only recordName is required; without it the result is empty and the caller chooses whether to
// skip the entry or report it. A missing or mistyped recordType or change tag leaves that member
// empty, and an empty tag would make a later save a create.
std::optional<CloudRecord> recordFromJson(const json& j)
{
    if (!j.is_object() || !j.contains("recordName") || !j["recordName"].is_string())
        return std::nullopt;
    CloudRecord r;
    r.recordName = j["recordName"].get<std::string>();
    if (j.contains("recordType") && j["recordType"].is_string())
        r.recordType = j["recordType"].get<std::string>();
    if (j.contains("recordChangeTag") && j["recordChangeTag"].is_string())
        r.changeTag = j["recordChangeTag"].get<std::string>();
    if (j.contains("fields"))
        fieldsFromJson(j["fields"], r);
    return r;
}

// A list of pairs that each start with a string becomes a JSON object, so this is an object with
// one member, not an array. The query and modify bodies all name this zone.
const json kDefaultZone = {{"zoneName", "_defaultZone"}};

} // namespace

// m_configError is computed from m_settings, so m_settings must stay declared before it in the
// class: members are initialized in declaration order. Bad settings don't throw here; performOnce
// returns the text as an error on each request.
CloudKitDatabase::CloudKitDatabase(CloudKitSettings settings)
    : m_settings(std::move(settings)), m_configError(checkSettings(m_settings))
{
}

CloudKitDatabase::~CloudKitDatabase() = default;

// Returns the first problem found, or an empty string when the settings can be used.
std::string CloudKitDatabase::checkSettings(const CloudKitSettings& s)
{
    // The addresses are read with libcurl, so without it (or the backend's other libraries) every
    // address would look malformed: the missing package is named instead.
    try {
        requireBackendLibraries(kBackendCloudKit);
    } catch (const platform::MissingLibrary& e) {
        return e.what();
    }
    // The identifiers become part of the request path, so only plain identifier characters pass.
    static const std::regex container(R"(^[A-Za-z0-9][A-Za-z0-9._-]*$)");
    if (s.container.empty())
        return "no CloudKit container is set";
    if (!std::regex_match(s.container, container))
        return "the CloudKit container identifier is not valid";
    if (s.environment != "development" && s.environment != "production")
        return "the CloudKit environment must be development or production";
    // Tokens travel in the address: only over TLS, or to this machine.
    if (s.server.rfind("https://", 0) != 0 && !isLoopbackServer(s.server))
        return "the CloudKit server must be an https:// address";
    return {};
}

std::string CloudKitDatabase::describe() const
{
    return "CloudKit " + m_settings.container + " " + m_settings.environment;
}

// Returns the first answer that is not throttled, or the last throttled one with its message
// rewritten by gaveUp. The sleep holds up the worker thread, so jobs queued behind this one wait
// too. body is sent again unchanged and must outlive the loop.
CloudKitDatabase::Response CloudKitDatabase::perform(const std::string& operation, const json* body, UserToken user)
{
    for (int waits = 0;; ++waits) {
        Response r = performOnce(operation, body, user);
        if (!r.error || !isThrottling(r.error->code))
            return r;
        if (!mayWait(*r.error, waits)) {
            r.error = gaveUp(*r.error, waits);
            return r;
        }
        TAMSEL_TRACE("CloudKit " << operation << " throttled: waiting " << r.error->retryAfter->count() << " ms");
        std::this_thread::sleep_for(*r.error->retryAfter);
    }
}

// Makes one attempt without retrying. A null body means GET, otherwise the JSON is sent by POST.
// Whatever goes wrong is placed in response.error; on an HTTP error the parsed body is kept as
// well, which signInAddress relies on.
CloudKitDatabase::Response CloudKitDatabase::performOnce(const std::string& operation, const json* body, UserToken user)
{
    Response response;
    // Unusable settings end here, before the credential store or the network is touched.
    if (!m_configError.empty()) {
        response.error = CloudError{"NOT_CONFIGURED", m_configError};
        return response;
    }
    auto& secrets = platform::credentialStore();
    const std::string apiToken = secrets.lookup(kApiTokenKind, m_settings.container).value_or("");
    if (apiToken.empty()) {
        response.error = CloudError{"NOT_CONFIGURED", "no CloudKit API token is set"};
        return response;
    }
    // Three cases: no user wanted gives an empty token, a given token is used as it is, and
    // otherwise the store is read. It is read on every attempt, so a retry after throttling picks
    // up a token stored from the previous answer.
    const std::string webToken = !user.withUser ? ""
                                 : user.given   ? *user.given
                                                : secrets.lookup(kWebAuthTokenKind, m_settings.container).value_or("");

    std::string server = m_settings.server;
    // The path appended below begins with a slash, so trailing ones are removed to avoid a double
    // slash.
    while (!server.empty() && server.back() == '/')
        server.pop_back();
    HttpRequest request;
    request.method = body ? "POST" : "GET";
    // The address carries the tokens: it is never logged.
    request.url = server + "/database/1/" + m_settings.container + "/" + m_settings.environment + "/private/" +
                  operation + "?ckAPIToken=" + encodePathSegment(apiToken);
    if (!webToken.empty())
        request.url += "&ckWebAuthToken=" + encodePathSegment(webToken);
    if (body) {
        request.body = body->dump();
        request.headers.push_back("Content-Type: application/json");
    }
    // Record queries and modifications can return a full page and get the larger cap;
    // users/current gets the small one.
    request.maxAnswerBytes = operation.starts_with("records/") ? kPageAnswerBytes : kSmallAnswerBytes;
    request.connectTimeout = m_settings.connectTimeout;
    request.timeout = m_settings.timeout;
    HttpResponse answer = m_http.perform(request);
    response.status = answer.status;

    if (answer.error) {
        // Time-outs and oversized answers keep their own codes; every other transport error is
        // folded into kNetworkFailure. The message is kept, so the detail is not lost.
        response.error = *answer.error;
        // A failed TLS handshake leaves the service as far out of reach as a lost connection.
        if (response.error->code != kTimeout && response.error->code != kAnswerTooLarge)
            response.error->code = kNetworkFailure;
        return response;
    }
    // The service rotates the user's token; only the newest one keeps working.
    const std::string rotated = answer.header(kRotatedTokenHeader);
    // This comes before the status checks because an error answer can carry a new token too, and
    // dropping it would leave the store with the old one. A given token is never written to the
    // store; its successor goes back through the pointer if there is one. An unchanged token
    // causes no write.
    if (user.withUser && !rotated.empty() && rotated != webToken) {
        if (user.given) {
            if (user.successor)
                *user.successor = rotated;
        } else {
            secrets.store(kWebAuthTokenKind, m_settings.container, rotated);
        }
    }
    if (response.status >= 300 && response.status < 400) {
        // Never followed: the tokens travel in the address, and the service itself never sends on.
        const std::string location = answer.header("location");
        const std::string target = location.empty() ? "" : resolveAddress(request.url, location);
        // A redirect with no usable target or one to the same origin is reported by its status,
        // such as HTTP_302; one to another origin gets kForeignAddress. The message shows the
        // target through addressForDisplay instead of printing it raw. The body is not parsed on
        // this path.
        response.error = CloudError{
            target.empty() || hasOrigin(target, {server}) ? "HTTP_" + std::to_string(response.status) : kForeignAddress,
            originOf(server) + " sent the request on to " +
                (target.empty() ? std::string("no address") : addressForDisplay(target)) +
                ", which was not followed: the CloudKit tokens go only to " + originOf(server)};
        return response;
    }

    // With exceptions turned off, unparsable text yields a discarded value. For an error status
    // that is harmless, since errorOf falls back to the status; for a success it becomes
    // BAD_RESPONSE below.
    response.body = json::parse(answer.body, nullptr, false);
    if (response.status < 200 || response.status >= 300) {
        response.error = errorOf(response.status, response.body);
        // A wait named in the body takes precedence; the header is consulted only when the body
        // gave none.
        if (const std::string wait = answer.header("retry-after"); !response.error->retryAfter && !wait.empty())
            response.error->retryAfter = retryAfterFrom(wait, static_cast<double>(std::time(nullptr)));
    } else if (response.body.is_discarded())
        response.error = CloudError{"BAD_RESPONSE", "the answer is not JSON"};
    return response;
}

// The handler runs exactly once, on the worker thread. Refusals that say something about the
// account become a status, while others, such as a lost connection or an answer without a user,
// are passed on as an error.
void CloudKitDatabase::accountStatus(AccountHandler handler)
{
    m_worker.post([self = shared_from_this(), handler = std::move(handler)] {
        AccountAnswer answer;
        // Checked here so that bad settings give a status directly, without an attempt.
        if (!self->m_configError.empty()) {
            answer.status = AccountStatus::CouldNotDetermine;
            handler(std::move(answer));
            return;
        }
        Response r = self->perform("users/current", nullptr, UserToken{});
        if (!r.error && r.body.is_object() && r.body.contains("userRecordName")) {
            answer.status = AccountStatus::Available;
        } else if (r.error && r.error->code == "AUTHENTICATION_REQUIRED") {
            answer.status = AccountStatus::NoAccount;
        } else if (r.error && (r.error->code == "NOT_CONFIGURED" || r.error->code == "AUTHENTICATION_FAILED" ||
                               r.error->code == "ACCESS_DENIED")) {
            // The container or its API token is refused: whose account it is cannot be told.
            answer.status = AccountStatus::CouldNotDetermine;
        } else {
            answer.error = r.error ? *r.error : CloudError{"BAD_RESPONSE", "no user in the answer"};
        }
        handler(std::move(answer));
    });
}

// Appends to records page by page and returns nothing on success. On failure the pages already
// read stay in the vector, which is why the public queries clear it before answering.
std::optional<CloudError> CloudKitDatabase::query(const json& q, std::vector<CloudRecord>& records)
{
    json body = {{"zoneID", kDefaultZone}, {"resultsLimit", kResultsLimit}, {"query", q}};
    ListingBound bound(originOf(m_settings.server), m_settings.listing);
    for (;;) {
        Response r = perform("records/query", &body, UserToken{});
        if (r.error)
            return r.error;
        // contains is false on JSON that is not an object, so an answer of another shape counts as
        // a page without records. Entries that recordFromJson cannot read, those with no
        // recordName, are skipped and don't fail the query.
        if (r.body.contains("records") && r.body["records"].is_array())
            for (const json& j : r.body["records"])
                if (auto record = recordFromJson(j))
                    records.push_back(std::move(*record));
        std::string marker;
        if (r.body.contains("continuationMarker") && r.body["continuationMarker"].is_string())
            marker = r.body["continuationMarker"].get<std::string>();
        // A missing, mistyped or empty marker means the last page has been read.
        if (marker.empty())
            return std::nullopt;
        // The bound is asked before each further page and can end the listing with an error, so a
        // service that keeps handing out markers cannot hold the worker forever.
        if (auto endless = bound.nextPage(&marker))
            return endless;
        // The same body is reused with only the marker replaced, so zone, limit and filter are
        // identical on every page.
        body["continuationMarker"] = marker;
    }
}

// Sends a single operation. result may be null when the caller needs no record back, as for a
// deletion; otherwise it is written only on success.
std::optional<CloudError> CloudKitDatabase::modify(const json& operation, CloudRecord* result)
{
    json body = {{"operations", json::array({operation})}, {"zoneID", kDefaultZone}};
    Response r = perform("records/modify", &body, UserToken{});
    if (r.error)
        return r.error;
    if (!r.body.contains("records") || !r.body["records"].is_array() || r.body["records"].empty())
        return CloudError{"BAD_RESPONSE", "no record in the answer"};
    const json& first = r.body["records"][0];
    // The request can succeed as a whole while its one operation failed, so the entry itself is
    // checked for an error code.
    if (first.is_object() && first.contains("serverErrorCode"))
        return errorOf(r.status, first);
    if (result) {
        auto record = recordFromJson(first);
        if (!record)
            return CloudError{"BAD_RESPONSE", "an unreadable record in the answer"};
        *result = std::move(*record);
    }
    return std::nullopt;
}

// answers[i] always belongs to operations[i], across retries as well. pending holds the original
// indexes still to be sent. Say operations 3 and 7 are throttled with waits of 2 s and 5 s: the
// loop sleeps 5 s and sends just those two, and results[0] then goes to answers[3] and results[1]
// to answers[7].
std::optional<CloudError> CloudKitDatabase::modifyMany(const std::vector<json>& operations,
                                                       std::vector<SaveAnswer>& answers)
{
    answers.assign(operations.size(), SaveAnswer{});
    std::vector<std::size_t> pending(operations.size());
    for (std::size_t i = 0; i < pending.size(); ++i)
        pending[i] = i;
    std::optional<CloudError> runEnding;
    for (int waits = 0;; ++waits) {
        json body = {{"operations", json::array()}, {"zoneID", kDefaultZone}};
        for (std::size_t i : pending)
            body["operations"].push_back(operations[i]);
        Response r = perform("records/modify", &body, UserToken{});
        // Results are matched to operations by position alone, so any other count makes the whole
        // answer unusable.
        if (!r.error && (!r.body.contains("records") || !r.body["records"].is_array() ||
                         r.body["records"].size() != pending.size()))
            r.error = CloudError{"BAD_RESPONSE", "the answer does not hold one result per operation"};
        if (r.error) {
            // Only operations still pending get the error; results settled in an earlier round
            // stand.
            for (std::size_t i : pending)
                answers[i].error = r.error;
            return r.error;
        }
        // The answer holds one result per operation, in their order; the service may throttle some.
        std::vector<std::size_t> throttled;
        std::chrono::milliseconds wait{0};
        const json& results = r.body["records"];
        for (std::size_t k = 0; k < pending.size(); ++k) {
            const json& j = results[k];
            SaveAnswer& answer = answers[pending[k]];
            if (j.is_object() && j.contains("serverErrorCode")) {
                CloudError e = errorOf(r.status, j);
                // This count of waits is separate from the one inside perform, which covers
                // requests throttled as a whole. The longest wait asked for is taken, so none of
                // the throttled operations is sent again too early.
                if (mayWait(e, waits)) {
                    throttled.push_back(pending[k]);
                    wait = std::max(wait, *e.retryAfter);
                    continue;
                }
                if (isThrottling(e.code))
                    e = gaveUp(std::move(e), waits);
                // The first error that ends the run is remembered, yet the loop goes on so that
                // every other operation still gets its own result. It is returned once nothing is
                // left to retry.
                if (endsRun(e) && !runEnding)
                    runEnding = e;
                answer.error = std::move(e);
            } else if (auto record = recordFromJson(j)) {
                answer.record = std::move(*record);
            } else {
                answer.error = CloudError{"BAD_RESPONSE", "an unreadable record in the answer"};
            }
        }
        if (throttled.empty())
            return runEnding;
        TAMSEL_TRACE("CloudKit records/modify: " << throttled.size() << " operation(s) throttled, waiting "
                                                 << wait.count() << " ms");
        std::this_thread::sleep_for(wait);
        pending = std::move(throttled);
    }
}

// More than one record may match, and no match is a success with an empty list.
void CloudKitDatabase::queryByKey(const std::string& recordType, const std::string& key, QueryHandler handler)
{
    m_worker.post([self = shared_from_this(), recordType, key, handler = std::move(handler)] {
        json q = {{"recordType", recordType},
                  {"filterBy", json::array({{{"fieldName", "key"},
                                             {"comparator", "EQUALS"},
                                             {"fieldValue", {{"value", key}, {"type", "STRING"}}}}})}};
        QueryAnswer answer;
        answer.error = self->query(q, answer.records);
        if (answer.error)
            answer.records.clear();
        handler(std::move(answer));
    });
}

void CloudKitDatabase::queryByKeys(const std::string& recordType, std::vector<std::string> keys, QueryHandler handler)
{
    m_worker.post([self = shared_from_this(), recordType, keys = std::move(keys), handler = std::move(handler)] {
        QueryAnswer answer;
        // Up to 200 keys per query, each query paged; the first failure ends the lookup.
        for (std::size_t start = 0; start < keys.size() && !answer.error; start += kKeysPerQuery) {
            json values = json::array();
            for (std::size_t i = start; i < keys.size() && i < start + kKeysPerQuery; ++i)
                values.push_back(keys[i]);
            json q = {{"recordType", recordType},
                      {"filterBy", json::array({{{"fieldName", "key"},
                                                 {"comparator", "IN"},
                                                 {"fieldValue", {{"value", values}, {"type", "STRING_LIST"}}}}})}};
            answer.error = self->query(q, answer.records);
        }
        // One failed query discards the records of the earlier ones too, so a caller never takes a
        // partial lookup for a complete one.
        if (answer.error)
            answer.records.clear();
        handler(std::move(answer));
    });
}

void CloudKitDatabase::queryAll(const std::string& recordType, QueryHandler handler)
{
    m_worker.post([self = shared_from_this(), recordType, handler = std::move(handler)] {
        QueryAnswer answer;
        // A query without filterBy matches every record of the type; query fetches the pages.
        answer.error = self->query(json{{"recordType", recordType}}, answer.records);
        if (answer.error)
            answer.records.clear();
        handler(std::move(answer));
    });
}

// On success the answer holds the record as the service returned it, including its new change tag,
// which the next save of that record needs.
void CloudKitDatabase::save(CloudRecord record, SaveHandler handler)
{
    m_worker.post([self = shared_from_this(), record = std::move(record), handler = std::move(handler)] {
        SaveAnswer answer;
        answer.error = self->modify(operationFor(record), &answer.record);
        handler(std::move(answer));
    });
}

// out.saves has one entry per input record in the same order, and is empty for an empty input.
// out.error is set only when the run was cut short; failures of single records are found in their
// own entries.
void CloudKitDatabase::saveBatch(std::vector<CloudRecord> records, SaveBatchHandler handler)
{
    m_worker.post([self = shared_from_this(), records = std::move(records), handler = std::move(handler)] {
        SaveBatchAnswer out;
        out.saves.resize(records.size());
        for (std::size_t start = 0; start < records.size(); start += kOperationsPerRequest) {
            const std::size_t end = std::min(records.size(), start + kOperationsPerRequest);
            std::vector<json> operations;
            operations.reserve(end - start);
            for (std::size_t i = start; i < end; ++i)
                operations.push_back(operationFor(records[i]));
            std::vector<SaveAnswer> answers;
            std::optional<CloudError> error = self->modifyMany(operations, answers);
            // Each group's answers are moved to the offset of its first record, so answer 5 of the
            // group starting at 200 lands in entry 205.
            std::move(answers.begin(), answers.end(), out.saves.begin() + static_cast<std::ptrdiff_t>(start));
            // An error that doesn't end the run leaves its mark in that group's entries and the
            // next group is still sent. If the second group of 450 records ends the run, entries
            // 200 to 399 keep their own answers and 400 to 449 are marked as not sent.
            if (error && endsRun(*error)) {
                // The service is out of reach: the rest is not sent, and the caller is told which.
                out.error = error;
                for (std::size_t i = end; i < records.size(); ++i)
                    out.saves[i].error = CloudError{kNotSent, "not sent: " + error->code};
                break;
            }
        }
        handler(std::move(out));
    });
}

void CloudKitDatabase::deleteRecord(const std::string& recordName, DeleteHandler handler)
{
    m_worker.post([self = shared_from_this(), recordName, handler = std::move(handler)] {
        // forceDelete needs no change tag, so the record goes even if it changed since it was last
        // read.
        json op = {{"operationType", "forceDelete"}, {"record", {{"recordName", recordName}}}};
        DeleteAnswer answer;
        answer.error = self->modify(op, nullptr);
        handler(std::move(answer));
    });
}

void CloudKitDatabase::signInAddress(
    std::function<void(std::optional<std::string> address, std::optional<CloudError> error)> handler)
{
    m_worker.post([self = shared_from_this(), handler = std::move(handler)] {
        // Without a user token the expected answer is an error: AUTHENTICATION_REQUIRED, whose
        // body carries the page address. Here that error is the success case, and every other
        // outcome is handed on as a failure.
        Response r = self->perform("users/current", nullptr, UserToken{false});
        if (r.error && r.error->code == "AUTHENTICATION_REQUIRED" && r.body.is_object() &&
            r.body.contains("redirectURL") && r.body["redirectURL"].is_string()) {
            handler(r.body["redirectURL"].get<std::string>(), std::nullopt);
            return;
        }
        handler(std::nullopt, r.error ? *r.error : CloudError{"BAD_RESPONSE", "the service gave no sign-in page"});
    });
}

void CloudKitDatabase::userOfToken(
    std::string webAuthToken,
    std::function<void(std::optional<TokenUser> user, std::optional<CloudError> error)> handler)
{
    m_worker.post([self = shared_from_this(), token = std::move(webAuthToken), handler = std::move(handler)] {
        TokenUser user;
        // Starts as the token asked about and is overwritten through the successor pointer only if
        // the answer rotates it, so it holds the one to keep either way.
        user.token = token;
        Response r = self->perform("users/current", nullptr, UserToken{true, &token, &user.token});
        if (r.error) {
            handler(std::nullopt, r.error);
            return;
        }
        auto text = [&](const char* name) {
            return r.body.is_object() && r.body.contains(name) && r.body[name].is_string()
                       ? r.body[name].get<std::string>()
                       : std::string();
        };
        user.recordName = text("userRecordName");
        user.firstName = text("firstName");
        user.lastName = text("lastName");
        user.emailAddress = text("emailAddress");
        // The record name identifies the user and is required; names and e-mail address may be
        // empty.
        if (user.recordName.empty()) {
            handler(std::nullopt, CloudError{"BAD_RESPONSE", "the service named no user for the token"});
            return;
        }
        handler(std::move(user), std::nullopt);
    });
}

namespace {

// Gives 0 to 15 for a hex digit of either case and -1 for any other character.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decodes each percent sign followed by two hex digits, so "a%2Fb" becomes "a/b". An incomplete or
// invalid sequence such as "%4" at the end or "%zz" is copied unchanged, and a plus sign is not
// turned into a space.
std::string urlDecode(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            int hi = hexValue(s[i + 1]);
            int lo = hexValue(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

} // namespace

std::optional<std::chrono::milliseconds> retryAfterFrom(const std::string& value, double now)
{
    // all_of is true for an empty string, so emptiness is tested first; stol would throw on it.
    if (!value.empty() && std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        // At most nine digits reach stol, which fits even a 32-bit long. Longer numbers become a
        // year, which exceeds the throttle limit and so leads to giving up.
        if (value.size() > 9)
            return std::chrono::hours(24 * 365); // longer than anyone waits
        return std::chrono::seconds(std::stol(value));
    }
    // curl_getdate returns -1 for text it cannot read as a date. A date already past gives a wait
    // of zero: with now at 1000, a date at 1030 gives 30000 ms and one at 990 gives 0.
    const time_t at = curl_getdate(value.c_str(), nullptr);
    if (at == -1)
        return std::nullopt;
    const double seconds = std::max(0.0, static_cast<double>(at) - now);
    return std::chrono::milliseconds(static_cast<std::int64_t>(seconds * 1000.0));
}

std::optional<std::string> webAuthTokenFrom(const std::string& text)
{
    static const std::string name = "ckWebAuthToken=";
    auto at = text.find(name);
    std::string token;
    if (at != std::string::npos) {
        auto start = at + name.size();
        // The value ends at the next parameter, a fragment or white space, so the rest of a
        // request line is cut off: "ckWebAuthToken=ab%2Fc&x=1 HTTP/1.1" yields "ab/c". Cutting
        // comes before decoding, so an encoded ampersand stays part of the token.
        auto end = text.find_first_of("& \t\r\n#", start);
        token = urlDecode(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    } else {
        // Without the parameter name the trimmed text itself is the candidate, and it is not
        // URL-decoded. Blank text gives nothing.
        auto first = text.find_first_not_of(" \t\r\n");
        auto last = text.find_last_not_of(" \t\r\n");
        if (first == std::string::npos)
            return std::nullopt;
        token = text.substr(first, last - first + 1);
        // A bare token is one word; anything else is not one.
        if (token.find_first_of(" \t\r\n?&") != std::string::npos)
            return std::nullopt;
    }
    // Catches a parameter that is present but has no value.
    if (token.empty())
        return std::nullopt;
    return token;
}

} // namespace tamsel::cloud
