#include "cloud/cloudkit_database.h"

#include "cloud/record_json.h"
#include "platform/log.h"
#include "platform/services.h"

#include <curl/curl.h>

#include <cctype>
#include <mutex>
#include <regex>

namespace tamsel::cloud {

using nlohmann::json;

namespace {

constexpr const char* kRotatedTokenHeader = "x-apple-cloudkit-web-auth-token";
constexpr int kResultsLimit = 200;
constexpr int kMaxPages = 100000;

void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string escape(CURL* curl, const std::string& text)
{
    char* e = curl_easy_escape(curl, text.data(), static_cast<int>(text.size()));
    std::string out = e ? e : "";
    curl_free(e);
    return out;
}

size_t collectBody(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

size_t collectHeader(char* data, size_t size, size_t count, void* user)
{
    std::string line(data, size * count);
    auto colon = line.find(':');
    if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name == kRotatedTokenHeader) {
            std::string value = line.substr(colon + 1);
            auto first = value.find_first_not_of(" \t");
            auto last = value.find_last_not_of(" \t\r\n");
            *static_cast<std::string*>(user) =
                first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
        }
    }
    return size * count;
}

bool isLoopbackHttp(const std::string& server)
{
    static const std::regex loopback(R"(^http://(127\.0\.0\.1|localhost|\[::1\])(:[0-9]{1,5})?/?$)");
    return std::regex_match(server, loopback);
}

CloudError errorOf(long status, const json& body)
{
    CloudError e;
    if (body.is_object() && body.contains("serverErrorCode") && body["serverErrorCode"].is_string())
        e.code = body["serverErrorCode"].get<std::string>();
    else
        e.code = "HTTP_" + std::to_string(status);
    if (body.is_object() && body.contains("reason") && body["reason"].is_string())
        e.message = body["reason"].get<std::string>();
    else
        e.message = "HTTP status " + std::to_string(status);
    return e;
}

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

const json kDefaultZone = {{"zoneName", "_defaultZone"}};

} // namespace

CloudKitDatabase::CloudKitDatabase(CloudKitSettings settings)
    : m_settings(std::move(settings)), m_configError(checkSettings(m_settings))
{
    initCurlOnce();
}

CloudKitDatabase::~CloudKitDatabase() = default;

std::string CloudKitDatabase::checkSettings(const CloudKitSettings& s)
{
    // The identifiers become part of the request path, so only plain identifier characters pass.
    static const std::regex container(R"(^[A-Za-z0-9][A-Za-z0-9._-]*$)");
    if (s.container.empty())
        return "no CloudKit container is set";
    if (!std::regex_match(s.container, container))
        return "the CloudKit container identifier is not valid";
    if (s.environment != "development" && s.environment != "production")
        return "the CloudKit environment must be development or production";
    // Tokens travel in the address: only over TLS, or to this machine.
    if (s.server.rfind("https://", 0) != 0 && !isLoopbackHttp(s.server))
        return "the CloudKit server must be an https:// address";
    return {};
}

std::string CloudKitDatabase::describe() const
{
    return "CloudKit " + m_settings.container + " " + m_settings.environment;
}

CloudKitDatabase::Response CloudKitDatabase::perform(const std::string& operation, const json* body, bool withUser)
{
    Response response;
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
    const std::string webToken = withUser ? secrets.lookup(kWebAuthTokenKind, m_settings.container).value_or("") : "";

    CURL* curl = curl_easy_init();
    if (!curl) {
        response.error = CloudError{"NETWORK_FAILURE", "no HTTP client"};
        return response;
    }
    std::string server = m_settings.server;
    while (!server.empty() && server.back() == '/')
        server.pop_back();
    // The address carries the tokens: it is never logged.
    std::string url = server + "/database/1/" + m_settings.container + "/" + m_settings.environment + "/private/" +
                      operation + "?ckAPIToken=" + escape(curl, apiToken);
    if (!webToken.empty())
        url += "&ckWebAuthToken=" + escape(curl, webToken);

    std::string received, rotated, payload;
    curl_slist* headers = nullptr;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https,http");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_settings.connectTimeout.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(m_settings.timeout.count()));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collectBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, collectHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &rotated);
    if (body) {
        payload = body->dump();
        headers = curl_slist_append(headers, "Content-Type: application/json");
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, payload.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(payload.size()));
    }
    CURLcode rc = curl_easy_perform(curl);
    if (rc == CURLE_OK)
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);

    if (rc != CURLE_OK) {
        response.error =
            CloudError{rc == CURLE_OPERATION_TIMEDOUT ? "TIMEOUT" : "NETWORK_FAILURE", curl_easy_strerror(rc)};
        return response;
    }
    // The service rotates the user's token; only the newest one keeps working.
    if (withUser && !rotated.empty() && rotated != webToken)
        secrets.store(kWebAuthTokenKind, m_settings.container, rotated);

    response.body = json::parse(received, nullptr, false);
    if (response.status < 200 || response.status >= 300)
        response.error = errorOf(response.status, response.body);
    else if (response.body.is_discarded())
        response.error = CloudError{"BAD_RESPONSE", "the answer is not JSON"};
    return response;
}

void CloudKitDatabase::accountStatus(AccountHandler handler)
{
    m_worker.post([self = shared_from_this(), handler = std::move(handler)] {
        AccountAnswer answer;
        if (!self->m_configError.empty()) {
            answer.status = AccountStatus::CouldNotDetermine;
            handler(std::move(answer));
            return;
        }
        Response r = self->perform("users/current", nullptr, true);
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

QueryAnswer CloudKitDatabase::query(const std::string& recordType, const std::string* key)
{
    QueryAnswer answer;
    json q = {{"recordType", recordType}};
    if (key)
        q["filterBy"] = json::array(
            {{{"fieldName", "key"}, {"comparator", "EQUALS"}, {"fieldValue", {{"value", *key}, {"type", "STRING"}}}}});
    json body = {{"zoneID", kDefaultZone}, {"resultsLimit", kResultsLimit}, {"query", q}};
    std::string lastMarker;
    for (int page = 0; page < kMaxPages; ++page) {
        Response r = perform("records/query", &body, true);
        if (r.error) {
            answer.records.clear();
            answer.error = r.error;
            return answer;
        }
        if (r.body.contains("records") && r.body["records"].is_array())
            for (const json& j : r.body["records"])
                if (auto record = recordFromJson(j))
                    answer.records.push_back(std::move(*record));
        std::string marker;
        if (r.body.contains("continuationMarker") && r.body["continuationMarker"].is_string())
            marker = r.body["continuationMarker"].get<std::string>();
        if (marker.empty())
            return answer;
        if (marker == lastMarker) {
            answer.records.clear();
            answer.error = CloudError{"BAD_RESPONSE", "the service repeated its continuation marker"};
            return answer;
        }
        lastMarker = marker;
        body["continuationMarker"] = marker;
    }
    answer.records.clear();
    answer.error = CloudError{"BAD_RESPONSE", "too many pages"};
    return answer;
}

std::optional<CloudError> CloudKitDatabase::modify(const json& operation, CloudRecord* result)
{
    json body = {{"operations", json::array({operation})}, {"zoneID", kDefaultZone}};
    Response r = perform("records/modify", &body, true);
    if (r.error)
        return r.error;
    if (!r.body.contains("records") || !r.body["records"].is_array() || r.body["records"].empty())
        return CloudError{"BAD_RESPONSE", "no record in the answer"};
    const json& first = r.body["records"][0];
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

void CloudKitDatabase::queryByKey(const std::string& recordType, const std::string& key, QueryHandler handler)
{
    m_worker.post([self = shared_from_this(), recordType, key, handler = std::move(handler)] {
        handler(self->query(recordType, &key));
    });
}

void CloudKitDatabase::queryAll(const std::string& recordType, QueryHandler handler)
{
    m_worker.post([self = shared_from_this(), recordType, handler = std::move(handler)] {
        handler(self->query(recordType, nullptr));
    });
}

void CloudKitDatabase::save(CloudRecord record, SaveHandler handler)
{
    m_worker.post([self = shared_from_this(), record = std::move(record), handler = std::move(handler)] {
        json rec = {
            {"recordType", record.recordType}, {"recordName", record.recordName}, {"fields", fieldsToJson(record)}};
        json op;
        if (record.changeTag.empty()) {
            op = {{"operationType", "create"}, {"record", rec}};
        } else {
            // An update sends every field but "key", which the record keeps.
            rec["recordChangeTag"] = record.changeTag;
            rec["fields"].erase("key");
            op = {{"operationType", "update"}, {"record", rec}};
        }
        SaveAnswer answer;
        answer.error = self->modify(op, &answer.record);
        handler(std::move(answer));
    });
}

void CloudKitDatabase::deleteRecord(const std::string& recordName, DeleteHandler handler)
{
    m_worker.post([self = shared_from_this(), recordName, handler = std::move(handler)] {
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
        Response r = self->perform("users/current", nullptr, false);
        if (r.error && r.error->code == "AUTHENTICATION_REQUIRED" && r.body.is_object() &&
            r.body.contains("redirectURL") && r.body["redirectURL"].is_string()) {
            handler(r.body["redirectURL"].get<std::string>(), std::nullopt);
            return;
        }
        handler(std::nullopt, r.error ? *r.error : CloudError{"BAD_RESPONSE", "the service gave no sign-in page"});
    });
}

namespace {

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

std::optional<std::string> webAuthTokenFrom(const std::string& text)
{
    static const std::string name = "ckWebAuthToken=";
    auto at = text.find(name);
    std::string token;
    if (at != std::string::npos) {
        auto start = at + name.size();
        auto end = text.find_first_of("& \t\r\n#", start);
        token = urlDecode(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    } else {
        auto first = text.find_first_not_of(" \t\r\n");
        auto last = text.find_last_not_of(" \t\r\n");
        if (first == std::string::npos)
            return std::nullopt;
        token = text.substr(first, last - first + 1);
        // A bare token is one word; anything else is not one.
        if (token.find_first_of(" \t\r\n?&") != std::string::npos)
            return std::nullopt;
    }
    if (token.empty())
        return std::nullopt;
    return token;
}

} // namespace tamsel::cloud
