// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cloud/cloud_database.h"

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tamsel::cloud {

/// The longest answer body a request takes unless it says otherwise: answers that hold a status,
/// a few properties or an error message are a few kilobytes at most.
inline constexpr std::size_t kSmallAnswerBytes = std::size_t{1} << 20;

/// One HTTP request: any method (WebDAV's PROPFIND, REPORT, MKCALENDAR included), extra header
/// lines, a body, and HTTP Basic credentials when `user` is set.
struct HttpRequest
{
    std::string method = "GET";
    std::string url;
    std::vector<std::string> headers;
    std::string body;
    std::string user;
    std::string password;
    /// The origins (see `originOf`) the credentials were given for. With `user` set and this not
    /// empty, a request to any other origin is refused before anything is sent (kForeignAddress).
    std::vector<std::string> credentialOrigins;
    /// The longest answer body taken; a longer one ends the transfer with kAnswerTooLarge.
    std::size_t maxAnswerBytes = kSmallAnswerBytes;
    std::chrono::milliseconds connectTimeout{10'000};
    std::chrono::milliseconds timeout{30'000};
};

/// The answer: the status, the header fields (names in lower case, the last of a repeated name)
/// and the body; `error` is set when no answer came (a transport failure or a time-out).
struct HttpResponse
{
    long status = 0;
    std::map<std::string, std::string> headers;
    std::string body;
    std::optional<CloudError> error;

    std::string header(const std::string& lowerCaseName) const;
};

/// An HTTP client over one libcurl handle, so that the requests of one backend reuse their
/// connection. Redirects are never followed on their own (the caller decides where to go next, and
/// `redirectRefusal` says why it goes nowhere). TLS certificates and host names are always checked.
/// Every answer body is held to the request's cap, in memory as well: the buffer never grows past
/// it. Not thread-safe: one owner thread.
class HttpClient
{
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    HttpResponse perform(const HttpRequest& request);
    /// How many requests this client has sent.
    long requestCount() const { return m_requests; }

private:
    void* m_curl = nullptr; // the libcurl easy handle
    long m_requests = 0;
};

/// Whether the address is plain http:// to this machine (127.0.0.1, localhost or [::1]).
bool isLoopbackHttp(const std::string& url);
/// Why the address cannot carry credentials ("" when it can): it must be https://, or plain
/// http:// to this machine only.
std::string checkSecureAddress(const std::string& url);
/// `reference` (an absolute address, an absolute path or a relative one) resolved against `base`;
/// "" when either cannot be parsed.
std::string resolveAddress(const std::string& base, const std::string& reference);
/// "scheme://host:port" of the address, lower case, the port spelled out even where it is the
/// scheme's default; "" when the address cannot be parsed. Two addresses share credentials only
/// when their origins are equal: "http://127.0.0.1:80/" and "http://localhost/" do not.
std::string originOf(const std::string& url);
/// Whether the address's origin is one of these (each an address or an origin).
bool hasOrigin(const std::string& url, const std::vector<std::string>& origins);
/// The address without its user, password, query and fragment: safe for a log line or a message.
std::string addressForDisplay(const std::string& url);
/// The text percent-encoded as one path segment.
std::string encodePathSegment(const std::string& text);

} // namespace tamsel::cloud
