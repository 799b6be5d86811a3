// SPDX-License-Identifier: GPL-3.0-or-later
#include "messaging/sms_gateway.h"

#include "messaging/messaging_settings.h"
#include "platform/file_io.h"
#include "platform/log.h"
#include "platform/services.h"
#include "platform/shared_library.h"
#include "platform/text.h"

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace tamsel::messaging {

namespace {

constexpr std::size_t kMaxAnswerBytes = 1 << 20;
constexpr const char* kQuitting = "the program is quitting";

void initCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string xmlElement(std::string_view xml, std::string_view name)
{
    const std::string open = "<" + std::string(name) + ">";
    const std::string close = "</" + std::string(name) + ">";
    auto a = xml.find(open);
    if (a == std::string_view::npos)
        return {};
    a += open.size();
    auto b = xml.find(close, a);
    if (b == std::string_view::npos)
        return {};
    std::string raw(xml.substr(a, b - a));
    // The ampersand entity comes last, so text escaped twice is unescaped once: "&amp;lt;" ends as
    // "&lt;" and not as "<". Moving `p` past each replacement keeps the new "&" from being read
    // again.
    static const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (auto [from, to] : entities) {
        std::string::size_type p = 0;
        while ((p = raw.find(from, p)) != std::string::npos) {
            raw.replace(p, std::char_traits<char>::length(from), to);
            p += std::char_traits<char>::length(to);
        }
    }
    return raw;
}

} // namespace

std::string SmsAnswer::summary() const
{
    return summaryMessage().text();
}

platform::Message SmsAnswer::summaryMessage() const
{
    using platform::Message;
    if (!transferred)
        return {TAMSEL_MESSAGE("tamsel::core", "no answer: %1"), {error}};
    const std::string status = std::to_string(httpStatus);
    Message m{TAMSEL_MESSAGE("tamsel::core", "HTTP %1"), {status}};
    if (!errorCode.empty() && errorMessage.empty())
        m = {TAMSEL_MESSAGE("tamsel::core", "HTTP %1, error %2"), {status, errorCode}};
    else if (!errorCode.empty())
        m = {TAMSEL_MESSAGE("tamsel::core", "HTTP %1, error %2: %3"), {status, errorCode, errorMessage}};
    else if (!errorMessage.empty())
        m = {TAMSEL_MESSAGE("tamsel::core", "HTTP %1, %2"), {status, errorMessage}};
    // A transfer can finish and still carry an error, as when `finish` meets a body that is not
    // UTF-8; with status 201 this reads "HTTP 201; the answer is not UTF-8 text".
    if (!error.empty())
        m = {TAMSEL_MESSAGE("tamsel::core", "%1; %2"), {m, error}};
    return m;
}

// Tries a JSON object first, then XML. A body that is neither leaves both fields as they were, so
// a plain error page is described by its HTTP status alone. A numeric JSON code is turned into its
// digits, a string code is taken without its quotes, and null counts as absent.
void parseGatewayError(SmsAnswer& answer)
{
    const std::string& body = answer.body;
    if (body.empty())
        return;
    if (auto j = nlohmann::json::parse(body, nullptr, false); !j.is_discarded() && j.is_object()) {
        if (auto c = j.find("code"); c != j.end() && !c->is_null())
            answer.errorCode = c->is_string() ? c->get<std::string>() : c->dump();
        if (auto m = j.find("message"); m != j.end() && m->is_string())
            answer.errorMessage = m->get<std::string>();
        return;
    }
    auto rest = body.find("<RestException>");
    if (rest == std::string::npos)
        return;
    std::string_view tail(body);
    tail.remove_prefix(rest);
    answer.errorCode = xmlElement(tail, "Code");
    answer.errorMessage = xmlElement(tail, "Message");
}

// --- the loader ------------------------------------------------------------------------------------

struct SmsGateway::Impl
{
    // One request from `start` to its answer. libcurl keeps raw pointers into it (the form body,
    // the error buffer, the object itself), so it lives on the heap and must stay in place until
    // its easy handle is done with.
    struct Transfer
    {
        CURL* easy = nullptr;
        curl_slist* headers = nullptr;
        SmsRequest request;
        std::string answer;
        bool tooLong = false;
        char errorText[CURL_ERROR_SIZE] = {};
        std::function<void(const SmsAnswer&)> done;
        ~Transfer()
        {
            // The handle goes first because it still refers to the header list.
            if (easy)
                curl_easy_cleanup(easy);
            if (headers)
                curl_slist_free_all(headers);
        }
    };

    Options options;
    CURLM* multi = nullptr;
    std::mutex mutex;
    std::deque<std::unique_ptr<Transfer>> pending;
    std::map<CURL*, std::unique_ptr<Transfer>> active; // loader thread only
    bool stopping = false;
    // Requests accepted by `start` whose callback has not returned yet, queued ones included. It
    // falls only after `complete`, so zero means that no accepted request still owes its answer.
    std::atomic<std::size_t> inFlight{0};
    std::thread loader;

    // Called by libcurl for each piece of the answer. Returning fewer bytes than offered makes
    // libcurl end the transfer with an error; `tooLong` lets `finish` give the reason.
    static size_t write(char* data, size_t size, size_t count, void* user)
    {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        if (t->answer.size() + n > kMaxAnswerBytes) {
            t->tooLong = true;
            return 0;
        }
        t->answer.append(data, n);
        return n;
    }

    void prepare(Transfer& t)
    {
        t.easy = curl_easy_init();
        CURL* e = t.easy;
        t.headers = curl_slist_append(t.headers, "Content-Type: application/x-www-form-urlencoded");
        // An empty `Expect` header stops libcurl from asking for a 100-continue reply and waiting
        // for it before a larger body is sent.
        t.headers = curl_slist_append(t.headers, "Expect:");
        curl_easy_setopt(e, CURLOPT_URL, t.request.url.c_str());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        // libcurl does not copy the form body but reads it from `t.request` while sending. With
        // the size given, it does not look for a terminating zero.
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.request.body.data());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.request.body.size()));
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
        // Basic credentials go out at once in the Authorization header, never in the address.
        curl_easy_setopt(e, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(e, CURLOPT_USERNAME, t.request.user.c_str());
        curl_easy_setopt(e, CURLOPT_PASSWORD, t.request.password.c_str());
        curl_easy_setopt(e, CURLOPT_USERAGENT, "Tamsel/1.0");
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count()));
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(options.totalTimeout.count()));
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::write);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorText);
        curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    }

    // Last step of every request, whether it was answered, failed or was cut short by quitting.
    // The secret is masked first, so the log, the parsing and the callback all work on the masked
    // text. Runs on the loader thread, or on the caller's own when `start` refuses the request.
    static void complete(Transfer& t, SmsAnswer answer)
    {
        const std::string& secret = t.request.password;
        answer.error = redact(std::move(answer.error), secret);
        answer.body = redact(std::move(answer.body), secret);
        platform::progressLine("Finished");
        if (answer.transferred && answer.error.empty())
            platform::progressLine("Response: " + answer.body);
        else
            platform::logLine("Error: " + (answer.error.empty() ? std::string("no error reported") : answer.error));
        parseGatewayError(answer);
        if (t.done)
            t.done(answer);
    }

    // Takes the transfer out of `active` and `multi` before the callback runs; `t` then owns it
    // and frees the handle on return.
    void finish(CURL* easy, CURLcode result)
    {
        auto it = active.find(easy);
        if (it == active.end())
            return;
        std::unique_ptr<Transfer> t = std::move(it->second);
        active.erase(it);
        curl_multi_remove_handle(multi, easy);
        SmsAnswer answer;
        // This covers HTTP error statuses too: a 400 still counts as transferred, and its reason
        // is read from the body by `parseGatewayError`.
        if (result == CURLE_OK) {
            answer.transferred = true;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &answer.httpStatus);
            if (platform::isValidUtf8(t->answer))
                answer.body = std::move(t->answer);
            else
                answer.error = "the answer is not UTF-8 text";
        } else {
            answer.error = curl_easy_strerror(result);
            if (t->tooLong)
                answer.error += " (the answer is longer than 1 MiB)";
            else if (t->errorText[0] && answer.error != t->errorText)
                answer.error += std::string(": ") + t->errorText;
        }
        complete(*t, std::move(answer));
        --inFlight;
    }

    // The loader's loop: take over queued requests, let libcurl move data, hand out finished
    // answers, then sleep until there is something to do. The mutex is held only while the queue
    // is emptied, so a callback may call `start` without locking itself out.
    void run()
    {
        for (;;) {
            {
                std::lock_guard lock(mutex);
                if (stopping)
                    break;
                while (!pending.empty()) {
                    std::unique_ptr<Transfer> t = std::move(pending.front());
                    pending.pop_front();
                    prepare(*t);
                    // `t` is empty once it is moved into the map, so the handle is kept apart for
                    // `curl_multi_add_handle`.
                    CURL* e = t->easy;
                    active.emplace(e, std::move(t));
                    curl_multi_add_handle(multi, e);
                }
            }
            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left))
                if (msg->msg == CURLMSG_DONE)
                    finish(msg->easy_handle, msg->data.result);
            // Returns early on network activity, a libcurl timer or `curl_multi_wakeup`; a wake-up
            // sent before the call is not lost but ends it at once. One second is the longest
            // sleep.
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        // Quitting: whatever is still in flight ends now, with an error its caller can report.
        for (auto& [easy, t] : active) {
            curl_multi_remove_handle(multi, easy);
            SmsAnswer answer;
            answer.error = kQuitting;
            complete(*t, std::move(answer));
            --inFlight;
        }
        active.clear();
        std::deque<std::unique_ptr<Transfer>> left;
        {
            std::lock_guard lock(mutex);
            // `stopping` was seen under this same mutex, so `start` adds nothing after this swap
            // and each queued request gets its answer below.
            left.swap(pending);
        }
        for (auto& t : left) {
            SmsAnswer answer;
            answer.error = kQuitting;
            complete(*t, std::move(answer));
            --inFlight;
        }
    }
};

SmsGateway::SmsGateway() : SmsGateway(Options{}) {}

// The thread starts last because it uses `multi` and `options` from its first round on. It holds a
// plain pointer to the `Impl`, which therefore has to outlive it.
SmsGateway::SmsGateway(Options options) : m_impl(std::make_unique<Impl>())
{
    initCurl();
    m_impl->options = options;
    m_impl->multi = curl_multi_init();
    m_impl->loader = std::thread([impl = m_impl.get()] { impl->run(); });
}

SmsGateway::~SmsGateway()
{
    shutdown();
    curl_multi_cleanup(m_impl->multi);
}

void SmsGateway::start(SmsRequest request, std::function<void(const SmsAnswer&)> done)
{
    auto t = std::make_unique<Impl::Transfer>();
    t->request = std::move(request);
    t->done = std::move(done);
    {
        // Checking `stopping` and queueing under one lock leaves no gap: a request is either
        // queued where the loader will see it, or refused below with its callback run on this
        // thread before `start` returns.
        std::lock_guard lock(m_impl->mutex);
        if (!m_impl->stopping) {
            ++m_impl->inFlight;
            m_impl->pending.push_back(std::move(t));
            curl_multi_wakeup(m_impl->multi);
            return;
        }
    }
    SmsAnswer answer;
    answer.error = kQuitting;
    Impl::complete(*t, std::move(answer));
}

// May be called again: once the thread is joined, later calls return at once. Called from a
// callback it only asks the loop to end, because a thread cannot join itself.
void SmsGateway::shutdown()
{
    {
        std::lock_guard lock(m_impl->mutex);
        if (m_impl->stopping && !m_impl->loader.joinable())
            return;
        m_impl->stopping = true;
        curl_multi_wakeup(m_impl->multi);
    }
    if (m_impl->loader.joinable() && m_impl->loader.get_id() != std::this_thread::get_id())
        m_impl->loader.join();
}

std::size_t SmsGateway::inFlight() const
{
    return m_impl->inFlight.load();
}

namespace {
std::mutex g_gatewayMutex;
std::shared_ptr<SmsGateway> g_gateway;
} // namespace

// Built on first use, so the shared gateway's loader thread does not exist until something asks
// for it. Callers share ownership, so a gateway in use stays alive when `setSmsGateway` replaces
// it.
std::shared_ptr<SmsGateway> smsGateway()
{
    std::lock_guard lock(g_gatewayMutex);
    if (!g_gateway)
        g_gateway = std::make_shared<SmsGateway>();
    return g_gateway;
}

void setSmsGateway(std::shared_ptr<SmsGateway> gateway)
{
    std::lock_guard lock(g_gatewayMutex);
    g_gateway = std::move(gateway);
}

// --- the request ------------------------------------------------------------------------------------

std::string formEncode(std::string_view value)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size() * 3);
    // Works on bytes, not characters: "é" in UTF-8 becomes "%C3%A9". A space becomes "+" and a
    // real plus sign "%2B", so the two stay distinct.
    for (unsigned char c : value) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '*') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string smsFormBody(std::string_view from, std::string_view to, std::string_view body)
{
    return "From=" + formEncode(from) + "&To=" + formEncode(to) + "&Body=" + formEncode(body);
}

namespace {

// Differs from `formEncode` in that a space becomes "%20", since "+" means a plus sign in a path.
// "/" becomes "%2F", so the value stays one path segment.
std::string pathSegment(std::string_view value)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : value) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string urlPart(CURLU* u, CURLUPart part)
{
    char* value = nullptr;
    if (curl_url_get(u, part, &value, 0) != CURLUE_OK || !value)
        return {};
    std::string s(value);
    curl_free(value);
    return s;
}

bool fail(std::string* why, std::string reason)
{
    if (why)
        *why = std::move(reason);
    return false;
}

// Accepts a scheme, a host and an optional port, and nothing else. `prefix` is put together from
// the parsed parts and not copied from the input, so scheme and host come out in lower case and a
// lone trailing slash is dropped; it is set only on success.
bool checkBase(std::string_view base, std::string& prefix, std::string* why)
{
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), &curl_url_cleanup);
    const std::string text(base);
    if (text.find_first_of(" \t\r\n") != std::string::npos ||
        curl_url_set(u.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK)
        return fail(why, "the gateway address is not a valid address");
    std::string scheme = platform::lowerCase(urlPart(u.get(), CURLUPART_SCHEME));
    if (scheme != "https" && scheme != "http")
        return fail(why, "the gateway address must start with https://");
    if (!urlPart(u.get(), CURLUPART_USER).empty() || !urlPart(u.get(), CURLUPART_PASSWORD).empty())
        return fail(why, "the gateway address must not carry credentials");
    const std::string path = urlPart(u.get(), CURLUPART_PATH);
    if ((!path.empty() && path != "/") || !urlPart(u.get(), CURLUPART_QUERY).empty() ||
        !urlPart(u.get(), CURLUPART_FRAGMENT).empty())
        return fail(why, "the gateway address must be a scheme and a host only");
    const std::string host = platform::lowerCase(urlPart(u.get(), CURLUPART_HOST));
    if (host.empty())
        return fail(why, "the gateway address names no host");
    // The account secret travels in every request: in the clear only to this machine.
    if (scheme == "http" && host != "localhost" && host != "127.0.0.1" && host != "[::1]")
        return fail(why, "plain http is only allowed to this machine; use https://");
    const std::string port = urlPart(u.get(), CURLUPART_PORT);
    prefix = scheme + "://" + host + (port.empty() ? "" : ":" + port);
    return true;
}

} // namespace

std::optional<std::string> smsRequestUrl(std::string_view gatewayBase, std::string_view sid, std::string* why)
{
    std::string prefix;
    if (!checkBase(gatewayBase, prefix, why))
        return std::nullopt;
    if (!platform::isValidUtf8(sid)) {
        fail(why, "the account SID is not valid text");
        return std::nullopt;
    }
    // `pathSegment` leaves dots as they are, and libcurl resolves dot segments in a path, which
    // would change the address the request goes to.
    if (sid == "." || sid == "..") {
        fail(why, "the account SID cannot be \".\" or \"..\"");
        return std::nullopt;
    }
    if (std::any_of(sid.begin(), sid.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; })) {
        fail(why, "the account SID holds control characters");
        return std::nullopt;
    }
    return prefix + "/2010-04-01/Accounts/" + pathSegment(sid) + "/SMS/Messages";
}

std::string cutMessage(std::string_view message)
{
    return platform::firstGraphemes(message, 160);
}

std::string redact(std::string text, std::string_view secret)
{
    // An empty secret would match at every position, and the loop below would never end.
    if (secret.empty())
        return text;
    std::string::size_type p = 0;
    while ((p = text.find(secret, p)) != std::string::npos) {
        text.replace(p, secret.size(), "********");
        // Continues after the eight-character mask, so a secret made of asterisks is not found
        // again in its own replacement.
        p += 8;
    }
    return text;
}

// --- pacing -----------------------------------------------------------------------------------------

namespace {
std::mutex g_pauseMutex;
std::condition_variable g_pauseWake;
bool g_pausesInterrupted = false;
} // namespace

// The pause is counted from `started`, so time already spent is part of it: with a delay of 1000
// ms and 300 ms gone, it waits 700 ms. While pauses are interrupted, the predicate is true from
// the start and the wait ends at once.
void pauseAfterMessage(std::chrono::steady_clock::time_point started, std::int64_t delayMs)
{
    if (delayMs <= 0)
        return;
    // The pause is a 32-bit count of microseconds; longer delays pause as long as it can express.
    constexpr std::int64_t kLongest = 4294967;
    const auto until = started + std::chrono::milliseconds(std::min(delayMs, kLongest));
    std::unique_lock lock(g_pauseMutex);
    g_pauseWake.wait_until(lock, until, [] { return g_pausesInterrupted; });
}

void interruptPauses()
{
    {
        // Set under the mutex, so that a thread between testing the flag and falling asleep cannot
        // miss the wake-up. The flag stays set, and later pauses end at once until `resumePauses`.
        std::lock_guard lock(g_pauseMutex);
        g_pausesInterrupted = true;
    }
    g_pauseWake.notify_all();
}

void resumePauses()
{
    std::lock_guard lock(g_pauseMutex);
    g_pausesInterrupted = false;
}

bool pausesInterrupted()
{
    std::lock_guard lock(g_pauseMutex);
    return g_pausesInterrupted;
}

// --- sending ----------------------------------------------------------------------------------------

namespace {
std::string gatewayBase()
{
    std::string base = platform::settings().getString(kGatewayUrlKey);
    return base.empty() ? std::string(kDefaultGatewayUrl) : base;
}
} // namespace

std::string gatewayAddressProblem()
{
    std::string why;
    if (!smsRequestUrl(gatewayBase(), platform::settings().getString(kSidKey), &why))
        return why;
    return {};
}

void requireSendingLibraries()
{
    platform::requireLibrary(platform::Library::Curl, "Sending texts");
    if (accountSecret(platform::settings().getString(kSidKey)).empty())
        platform::requireLibrary(platform::Library::Secret, "Reading the Twilio auth token from the keyring");
}

// Gives the first problem found, in the order libraries, account, gateway address; empty means
// that none was found. A missing library arrives as an exception and is turned into text here.
std::string sendingProblem()
{
    try {
        requireSendingLibraries();
    } catch (const platform::MissingLibrary& e) {
        return e.what();
    }
    std::string problem = accountProblem();
    return problem.empty() ? gatewayAddressProblem() : problem;
}

// Returns without waiting for the answer. `onAnswer` may run on the loader thread, even before
// this returns. It is not called when no address can be formed; the caller then finds the reason
// in `refusal`.
SmsSubmission sendSmsMessage(const std::string& message, const std::string& number,
                             std::function<void(const SmsAnswer&)> onAnswer)
{
    auto& s = platform::settings();
    const std::string sid = s.getString(kSidKey);
    const std::string secret = accountSecret(sid);
    const std::string from = s.getString(kSendingPhoneNoKey);
    const std::string base = gatewayBase();

    SmsSubmission submission;
    submission.to = s.getBool(kOverwriteKey) ? s.getString(kTestPhoneNoKey) : number;
    submission.body = cutMessage(message);
    TAMSEL_TRACE("Start Message");

    const auto started = std::chrono::steady_clock::now();
    std::string why;
    std::optional<std::string> url = smsRequestUrl(base, sid, &why);
    if (!url) {
        submission.refusal = why;
        platform::logLine("SMS not sent: " + why);
    } else {
        TAMSEL_TRACE("Start Message");
        TAMSEL_TRACE("POST " << *url << " to " << submission.to);
        SmsRequest request{*url, sid, secret, smsFormBody(from, submission.to, submission.body)};
        submission.started = true;
        smsGateway()->start(std::move(request), std::move(onAnswer));
    }
    // A refused message pauses as well, so the pace of a run does not depend on the outcome.
    pauseAfterMessage(started, s.getInt(kDelayKey));
    return submission;
}

} // namespace tamsel::messaging
