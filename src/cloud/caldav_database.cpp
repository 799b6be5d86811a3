// SPDX-License-Identifier: GPL-3.0-or-later
#include "cloud/caldav_database.h"

#include "cloud/cloud_settings.h"
#include "cloud/webdav.h"
#include "interchange/import_result.h"
#include "interchange/vtodo.h"
#include "interchange/vtodo_merge.h"
#include "model/task_manager.h"
#include "platform/log.h"
#include "platform/services.h"
#include "platform/shared_library.h"

#include <curl/curl.h>
#include <libical/ical.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace tamsel::cloud {

namespace wd = webdav;

namespace {

// Lookups by key this close to the last listing reuse it: the many lookups of one push then cost
// one listing. An edit another client makes in between is still caught, by the ETag of the update.
constexpr auto kListingReuse = std::chrono::seconds(5);
// calendar-multiget asks for at most this many resources at once.
constexpr size_t kMultigetBatch = 100;
// discoverHome follows redirects itself by sending the PROPFIND again, so a Location passes the
// address check in send too. Its loop counts from 0 up to and including this number, so one
// starting address costs at most six rounds.
constexpr int kMaxRedirects = 5;
// The longest wait a busy server's Retry-After is granted, in seconds.
constexpr long long kLongestWait = 600;

// These names go into the PROPFIND bodies. The answers are searched by namespace and local name
// spelled out again in the prop() calls, so the two spellings have to agree.
const wd::PropName kResourceType{wd::kDav, "resourcetype"};
const wd::PropName kDisplayName{wd::kDav, "displayname"};
const wd::PropName kSyncToken{wd::kDav, "sync-token"};
const wd::PropName kGetEtag{wd::kDav, "getetag"};
const wd::PropName kComponents{wd::kCalDav, "supported-calendar-component-set"};
const wd::PropName kPrincipal{wd::kDav, "current-user-principal"};
const wd::PropName kHomeSet{wd::kCalDav, "calendar-home-set"};

// Names are appended straight to calendar and home addresses, and a relative name resolved against
// "/cal/work" would replace "work" instead of going below it. An empty address stays empty.
std::string withSlash(std::string url)
{
    if (!url.empty() && url.back() != '/')
        url += '/';
    return url;
}

// The address's path: as it is spelled (a record's name, free of the server's host and of anything
// the user may have written into the address), or percent-decoded (a resource's identity within the
// index, so that two spellings of one address, "a%7Cb.ics" and "a|b.ics", meet).
std::string pathOf(const std::string& absoluteUrl, bool decoded = false)
{
    // When libcurl cannot parse the address or decode its path, the address comes back unchanged,
    // so the caller still has a text to use as a name or key. The path is a copy libcurl
    // allocates, hence curl_free, which accepts the null left by a failed call.
    CURLU* u = curl_url();
    std::string out = absoluteUrl;
    if (u && curl_url_set(u, CURLUPART_URL, absoluteUrl.c_str(), 0) == CURLUE_OK) {
        char* path = nullptr;
        if (curl_url_get(u, CURLUPART_PATH, &path, decoded ? CURLU_URLDECODE : 0) == CURLUE_OK)
            out = path;
        curl_free(path);
    }
    curl_url_cleanup(u);
    return out;
}

std::string pathKey(const std::string& absoluteUrl)
{
    return pathOf(absoluteUrl, true);
}

// A calendar's resourcetype names several kinds side by side, usually the plain DAV collection and
// the CalDAV calendar, so the children are searched. An answer without the property counts as no
// calendar.
bool isCalendar(const wd::Response& r)
{
    const wd::Property* type = r.prop(wd::kDav, "resourcetype");
    if (!type)
        return false;
    for (const wd::PropName& kind : type->children)
        if (kind.ns == wd::kCalDav && kind.local == "calendar")
            return true;
    return false;
}

// The href may be a bare path, so it is resolved against the address that was asked. The display
// name stays empty when the server gives none.
CalendarInfo calendarOf(const wd::Response& r, const std::string& base)
{
    CalendarInfo c;
    c.url = withSlash(resolveAddress(base, r.href));
    if (const wd::Property* name = r.prop(wd::kDav, "displayname"))
        c.displayName = name->text;
    // A calendar that does not say which components it takes takes them all.
    const wd::Property* comps = r.prop(wd::kCalDav, "supported-calendar-component-set");
    // True at the start only when the property is absent. A calendar listing just VEVENT therefore
    // ends as false, and one listing VEVENT and VTODO as true.
    c.holdsTasks = !comps;
    if (comps)
        for (const std::string& name : comps->compNames)
            c.holdsTasks = c.holdsTasks || name == "VTODO";
    return c;
}

// Some servers (Radicale among them) read a property they do not know as a list of values and keep
// only the first: everything after an unescaped comma is lost, and libical writes the values of
// X- properties without escaping their commas. The program's own X-TAMSEL-* values therefore travel
// with "%" and "," percent-encoded; the resource's text is otherwise the task's VTODO as is.
constexpr const char* kOwnPropertyPrefix = "X-TAMSEL-";

// The percent sign is encoded too, so that decoding is exact: "50%, a" travels as "50%25%2C a",
// and a value that already reads "%2C" travels as "%252C" and comes back as "%2C".
std::string percentEncoded(const char* value)
{
    std::string out;
    for (const char* c = value; *c; ++c) {
        if (*c == '%')
            out += "%25";
        else if (*c == ',')
            out += "%2C";
        else
            out += *c;
    }
    return out;
}

// Rewrites the values in place without adding or removing properties, so the component's own
// iterator stays valid. The new text is complete before icalproperty_set_x replaces the value it
// was made from. X- properties with another prefix are left alone.
template <typename Change> void changeOwnProperties(icalcomponent* vtodo, Change change)
{
    for (icalproperty* p = icalcomponent_get_first_property(vtodo, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(vtodo, ICAL_X_PROPERTY)) {
        const char* name = icalproperty_get_x_name(p);
        const char* value = icalproperty_get_x(p);
        if (name && value && std::string_view(name).starts_with(kOwnPropertyPrefix))
            icalproperty_set_x(p, change(value).c_str());
    }
}

// Freeing a component frees the components inside it as well. Wrap only a root in ComponentPtr: a
// VTODO found inside one is borrowed and would otherwise be freed twice.
struct ComponentFree
{
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentFree>;

// The body of a task's resource: a VCALENDAR holding the task's VTODO.
std::string resourceText(const task& t)
{
    ComponentPtr calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Tamsel//Tamsel//EN"));
    icalcomponent* vtodo = interchange::taskToComponent(t);
    changeOwnProperties(vtodo, percentEncoded);
    // From here the calendar owns the VTODO and frees it along with itself.
    icalcomponent_add_component(calendar.get(), vtodo);
    // The _r form returns a buffer that belongs to the caller, hence the icalmemory_free_buffer
    // below; the text is copied first.
    char* text = icalcomponent_as_ical_string_r(calendar.get());
    std::string out = text ? text : "";
    icalmemory_free_buffer(text);
    return out;
}

// The task of a resource's calendar data, read as the sync reads it: properties and components
// of other clients are passed over. Throws ImportError when it holds no readable VTODO.
task taskOfResource(const std::string& data, const std::string& href)
{
    try {
        return interchange::readStoredCalendar(data, TaskManager().blankTask()).t;
    } catch (const interchange::ImportError& e) {
        throw interchange::ImportError(href + ": " + e.what());
    }
}

// The wait a 429 or 503 answer asks for in its Retry-After field (seconds, or an HTTP date).
std::optional<std::chrono::milliseconds> retryAfterOf(const HttpResponse& r)
{
    // A failed transfer has no meaningful status or headers, and a Retry-After on other statuses
    // is not acted on.
    if (r.error || (r.status != 429 && r.status != 503))
        return std::nullopt;
    const std::string value = r.header("retry-after");
    if (value.empty())
        return std::nullopt;
    // Stays -1 when the field is neither plain digits nor a date curl_getdate understands (it
    // answers -1 for those), and the function then reports no wait.
    long long seconds = -1;
    if (value.find_first_not_of("0123456789") == std::string::npos) {
        seconds = std::atoll(value.c_str());
    } else if (const time_t at = curl_getdate(value.c_str(), nullptr); at >= 0) {
        // A date already past, for instance because the two clocks differ, means no wait rather
        // than a negative one.
        seconds = std::max<long long>(0, static_cast<long long>(at - std::time(nullptr)));
    }
    if (seconds < 0)
        return std::nullopt;
    // "120" gives 120000 ms, while "3600" is cut to 600 seconds and gives 600000 ms.
    return std::chrono::milliseconds(std::min(seconds, kLongestWait) * 1000);
}

// The line feed marks where the address ends. Without it, address "x/a" with user "bc" and address
// "x/ab" with user "c" would share one Index.
std::string registryKey(const std::string& calendar, const std::string& user)
{
    return calendar + "\n" + user;
}

} // namespace

// What this process knows of a calendar's resources: each one's address, ETag and task record (none
// for a resource that holds no readable task), and the sync token they were read at.
struct CalDavDatabase::Index
{
    // etag and syncedEtag differ once a sync has seen a version that has not been pulled yet.
    // Keeping both is what lets a write detect that it builds on an older version.
    struct Entry
    {
        std::string href; ///< as the server spells it
        std::string etag; ///< of the version on the server, as last seen
        std::optional<CloudRecord> record;
        /// The version this program last pulled or wrote: an update or delete applies only to it,
        /// so a task another client changed since is reported as a conflict, not overwritten.
        std::string syncedEtag;

        /// The record as a lookup hands it out, its change tag the version last synced.
        CloudRecord forLookup() const
        {
            // The entry must hold a record; readRecords checks that first. If the last pull saw
            // version "1" and a later sync found "2", the record goes out with "1", so an update
            // based on it is refused by the server. With nothing synced yet, the version last seen
            // stands in.
            CloudRecord r = *record;
            r.changeTag = syncedEtag.empty() ? etag : syncedEtag;
            return r;
        }
    };
    // Guards the fields below, which several databases may share. readRecords holds it across the
    // whole refresh, so fullListing, fetchChanged and keepResource run with it already locked and
    // must not lock it again: a std::mutex cannot be taken twice by one thread.
    std::mutex mutex;
    std::map<std::string, Entry> entries; ///< by path key
    std::string syncToken;
    // Set by a completed full listing. Entries saveOne adds before that do not make the Index
    // complete, so the first read still lists everything.
    bool listed = false;
    // A steady clock, so a change of the system time neither prolongs nor cuts short the reuse of
    // a listing.
    std::chrono::steady_clock::time_point listedAt{};

    // Hands out one Index for a calendar and user, made on first use, so that what one database
    // has listed serves the next. Ownership is shared: an Index dropped from the registry lives on
    // while a database holds it.
    static std::shared_ptr<Index> of(const std::string& calendar, const std::string& user)
    {
        std::lock_guard lock(registryMutex());
        auto& index = registry()[registryKey(calendar, user)];
        if (!index)
            index = std::make_shared<Index>();
        return index;
    }
    static std::mutex& registryMutex()
    {
        static std::mutex m;
        return m;
    }
    static std::map<std::string, std::shared_ptr<Index>>& registry()
    {
        static std::map<std::string, std::shared_ptr<Index>> r;
        return r;
    }
};

// A database that has already opened its calendar keeps the Index it holds. One that opens it
// after this call gets an empty Index and begins with a full listing.
void CalDavDatabase::forgetListings()
{
    std::lock_guard lock(Index::registryMutex());
    Index::registry().clear();
}

std::string calDavResourceText(const task& t)
{
    return resourceText(t);
}

// loadPassword looks the password up under this text, so changing its form would lose sight of
// passwords stored under the present one.
std::string calDavAccount(const CalDavSettings& settings)
{
    return settings.user + "@" + addressForDisplay(settings.server);
}

// Bad settings do not throw: the reason is kept in m_configError and reported by the first
// request. The check reads m_settings, so that member has to be declared before m_configError.
CalDavDatabase::CalDavDatabase(CalDavSettings settings)
    : m_settings(std::move(settings)), m_configError(checkSettings(m_settings))
{
}

// The given password settles the matter, even an empty one: m_passwordGiven keeps loadPassword
// from turning to the credential store or the environment.
CalDavDatabase::CalDavDatabase(CalDavSettings settings, std::string password)
    : m_settings(std::move(settings)), m_configError(checkSettings(m_settings)), m_password(std::move(password)),
      m_passwordGiven(true)
{
}

CalDavDatabase::~CalDavDatabase() = default;

std::string CalDavDatabase::checkSettings(const CalDavSettings& s)
{
    // The addresses are read with libcurl, so without it (or the backend's other libraries) every
    // address would look malformed: the missing package is named instead.
    try {
        requireBackendLibraries(kBackendCalDav);
    } catch (const platform::MissingLibrary& e) {
        return e.what();
    }
    if (s.server.empty())
        return "no CalDAV server is set";
    if (s.user.empty())
        return "no CalDAV user name is set";
    // The password travels with every request: only over TLS, or to this machine.
    if (std::string why = checkSecureAddress(s.server); !why.empty())
        return why;
    if (!s.calendar.empty())
        if (std::string why = checkSecureAddress(resolveAddress(s.server, s.calendar)); !why.empty())
            return "the calendar address: " + why;
    return {};
}

std::string CalDavDatabase::describe() const
{
    return "CalDAV " + m_settings.user + " at " + addressForDisplay(m_settings.server);
}

HttpResponse CalDavDatabase::send(const std::string& method, const std::string& url, const std::string& body,
                                  std::vector<std::string> headers, std::size_t maxAnswerBytes)
{
    // Every address the server hands back is checked again: the password never goes out in the clear.
    if (std::string why = checkSecureAddress(url); !why.empty()) {
        HttpResponse refused;
        refused.error = CloudError{kForeignAddress, addressForDisplay(url) + " cannot be used: " + why};
        return refused;
    }
    HttpRequest request;
    request.method = method;
    request.url = url;
    request.body = body;
    request.headers = std::move(headers);
    if (!body.empty() && method != "PUT")
        request.headers.push_back("Content-Type: application/xml; charset=utf-8");
    request.user = m_settings.user;
    request.password = m_password.value_or("");
    // The password goes only to the server it was given for (and to the task list's own address,
    // which the user gave too), never to another that an answer names.
    request.credentialOrigins = {m_settings.server};
    if (!m_settings.calendar.empty())
        request.credentialOrigins.push_back(resolveAddress(m_settings.server, m_settings.calendar));
    request.maxAnswerBytes = maxAnswerBytes;
    request.connectTimeout = m_settings.connectTimeout;
    request.timeout = m_settings.timeout;
    // A busy server that says how long to wait is given that wait, a few times, before the
    // request is answered with its refusal.
    for (int waits = 0;; ++waits) {
        ++m_requests;
        HttpResponse r = m_http.perform(request);
        std::optional<std::chrono::milliseconds> wait = retryAfterOf(r);
        if (!wait || waits == kMaxThrottleWaits)
            return r;
        TAMSEL_TRACE("CalDAV server busy (HTTP " << r.status << "), waiting " << wait->count() << " ms");
        std::this_thread::sleep_for(*wait);
    }
}

// The HTTP status is judged before the body is parsed, since an error page need not be XML. `out`
// is written only on success.
std::optional<CloudError> CalDavDatabase::multistatusOf(const HttpResponse& r, const std::string& what,
                                                        wd::Multistatus& out)
{
    if (auto e = problem(r, what))
        return e;
    std::string why;
    auto ms = wd::parseMultistatus(r.body, &why);
    if (!ms)
        return CloudError{"BAD_RESPONSE", why};
    out = std::move(*ms);
    return std::nullopt;
}

std::optional<CloudError> CalDavDatabase::problem(const HttpResponse& r, const std::string& what)
{
    if (r.error) {
        CloudError e = *r.error;
        e.message = what + ": " + e.message;
        return e;
    }
    if (r.status >= 200 && r.status < 300)
        return std::nullopt;
    const std::string where = " (" + addressForDisplay(m_settings.server) + ")";
    if (r.status >= 300 && r.status < 400)
        return CloudError{"HTTP_" + std::to_string(r.status),
                          what + ": the server sent the request on to " +
                              (r.header("location").empty()
                                   ? std::string("no address")
                                   : addressForDisplay(resolveAddress(m_settings.server, r.header("location")))) +
                              ", which was not followed" + where};
    switch (r.status) {
    case 401:
        m_refused = CloudError{kAuthenticationFailed, "the CalDAV server refused the user name \"" + m_settings.user +
                                                          "\" or its password" + where};
        return m_refused;
    case 403:
        return CloudError{"ACCESS_DENIED", what + ": the server does not allow it" + where};
    case 404:
        return CloudError{"NOT_FOUND", what + ": not found on the server" + where};
    case 412:
        return CloudError{"CONFLICT", what + ": changed on the server by someone else since it was read; "
                                             "it was not overwritten. Pull, then push again."};
    case 429:
        return CloudError{kThrottled, what + ": the server still asks to wait (HTTP 429)" + where, retryAfterOf(r)};
    case 503:
        return CloudError{kTryAgainLater, what + ": the server is still busy (HTTP 503)" + where, retryAfterOf(r)};
    case 507:
        return CloudError{"QUOTA_EXCEEDED", what + ": the server has no room left" + where};
    default:
        return CloudError{"HTTP_" + std::to_string(r.status),
                          what + ": HTTP status " + std::to_string(r.status) + where};
    }
}

// The credential store comes first and the environment variable serves when it has no entry; a
// variable set to nothing counts as unset. When neither has a password the member stays empty, so
// the next call looks again.
void CalDavDatabase::loadPassword()
{
    if (m_passwordGiven || m_password)
        return;
    m_password = platform::credentialStore().lookup(kCalDavPasswordKind, calDavAccount(m_settings));
    if (!m_password)
        if (const char* fromEnv = std::getenv(kCalDavPasswordVariable); fromEnv && *fromEnv)
            m_password = fromEnv;
}

std::optional<CloudError> CalDavDatabase::discoverHome(std::string& home)
{
    // RFC 6764: a server given by its name alone announces its CalDAV address at /.well-known/caldav;
    // otherwise the address the user gave is the place to ask.
    std::vector<std::string> starts;
    if (pathKey(m_settings.server) == "/" || pathKey(m_settings.server).empty())
        starts.push_back(resolveAddress(m_settings.server, "/.well-known/caldav"));
    starts.push_back(m_settings.server);

    const std::string principalQuery = wd::propfindBody({kPrincipal});
    std::optional<CloudError> last;
    std::string principal;
    for (const std::string& start : starts) {
        std::string url = start;
        HttpResponse r;
        for (int hop = 0; hop <= kMaxRedirects; ++hop) {
            r = send("PROPFIND", url, principalQuery, {"Depth: 0"});
            if (r.error || r.status < 300 || r.status >= 400 || r.header("location").empty())
                break;
            const std::string next = resolveAddress(url, r.header("location"));
            if (!hasOrigin(next, {m_settings.server})) {
                // Another server: the password does not go there, so the way ends here.
                r = HttpResponse{};
                r.error = CloudError{kForeignAddress, addressForDisplay(url) + " sent the request on to " +
                                                          addressForDisplay(next) +
                                                          ", another server than the one the password is for; "
                                                          "it was not followed"};
                break;
            }
            url = next;
        }
        if (r.status == 401)
            return problem(r, "finding the user's calendars");
        wd::Multistatus ms;
        if ((last = multistatusOf(r, "finding the user's calendars", ms)))
            continue;
        for (const wd::Response& resp : ms.responses)
            if (const wd::Property* p = resp.prop(wd::kDav, "current-user-principal"); p && !p->hrefs.empty())
                principal = resolveAddress(url, p->hrefs.front());
        if (!principal.empty())
            break;
        last = CloudError{"NOT_FOUND", "the server names no CalDAV user at " + addressForDisplay(url)};
    }
    if (principal.empty())
        return last;

    HttpResponse r = send("PROPFIND", principal, wd::propfindBody({kHomeSet}), {"Depth: 0"});
    wd::Multistatus ms;
    if (auto e = multistatusOf(r, "finding the user's calendar home", ms))
        return e;
    for (const wd::Response& resp : ms.responses)
        if (const wd::Property* p = resp.prop(wd::kCalDav, "calendar-home-set"); p && !p->hrefs.empty())
            home = withSlash(resolveAddress(principal, p->hrefs.front()));
    if (home.empty())
        return CloudError{"NOT_FOUND", "the server names no calendar home for " + m_settings.user};
    return std::nullopt;
}

std::optional<CloudError> CalDavDatabase::listCalendars(const std::string& home, std::vector<CalendarInfo>& out)
{
    HttpResponse r = send("PROPFIND", home, wd::propfindBody({kDisplayName, kResourceType, kComponents, kSyncToken}),
                          {"Depth: 1"}, kCalendarsAnswerBytes);
    wd::Multistatus ms;
    if (auto e = multistatusOf(r, "listing the calendars", ms))
        return e;
    for (const wd::Response& resp : ms.responses)
        if (isCalendar(resp))
            out.push_back(calendarOf(resp, home));
    return std::nullopt;
}

std::optional<CloudError> CalDavDatabase::ensureCalendar()
{
    if (m_refused)
        return m_refused;
    if (!m_calendar.empty())
        return std::nullopt;
    if (!m_configError.empty())
        return CloudError{kNotConfigured, m_configError};
    loadPassword();
    if (!m_password)
        return CloudError{kNotConfigured, "no CalDAV password is set for " + calDavAccount(m_settings)};

    std::string calendar;
    if (!m_settings.calendar.empty()) {
        calendar = withSlash(resolveAddress(m_settings.server, m_settings.calendar));
    } else {
        std::string home;
        std::vector<CalendarInfo> calendars;
        if (auto e = discoverHome(home))
            return e;
        if (auto e = listCalendars(home, calendars))
            return e;
        for (const CalendarInfo& c : calendars)
            if (c.holdsTasks && c.displayName == kDefaultTaskListName)
                calendar = c.url;
        if (calendar.empty()) {
            calendar = home + "tamsel/";
            HttpResponse r = send("MKCALENDAR", calendar, wd::mkcalendarBody(kDefaultTaskListName));
            if (auto e = problem(r, "making the task list \"Tamsel\""))
                return e;
            platform::progressLine("CalDAV: made the task list \"Tamsel\" at " + addressForDisplay(calendar));
        }
    }

    // The calendar's own properties: that it is one, that it takes tasks, and whether it can tell
    // what changed since a sync token.
    HttpResponse r =
        send("PROPFIND", calendar, wd::propfindBody({kResourceType, kComponents, kSyncToken}), {"Depth: 0"});
    wd::Multistatus ms;
    if (auto e = multistatusOf(r, "opening the task list", ms))
        return e;
    if (ms.responses.empty())
        return CloudError{"BAD_RESPONSE", "the server said nothing of the task list"};
    const wd::Response& self = ms.responses.front();
    if (!isCalendar(self))
        return CloudError{"NOT_FOUND", addressForDisplay(calendar) + " is not a calendar"};
    if (!calendarOf(self, calendar).holdsTasks)
        return CloudError{"NOT_FOUND", addressForDisplay(calendar) + " does not take tasks"};
    m_syncSupported = self.prop(wd::kDav, "sync-token") != nullptr;
    m_calendar = calendar;
    m_index = Index::of(m_calendar, m_settings.user);
    return std::nullopt;
}

// Replaces the entry for the href; the Index mutex must be held. A resource without data or
// without a readable task still gets an entry holding its ETag, so the next sync recognises the
// unchanged version and does not fetch it again.
void CalDavDatabase::keepResource(const std::string& href, const std::string& etag, const std::string* data)
{
    const std::string key = pathKey(resolveAddress(m_calendar, href));
    Index::Entry entry{href, etag, std::nullopt, {}};
    // Seeing a newer version is not the same as handing it over, so the version last synced is
    // carried across.
    if (auto old = m_index->entries.find(key); old != m_index->entries.end())
        entry.syncedEtag = old->second.syncedEtag;
    if (data) {
        try {
            task t = taskOfResource(*data, href);
            CloudRecord record;
            record.recordName = href;
            record.changeTag = etag;
            fillTaskRecord(record, t, true, false);
            entry.record = std::move(record);
        } catch (const interchange::ImportError& e) {
            platform::logLine("CalDAV resource " + href + " skipped: " + e.what());
        }
    }
    m_index->entries[key] = std::move(entry);
}

std::optional<CloudError> CalDavDatabase::fullListing()
{
    Index& index = *m_index;
    std::string token;
    if (m_syncSupported) {
        // The token first: a change made while the listing runs is then seen again by the next sync.
        HttpResponse r = send("PROPFIND", m_calendar, wd::propfindBody({kSyncToken}), {"Depth: 0"});
        if (auto e = problem(r, "reading the task list's sync token"))
            return e;
        if (auto ms = wd::parseMultistatus(r.body); ms && !ms->responses.empty())
            if (const wd::Property* p = ms->responses.front().prop(wd::kDav, "sync-token"))
                token = p->text;
    }
    HttpResponse r = send("REPORT", m_calendar, wd::calendarQueryBody(), {"Depth: 1"}, kListingAnswerBytes);
    wd::Multistatus ms;
    if (auto e = multistatusOf(r, "listing the tasks", ms))
        return e;
    // Entries the listing still holds keep the version last synced; the others are gone.
    std::set<std::string> listed;
    for (const wd::Response& resp : ms.responses) {
        const wd::Property* etag = resp.prop(wd::kDav, "getetag");
        const wd::Property* data = resp.prop(wd::kCalDav, "calendar-data");
        if (etag && data) {
            keepResource(resp.href, etag->text, &data->text);
            listed.insert(pathKey(resolveAddress(m_calendar, resp.href)));
        }
    }
    std::erase_if(index.entries, [&](const auto& e) { return !listed.count(e.first); });
    index.syncToken = token;
    index.listed = true;
    index.listedAt = std::chrono::steady_clock::now();
    return std::nullopt;
}

std::optional<CloudError> CalDavDatabase::fetchChanged(const std::vector<std::string>& hrefs)
{
    ListingBound bound(originOf(m_calendar), m_settings.listing);
    for (size_t at = 0; at < hrefs.size(); at += kMultigetBatch) {
        std::vector<std::string> batch(hrefs.begin() + static_cast<std::ptrdiff_t>(at),
                                       hrefs.begin() +
                                           static_cast<std::ptrdiff_t>(std::min(at + kMultigetBatch, hrefs.size())));
        HttpResponse r = send("REPORT", m_calendar, wd::multigetBody(batch), {"Depth: 1"}, kMultigetAnswerBytes);
        wd::Multistatus ms;
        if (auto e = multistatusOf(r, "reading the changed tasks", ms))
            return e;
        if (at + kMultigetBatch < hrefs.size())
            if (auto endless = bound.nextPage(nullptr))
                return endless;
        for (const wd::Response& resp : ms.responses) {
            const wd::Property* etag = resp.prop(wd::kDav, "getetag");
            const wd::Property* data = resp.prop(wd::kCalDav, "calendar-data");
            if (resp.status == 404)
                m_index->entries.erase(pathKey(resolveAddress(m_calendar, resp.href)));
            else if (etag)
                keepResource(resp.href, etag->text, data ? &data->text : nullptr);
        }
    }
    return std::nullopt;
}

std::optional<CloudError> CalDavDatabase::refreshIndex(bool always)
{
    Index& index = *m_index;
    if (!always && index.listed && std::chrono::steady_clock::now() - index.listedAt < kListingReuse)
        return std::nullopt;
    if (!index.listed || !m_syncSupported || index.syncToken.empty())
        return fullListing();

    // A server may cut the changes short (RFC 6578): it says so with a 507 for the calendar itself,
    // and the rest follows from the new token it hands out.
    std::string token = index.syncToken;
    ListingBound bound(originOf(m_calendar), m_settings.listing, &token);
    std::vector<std::string> changed;
    for (;;) {
        HttpResponse r = send("REPORT", m_calendar, wd::syncCollectionBody(token), {}, kChangesAnswerBytes);
        if ((r.status == 403 || r.status == 409) && wd::namesPrecondition(r.body, wd::kDav, "valid-sync-token")) {
            // The token has expired (or the server has forgotten it): start over with a full listing.
            TAMSEL_TRACE("CalDAV sync token refused (" << r.status << "), listing everything");
            return fullListing();
        }
        wd::Multistatus ms;
        if (auto e = multistatusOf(r, "asking the task list what changed", ms))
            return e;
        bool truncated = false;
        for (const wd::Response& resp : ms.responses) {
            const std::string key = pathKey(resolveAddress(m_calendar, resp.href));
            if (key == pathKey(m_calendar)) {
                truncated = truncated || resp.status == 507;
                continue;
            }
            if (resp.status == 404) {
                index.entries.erase(key);
                continue;
            }
            const wd::Property* etag = resp.prop(wd::kDav, "getetag");
            auto it = index.entries.find(key);
            if (!etag || it == index.entries.end() || it->second.etag != etag->text)
                changed.push_back(resp.href);
        }
        if (!ms.syncToken.empty())
            token = ms.syncToken;
        if (!truncated)
            break;
        if (auto endless = bound.nextPage(&token))
            return endless;
    }
    if (auto e = fetchChanged(changed))
        return e;
    index.syncToken = token;
    index.listedAt = std::chrono::steady_clock::now();
    return std::nullopt;
}

void CalDavDatabase::accountStatus(AccountHandler handler)
{
    // The job holds a reference to the database, so it lives until the handler has been called,
    // even if the caller lets go of it. The other requests do the same.
    m_worker.post([self = shared_from_this(), handler = std::move(handler)] {
        AccountAnswer answer;
        std::optional<CloudError> e = self->ensureCalendar();
        // Missing settings and a refused password mean there is no usable account, which is an
        // answer; other failures, such as an unreachable server, leave the question open and go
        // out as an error.
        if (!e)
            answer.status = AccountStatus::Available;
        else if (e->code == kAuthenticationFailed || e->code == kNotConfigured)
            answer.status = AccountStatus::NoAccount;
        else
            answer.error = e;
        if (e)
            platform::logLine("CalDAV: " + e->message);
        handler(std::move(answer));
    });
}

// Serves both kinds of read. Without `keys` it is a pull: it returns the records of the type and
// marks their versions as synced. With `keys` it is a lookup, which leaves those marks alone.
// `fresh` forces a question to the server even right after a listing.
QueryAnswer CalDavDatabase::readRecords(const std::string& recordType, const std::set<std::string>* keys, bool fresh)
{
    QueryAnswer answer;
    if ((answer.error = ensureCalendar()))
        return answer;
    // Held through the refresh and the copying, so a database sharing the Index cannot see it half
    // updated.
    std::lock_guard lock(m_index->mutex);
    if ((answer.error = refreshIndex(fresh)))
        return answer;
    for (auto& [path, entry] : m_index->entries) {
        if (!entry.record || entry.record->recordType != recordType)
            continue;
        if (!keys) {
            // What a pull hands over is the version later updates build on.
            entry.syncedEtag = entry.etag;
            // Its change tag needs no adjusting: it was set to the entry's ETag when the record
            // was stored.
            answer.records.push_back(*entry.record);
        } else if (auto* k = std::get_if<std::string>(entry.record->field("key")); k && keys->count(*k)) {
            // A record whose key is absent or not text does not get here, as get_if gives null for
            // it.
            answer.records.push_back(entry.forLookup());
        }
    }
    return answer;
}

void CalDavDatabase::queryByKey(const std::string& recordType, const std::string& key, QueryHandler handler)
{
    m_worker.post([self = shared_from_this(), recordType, key, handler = std::move(handler)] {
        // A single lookup may be answered from a listing less than five seconds old, unlike the
        // lookup of many keys below.
        const std::set<std::string> keys{key};
        handler(self->readRecords(recordType, &keys, false));
    });
}

void CalDavDatabase::queryByKeys(const std::string& recordType, std::vector<std::string> keys, QueryHandler handler)
{
    m_worker.post([self = shared_from_this(), recordType, keys = std::move(keys), handler = std::move(handler)] {
        // One look at what changed on the server answers for every key.
        const std::set<std::string> wanted(keys.begin(), keys.end());
        // Repeated keys have merged in the set, and a key the calendar does not hold simply yields
        // no record.
        handler(self->readRecords(recordType, &wanted, true));
    });
}

void CalDavDatabase::queryAll(const std::string& recordType, QueryHandler handler)
{
    m_worker.post([self = shared_from_this(), recordType, handler = std::move(handler)] {
        handler(self->readRecords(recordType, nullptr, true));
    });
}

SaveAnswer CalDavDatabase::saveOne(CloudRecord record)
{
    SaveAnswer answer;
    if ((answer.error = ensureCalendar()))
        return answer;
    std::string why;
    std::optional<task> t = readTaskRecord(record, false, &why);
    if (!t) {
        answer.error = CloudError{"BAD_REQUEST", "the record cannot be written as a task: " + why};
        return answer;
    }
    // The change tag tells the two cases apart: a record that carries one came from the server and
    // is updated, one without is new.
    const bool create = record.changeTag.empty();
    // A new task's resource is named after its key; an existing one keeps the address it has.
    const std::string href =
        create ? m_calendar + encodePathSegment(t->key) + ".ics" : resolveAddress(m_calendar, record.recordName);
    // The server makes the check and the write in one step. "If-None-Match: *" refuses to replace
    // a resource that exists, and If-Match refuses when the version is no longer the one this
    // record was built on.
    std::vector<std::string> headers = {"Content-Type: text/calendar; charset=utf-8",
                                        create ? "If-None-Match: *" : "If-Match: " + record.changeTag};
    HttpResponse r = send("PUT", href, resourceText(*t), std::move(headers));
    const std::string what = create ? "adding task " + t->key : "updating task " + t->key;
    if (r.status == 412 && create)
        answer.error = CloudError{"CONFLICT", what + ": the server already holds a task under this key; "
                                                     "it was not overwritten. Pull, then push again."};
    else
        answer.error = problem(r, what);
    if (answer.error)
        return answer;

    std::string etag = r.header("etag");
    if (etag.empty()) {
        // Some servers do not say the new version's ETag: ask for it.
        HttpResponse p = send("PROPFIND", href, wd::propfindBody({kGetEtag}), {"Depth: 0"});
        if (auto ms = wd::parseMultistatus(p.body); ms && !ms->responses.empty())
            if (const wd::Property* e = ms->responses.front().prop(wd::kDav, "getetag"))
                etag = e->text;
    }
    // The path without the host, in its encoded spelling. Resolving it against m_calendar gives
    // the full address again for the next update.
    if (create)
        record.recordName = pathOf(href);
    record.changeTag = etag;
    // Lookups in readRecords match on this field, so the stored record has to carry the key the
    // task was written under.
    record.fields["key"] = t->key;
    {
        // Locked only after the requests are done, so a slow upload does not hold up readers. The
        // version just written counts as seen and as synced, so a further update can build on it
        // without a pull.
        std::lock_guard lock(m_index->mutex);
        m_index->entries[pathKey(resolveAddress(m_calendar, record.recordName))] =
            Index::Entry{record.recordName, etag, record, etag};
    }
    answer.record = std::move(record);
    return answer;
}

void CalDavDatabase::save(CloudRecord record, SaveHandler handler)
{
    m_worker.post([self = shared_from_this(), record = std::move(record), handler = std::move(handler)]() mutable {
        handler(self->saveOne(std::move(record)));
    });
}

// The handler gets one answer per record, in the order given. A conflict or an unwritable record
// fails alone unless endsRun says otherwise.
void CalDavDatabase::saveBatch(std::vector<CloudRecord> records, SaveBatchHandler handler)
{
    m_worker.post([self = shared_from_this(), records = std::move(records), handler = std::move(handler)]() mutable {
        SaveBatchAnswer answer;
        for (CloudRecord& record : records) {
            if (answer.error) {
                // The record is handed back unchanged, so the caller can send it again later.
                answer.saves.push_back(
                    SaveAnswer{std::move(record), CloudError{kNotSent, "not sent: " + answer.error->message}});
                continue;
            }
            answer.saves.push_back(self->saveOne(std::move(record)));
            // A failure that leaves the server out of reach stops the batch: the rest would only
            // fail again, or wait out more time-outs.
            if (const auto& e = answer.saves.back().error; e && endsRun(*e))
                answer.error = e;
        }
        handler(std::move(answer));
    });
}

void CalDavDatabase::deleteRecord(const std::string& recordName, DeleteHandler handler)
{
    m_worker.post([self = shared_from_this(), recordName, handler = std::move(handler)] {
        DeleteAnswer answer;
        if ((answer.error = self->ensureCalendar())) {
            handler(std::move(answer));
            return;
        }
        const std::string url = resolveAddress(self->m_calendar, recordName);
        const std::string key = pathKey(url);
        std::vector<std::string> headers;
        {
            // Only the version last read is deleted: a task someone changed since stays.
            std::lock_guard lock(self->m_index->mutex);
            // The lock covers the lookup alone and is released before the request goes out. If
            // version "1" was pulled and a sync has since seen "2", the condition names "1" and
            // the server refuses the delete.
            auto it = self->m_index->entries.find(key);
            if (it != self->m_index->entries.end() && !it->second.etag.empty())
                headers.push_back("If-Match: " +
                                  (it->second.syncedEtag.empty() ? it->second.etag : it->second.syncedEtag));
        }
        HttpResponse r = self->send("DELETE", url, "", std::move(headers));
        if (r.status == 412)
            answer.error = CloudError{"CONFLICT", "deleting " + recordName +
                                                      ": changed on the server by someone else since it was read; "
                                                      "it was not deleted"};
        else
            answer.error = self->problem(r, "deleting " + recordName);
        // A resource the server no longer has is dropped from the Index as well, though the caller
        // is still told it was not found.
        if (!answer.error || answer.error->code == "NOT_FOUND") {
            std::lock_guard lock(self->m_index->mutex);
            self->m_index->entries.erase(key);
        }
        handler(std::move(answer));
    });
}

// Works without ensureCalendar, so it can offer a choice before a calendar is set and does not
// make one on the server.
void CalDavDatabase::findCalendars(std::function<void(std::vector<CalendarInfo>, std::optional<CloudError>)> handler)
{
    m_worker.post([self = shared_from_this(), handler = std::move(handler)] {
        std::vector<CalendarInfo> calendars;
        std::optional<CloudError> e;
        if (!self->m_configError.empty())
            e = CloudError{kNotConfigured, self->m_configError};
        std::string home;
        self->loadPassword();
        if (!e)
            e = self->discoverHome(home);
        if (!e)
            e = self->listCalendars(home, calendars);
        // After an error the list is empty, as listCalendars adds to it only once its answer has
        // been read.
        handler(std::move(calendars), std::move(e));
    });
}

} // namespace tamsel::cloud
