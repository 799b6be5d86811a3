// SPDX-License-Identifier: GPL-3.0-or-later
#include "cloud/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>

namespace tamsel::cloud {

namespace {

// The header fields of an answer are a few kilobytes; libcurl itself gives up at 300 KB, with a
// reason that names neither the server nor the cause.
constexpr std::size_t kMaxHeaderBytes = std::size_t{256} << 10;

void initCurlOnce()
{
    // Global set-up has to finish before any handle is made; call_once makes clients built at the
    // same time on other threads wait for it.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string lowerCase(std::string s)
{
    // The cast matters for bytes above 127: a negative char passed to tolower is undefined
    // behaviour.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trimmed(const std::string& s)
{
    // For " text/html\r\n" first is 1 and last is 9, so nine characters are kept. Blank text
    // returns early, before npos could be used as an index.
    auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// Where an answer's body and header fields go, each held to its cap. Returning less than was handed
// over makes libcurl end the transfer.
struct AnswerSink
{
    std::string* body = nullptr;
    std::map<std::string, std::string>* headers = nullptr;
    std::size_t maxBody = kSmallAnswerBytes;
    std::size_t headerBytes = 0;
    bool bodyTooLong = false;
    bool headerTooLong = false;
};

size_t collectBody(char* data, size_t size, size_t count, void* user)
{
    auto& sink = *static_cast<AnswerSink*>(user);
    std::string& body = *sink.body;
    const size_t n = size * count;
    if (n > sink.maxBody - body.size()) {
        sink.bodyTooLong = true;
        return 0;
    }
    // The buffer grows by doubling, and once a doubling passes half the cap it grows to the cap at
    // once, so a capped answer costs the cap and never the cap plus a copy. A fresh string takes the
    // size asked for exactly (growing the old one in place may double it past the cap); pages the
    // answer never fills are never touched.
    if (body.size() + n > body.capacity()) {
        std::size_t target = std::max(body.capacity() * 2, body.size() + n);
        if (target > sink.maxBody / 2)
            target = sink.maxBody;
        std::string bigger;
        bigger.reserve(target);
        bigger.append(body);
        body.swap(bigger);
    }
    body.append(data, n);
    return n;
}

size_t collectHeader(char* data, size_t size, size_t count, void* user)
{
    auto& sink = *static_cast<AnswerSink*>(user);
    const size_t n = size * count;
    // Every header line counts, those of interim answers ("100 Continue") too.
    sink.headerBytes += n;
    if (sink.headerBytes > kMaxHeaderBytes) {
        sink.headerTooLong = true;
        return 0;
    }
    std::string line(data, n);
    if (line.rfind("HTTP/", 0) == 0) {
        sink.headers->clear(); // a new answer begins (after a "100 Continue")
    } else if (auto colon = line.find(':'); colon != std::string::npos) {
        (*sink.headers)[lowerCase(trimmed(line.substr(0, colon)))] = trimmed(line.substr(colon + 1));
    }
    return n;
}

std::string sizeText(std::size_t bytes)
{
    if (bytes >= (std::size_t{1} << 20))
        return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes >> 10) + " KiB";
}

// The parts of an address, through libcurl's own parser (the port spelled out, the scheme's own
// when the address names none); nothing when it cannot be parsed.
struct UrlParts
{
    std::string scheme, host, port;
};

std::optional<UrlParts> partsOf(const std::string& url)
{
    CURLU* u = curl_url();
    if (!u)
        return std::nullopt;
    std::optional<UrlParts> parts;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        char* port = nullptr;
        if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK)
            parts = UrlParts{lowerCase(scheme), lowerCase(host), port};
        curl_free(scheme);
        curl_free(host);
        curl_free(port);
    }
    curl_url_cleanup(u);
    return parts;
}

} // namespace

// A missing field and an empty one both give "". The name is compared as it stands, so it must
// already be in lower case.
std::string HttpResponse::header(const std::string& lowerCaseName) const
{
    auto it = headers.find(lowerCaseName);
    return it == headers.end() ? std::string() : it->second;
}

HttpClient::HttpClient()
{
    initCurlOnce();
    m_curl = curl_easy_init();
}

HttpClient::~HttpClient()
{
    if (m_curl)
        curl_easy_cleanup(m_curl);
}

HttpResponse HttpClient::perform(const HttpRequest& request)
{
    HttpResponse response;
    if (!m_curl) {
        response.error = CloudError{kNetworkFailure, "no HTTP client"};
        return response;
    }
    if (!request.user.empty() && !request.credentialOrigins.empty() &&
        !hasOrigin(request.url, request.credentialOrigins)) {
        response.error =
            CloudError{kForeignAddress, addressForDisplay(request.url) + " is on another server than " +
                                            originOf(request.credentialOrigins.front()) +
                                            ", the one the user name and password are for, so nothing was sent there"};
        return response;
    }
    CURL* curl = m_curl;
    // A reset keeps the open connection for the next request to the same server.
    curl_easy_reset(curl);
    ++m_requests;
    curl_slist* headers = nullptr;
    for (const std::string& h : request.headers)
        headers = curl_slist_append(headers, h.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https,http");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeout.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    if (!request.user.empty()) {
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(curl, CURLOPT_USERNAME, request.user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, request.password.c_str());
    }
    if (!request.body.empty() || request.method == "PUT") {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
        // No "Expect: 100-continue" round trip before each body.
        headers = curl_slist_append(headers, "Expect:");
    } else if (request.method == "HEAD") {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    AnswerSink sink{&response.body, &response.headers, request.maxAnswerBytes};
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collectBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, collectHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &sink);
    // An answer that announces a longer body is refused before any of it is read.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxAnswerBytes));

    CURLcode rc = curl_easy_perform(curl);
    if (rc == CURLE_OK)
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    curl_slist_free_all(headers);
    if (sink.bodyTooLong || sink.headerTooLong || rc == CURLE_FILESIZE_EXCEEDED) {
        response.body.clear();
        response.body.shrink_to_fit();
        response.status = 0;
        response.error = CloudError{
            kAnswerTooLarge,
            "the answer of " + originOf(request.url) + " is longer than " +
                (sink.headerTooLong ? sizeText(kMaxHeaderBytes) + " in its header" : sizeText(request.maxAnswerBytes)) +
                ", more than any real answer to this request holds; nothing of it was used"};
    } else if (rc != CURLE_OK) {
        const bool timedOut = rc == CURLE_OPERATION_TIMEDOUT;
        const bool tls = rc == CURLE_PEER_FAILED_VERIFICATION || rc == CURLE_SSL_CONNECT_ERROR ||
                         rc == CURLE_SSL_CACERT_BADFILE || rc == CURLE_SSL_CERTPROBLEM;
        response.error = CloudError{timedOut ? "TIMEOUT"
                                    : tls    ? "TLS_FAILURE"
                                             : "NETWORK_FAILURE",
                                    curl_easy_strerror(rc)};
    }
    return response;
}

bool isLoopbackHttp(const std::string& url)
{
    auto parts = partsOf(url);
    return parts && parts->scheme == "http" &&
           (parts->host == "127.0.0.1" || parts->host == "localhost" || parts->host == "[::1]");
}

std::string checkSecureAddress(const std::string& url)
{
    auto parts = partsOf(url);
    if (!parts || parts->host.empty())
        return "\"" + addressForDisplay(url) + "\" is not a server address";
    if (parts->scheme == "https" || isLoopbackHttp(url))
        return {};
    return "the server address must begin with https:// (plain http:// only to this machine)";
}

std::string originOf(const std::string& url)
{
    auto parts = partsOf(url);
    if (!parts || parts->host.empty())
        return {};
    return parts->scheme + "://" + parts->host + ":" + parts->port;
}

bool hasOrigin(const std::string& url, const std::vector<std::string>& origins)
{
    const std::string origin = originOf(url);
    return !origin.empty() &&
           std::any_of(origins.begin(), origins.end(), [&](const std::string& o) { return originOf(o) == origin; });
}

std::string resolveAddress(const std::string& base, const std::string& reference)
{
    CURLU* u = curl_url();
    if (!u)
        return {};
    std::string out;
    // Setting a relative address on a handle that holds the base resolves it, as a browser would.
    if (curl_url_set(u, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
        curl_url_set(u, CURLUPART_URL, reference.c_str(), 0) == CURLUE_OK) {
        char* full = nullptr;
        if (curl_url_get(u, CURLUPART_URL, &full, 0) == CURLUE_OK)
            out = full;
        curl_free(full);
    }
    curl_url_cleanup(u);
    return out;
}

std::string addressForDisplay(const std::string& url)
{
    CURLU* u = curl_url();
    if (!u)
        return {};
    std::string out;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        curl_url_set(u, CURLUPART_USER, nullptr, 0);
        curl_url_set(u, CURLUPART_PASSWORD, nullptr, 0);
        curl_url_set(u, CURLUPART_QUERY, nullptr, 0);
        curl_url_set(u, CURLUPART_FRAGMENT, nullptr, 0);
        char* clean = nullptr;
        if (curl_url_get(u, CURLUPART_URL, &clean, 0) == CURLUE_OK)
            out = clean;
        curl_free(clean);
    } else {
        // The text itself is not echoed, as it could still hold a password.
        out = "(an address that cannot be read)";
    }
    curl_url_cleanup(u);
    return out;
}

// "a b/c" becomes "a%20b%2Fc", so a slash in a name cannot start another path segment.
std::string encodePathSegment(const std::string& text)
{
    // Everything but the unreserved characters is escaped, "/" included.
    char* e = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
    std::string out = e ? e : "";
    curl_free(e);
    return out;
}

} // namespace tamsel::cloud
