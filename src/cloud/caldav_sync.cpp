// SPDX-License-Identifier: GPL-3.0-or-later
// Push, pull and two-way sync of a task list with a CalDAV calendar that other clients share. Each run
// compares three versions of every task: the base (the task as last synced, from the remembered
// state), the list here and the server's copy. Only what changed on one side is carried to the
// other; what changed on both to different values is a conflict that is reported and left alone on
// both sides. Writes go into the resource's stored text, so that what other clients put there
// (recurrence, alarms, categories, time zones, their own properties) stays as they wrote it.
#include "cloud/caldav_sync.h"

#include "cloud/caldav_database.h"
#include "cloud/listing_bound.h"
#include "cloud/webdav.h"
#include "interchange/import_result.h"
#include "model/task_manager.h"
#include "platform/log.h"
#include "platform/services.h"

#include <curl/curl.h>

#include <map>
#include <set>
#include <unordered_map>

namespace tamsel::cloud {

namespace wd = webdav;

namespace {

constexpr size_t kMultigetBatch = 100;

std::string decodedPath(const std::string& absoluteUrl)
{
    CURLU* u = curl_url();
    std::string out = absoluteUrl;
    if (u && curl_url_set(u, CURLUPART_URL, absoluteUrl.c_str(), 0) == CURLUE_OK) {
        char* path = nullptr;
        if (curl_url_get(u, CURLUPART_PATH, &path, CURLU_URLDECODE) == CURLUE_OK)
            out = path;
        curl_free(path);
    }
    curl_url_cleanup(u);
    return out;
}

// The task as the task list file holds it: the day of each date (its hours are fields of their own).
// Tasks are compared in this form, so that one read back from the file equals its base.
task asInFile(task t)
{
    const auto& cal = platform::calendar();
    t.date = cal.startOfDay(t.date);
    t.due = cal.startOfDay(t.due);
    return t;
}

} // namespace

// The run itself, on the database's worker thread, with its requests and its private state.
class CalDavSyncRun
{
public:
    CalDavSyncRun(CalDavDatabase& db, std::filesystem::path stateFile) : m_db(db), m_stateFile(std::move(stateFile)) {}

    /// Runs `work` on the database's worker thread, after the requests already queued there.
    static void post(CalDavDatabase& db, std::function<void()> work) { db.m_worker.post(std::move(work)); }

    CalDavRunResult run(CalDavRunKind kind, std::vector<task> local);
    CalDavDeleteAnswer remove(const std::string& key);

private:
    struct Remote
    {
        std::string href;
        std::string etag;
        std::string data;
        std::optional<task> exact; ///< as the text gives it, for the list
        std::optional<task> t;     ///< as the task list file would hold it: what is compared and merged
        std::string why;           ///< why it could not be read
    };
    struct PutOutcome
    {
        std::optional<CloudError> error;
        std::string etag;
    };

    std::optional<CloudError> open(CalendarSyncState& state, std::string& problem);
    std::optional<CloudError> receive(CalendarSyncState& state, std::map<std::string, Remote>& changed,
                                      std::set<std::string>& removed, std::string& newToken);
    std::optional<CloudError> fullListing(std::map<std::string, Remote>& listed, std::string& token);
    std::optional<CloudError> fetch(const std::vector<std::string>& hrefs, std::map<std::string, Remote>& changed,
                                    std::set<std::string>& removed);
    void readRemote(Remote& r, const task& blank);
    PutOutcome put(const std::string& url, const std::string& body, const std::string& ifMatch);
    std::optional<CloudError> del(const std::string& url, const std::string& etag);
    std::string path(const std::string& href) const { return decodedPath(resolveAddress(m_db.m_calendar, href)); }
    std::string writeText(const std::string& stored, const task& storedTask, const task& wanted) const;
    std::string tokenAfterOwnWrites(const CalendarSyncState& state, const std::string& token);

    CalDavDatabase& m_db;
    std::filesystem::path m_stateFile;
    task m_blank = TaskManager().blankTask();
};

std::optional<CloudError> CalDavSyncRun::open(CalendarSyncState& state, std::string& problem)
{
    const CalDavSettings& settings = m_db.m_settings;
    const std::string account = calDavAccount(settings);
    state = CalDavSyncState(m_stateFile).load(account, settings.calendar, &problem);
    if (m_db.m_calendar.empty() && settings.calendar.empty() && !state.calendarUrl.empty()) {
        // The task list found on an earlier run is tried first: finding it again costs four requests.
        m_db.m_settings.calendar = state.calendarUrl;
        std::optional<CloudError> e = m_db.ensureCalendar();
        m_db.m_settings.calendar.clear();
        if (!e || e->code != "NOT_FOUND")
            return e;
        m_db.m_calendar.clear();
    }
    std::optional<CloudError> e = m_db.ensureCalendar();
    if (!e && !state.calendarUrl.empty() && state.calendarUrl != m_db.m_calendar) {
        // Another task list: nothing remembered of the old one applies.
        state = CalendarSyncState{};
        problem = "the task list is no longer the one last synced";
    }
    state.calendarUrl = m_db.m_calendar;
    return e;
}

void CalDavSyncRun::readRemote(Remote& r, const task& blank)
{
    try {
        r.exact = interchange::readStoredCalendar(r.data, blank).t;
        if (r.exact->key.empty()) {
            r.exact.reset();
            r.why = "the task has no UID";
            return;
        }
        r.t = asInFile(*r.exact);
    } catch (const interchange::ImportError& e) {
        r.why = e.what();
    }
}

std::optional<CloudError> CalDavSyncRun::fullListing(std::map<std::string, Remote>& listed, std::string& token)
{
    if (m_db.m_syncSupported) {
        // The token first: a change made while the listing runs is then seen again by the next sync.
        HttpResponse r =
            m_db.send("PROPFIND", m_db.m_calendar, wd::propfindBody({{wd::kDav, "sync-token"}}), {"Depth: 0"});
        if (auto e = m_db.problem(r, "reading the task list's sync token"))
            return e;
        if (auto ms = wd::parseMultistatus(r.body); ms && !ms->responses.empty())
            if (const wd::Property* p = ms->responses.front().prop(wd::kDav, "sync-token"))
                token = p->text;
    }
    HttpResponse r = m_db.send("REPORT", m_db.m_calendar, wd::calendarQueryBody(), {"Depth: 1"}, kListingAnswerBytes);
    wd::Multistatus ms;
    if (auto e = m_db.multistatusOf(r, "listing the tasks", ms))
        return e;
    for (const wd::Response& resp : ms.responses) {
        const wd::Property* etag = resp.prop(wd::kDav, "getetag");
        const wd::Property* data = resp.prop(wd::kCalDav, "calendar-data");
        if (etag && data)
            listed[path(resp.href)] = Remote{resp.href, etag->text, data->text, std::nullopt, std::nullopt, {}};
    }
    return std::nullopt;
}

std::optional<CloudError> CalDavSyncRun::fetch(const std::vector<std::string>& hrefs,
                                               std::map<std::string, Remote>& changed, std::set<std::string>& removed)
{
    ListingBound bound(originOf(m_db.m_calendar), m_db.m_settings.listing);
    for (size_t at = 0; at < hrefs.size(); at += kMultigetBatch) {
        if (at > 0)
            if (auto endless = bound.nextPage(nullptr))
                return endless;
        const auto from = hrefs.begin() + static_cast<std::ptrdiff_t>(at);
        const std::vector<std::string> batch(
            from, from + static_cast<std::ptrdiff_t>(std::min(kMultigetBatch, hrefs.size() - at)));
        HttpResponse r =
            m_db.send("REPORT", m_db.m_calendar, wd::multigetBody(batch), {"Depth: 1"}, kMultigetAnswerBytes);
        wd::Multistatus ms;
        if (auto e = m_db.multistatusOf(r, "reading the changed tasks", ms))
            return e;
        for (const wd::Response& resp : ms.responses) {
            const wd::Property* etag = resp.prop(wd::kDav, "getetag");
            const wd::Property* data = resp.prop(wd::kCalDav, "calendar-data");
            if (resp.status == 404)
                removed.insert(path(resp.href));
            else if (etag && data)
                changed[path(resp.href)] = Remote{resp.href, etag->text, data->text, std::nullopt, std::nullopt, {}};
        }
    }
    return std::nullopt;
}

// What changed on the server since the state: with a sync token one REPORT says so (and the changed
// resources are fetched), otherwise the whole calendar is listed and compared.
std::optional<CloudError> CalDavSyncRun::receive(CalendarSyncState& state, std::map<std::string, Remote>& changed,
                                                 std::set<std::string>& removed, std::string& newToken)
{
    auto compareListing = [&]() -> std::optional<CloudError> {
        std::map<std::string, Remote> listed;
        if (auto e = fullListing(listed, newToken))
            return e;
        for (auto& [p, r] : listed) {
            auto it = state.resources.find(p);
            if (it == state.resources.end() || it->second.etag != r.etag)
                changed[p] = std::move(r);
        }
        for (const auto& [p, r] : state.resources)
            if (!listed.count(p))
                removed.insert(p);
        return std::nullopt;
    };
    if (!m_db.m_syncSupported || state.syncToken.empty())
        return compareListing();

    // A server may cut the changes short (RFC 6578): it says so with a 507 for the calendar itself,
    // and the rest follows from the new token it hands out.
    std::string token = state.syncToken;
    ListingBound bound(originOf(m_db.m_calendar), m_db.m_settings.listing, &token);
    std::map<std::string, std::string> hrefOf; // the resources to fetch, by path
    const std::string self = decodedPath(m_db.m_calendar);
    for (;;) {
        HttpResponse r = m_db.send("REPORT", m_db.m_calendar, wd::syncCollectionBody(token), {}, kChangesAnswerBytes);
        if ((r.status == 403 || r.status == 409) && wd::namesPrecondition(r.body, wd::kDav, "valid-sync-token")) {
            TAMSEL_TRACE("CalDAV sync token refused (" << r.status << "), listing everything");
            removed.clear();
            return compareListing();
        }
        wd::Multistatus ms;
        if (auto e = m_db.multistatusOf(r, "asking the task list what changed", ms))
            return e;
        bool truncated = false;
        for (const wd::Response& resp : ms.responses) {
            const std::string p = path(resp.href);
            if (p == self) {
                truncated = truncated || resp.status == 507;
                continue;
            }
            if (resp.status == 404) {
                hrefOf.erase(p);
                if (state.resources.count(p))
                    removed.insert(p);
                continue;
            }
            removed.erase(p);
            const wd::Property* etag = resp.prop(wd::kDav, "getetag");
            auto it = state.resources.find(p);
            if (!etag || it == state.resources.end() || it->second.etag != etag->text)
                hrefOf[p] = resp.href;
            else
                hrefOf.erase(p);
        }
        if (!ms.syncToken.empty())
            token = ms.syncToken;
        if (!truncated)
            break;
        if (auto endless = bound.nextPage(&token))
            return endless;
    }
    std::vector<std::string> toFetch;
    for (const auto& [p, href] : hrefOf)
        toFetch.push_back(href);
    if (auto e = fetch(toFetch, changed, removed))
        return e;
    newToken = token;
    return std::nullopt;
}

CalDavSyncRun::PutOutcome CalDavSyncRun::put(const std::string& url, const std::string& body,
                                             const std::string& ifMatch)
{
    PutOutcome out;
    std::vector<std::string> headers = {"Content-Type: text/calendar; charset=utf-8",
                                        ifMatch.empty() ? "If-None-Match: *" : "If-Match: " + ifMatch};
    HttpResponse r = m_db.send("PUT", url, body, std::move(headers));
    if (r.status == 412) {
        out.error = CloudError{"CONFLICT", ifMatch.empty() ? "the server already holds a task under this key"
                                                           : "changed on the server since it was read"};
        return out;
    }
    if ((out.error = m_db.problem(r, "writing " + addressForDisplay(url))))
        return out;
    out.etag = r.header("etag");
    if (out.etag.empty()) {
        // Some servers do not say the new version's ETag: ask for it.
        HttpResponse p = m_db.send("PROPFIND", url, wd::propfindBody({{wd::kDav, "getetag"}}), {"Depth: 0"});
        if (auto ms = wd::parseMultistatus(p.body); ms && !ms->responses.empty())
            if (const wd::Property* e = ms->responses.front().prop(wd::kDav, "getetag"))
                out.etag = e->text;
    }
    return out;
}

std::optional<CloudError> CalDavSyncRun::del(const std::string& url, const std::string& etag)
{
    HttpResponse r = m_db.send("DELETE", url, "", {"If-Match: " + etag});
    if (r.status == 412)
        return CloudError{"CONFLICT", "changed on the server by another client since the last sync"};
    if (r.status == 404)
        return std::nullopt; // already gone: what was asked for
    return m_db.problem(r, "deleting " + addressForDisplay(url));
}

std::string CalDavSyncRun::writeText(const std::string& stored, const task& storedTask, const task& wanted) const
{
    if (stored.empty())
        return calDavResourceText(wanted);
    return interchange::mergeIntoCalendar(stored, storedTask, wanted, platform::now());
}

CalDavRunResult CalDavSyncRun::run(CalDavRunKind kind, std::vector<task> localTasks)
{
    CalDavRunResult out;
    out.account = calDavAccount(m_db.m_settings);
    out.calendarSetting = m_db.m_settings.calendar;
    const long requestsBefore = m_db.requestCount();
    const bool send = kind != CalDavRunKind::Pull;
    const bool receiveAll = kind != CalDavRunKind::Push;

    CalendarSyncState state;
    if ((out.error = open(state, out.stateProblem))) {
        out.state = state;
        out.requests = m_db.requestCount() - requestsBefore;
        return out;
    }
    std::map<std::string, Remote> changed;
    std::set<std::string> removed;
    std::string newToken;
    if ((out.error = receive(state, changed, removed, newToken))) {
        out.state = state;
        out.requests = m_db.requestCount() - requestsBefore;
        return out;
    }
    for (auto& [p, r] : changed) {
        // What the text does not carry (a peer's task without DTSTART, say) is taken from the base,
        // so that it does not read as changed on every run.
        auto known = state.resources.find(p);
        readRemote(r, known == state.resources.end() ? m_blank : known->second.base);
    }

    // Compared as the file holds them; a new task's resource is written from the task as it is.
    std::unordered_map<std::string, task> local, localExact;
    for (task& t : localTasks) {
        const std::string key = t.key;
        local[key] = asInFile(t);
        localExact[key] = std::move(t);
    }
    std::unordered_map<std::string, std::string> pathOfKey;
    for (const auto& [p, r] : state.resources)
        pathOfKey[r.key] = p;

    // A server change left for later (a push does not bring changes in, a conflict waits for the user)
    // keeps the sync token where it was, so that the next run is told of it again.
    bool leftForLater = false;
    bool stopped = false;
    auto stop = [&](const CloudError& e) {
        out.error = e;
        stopped = true;
    };
    auto conflict = [&](const task& t, std::vector<interchange::TaskField> fields, std::string reason) {
        out.conflicts.push_back(CalDavConflict{t.key, t.name, std::move(fields), std::move(reason)});
        leftForLater = true;
    };
    // Writes `wanted` over the resource; true when the server took it.
    auto write = [&](const std::string& p, const std::string& href, const std::string& storedText,
                     const task& storedTask, const std::string& etag, const task& wanted) {
        if (stopped) {
            out.notSent.push_back(wanted.key);
            return false;
        }
        const std::string text = storedText.empty() ? calDavResourceText(localExact.at(wanted.key))
                                                    : writeText(storedText, storedTask, wanted);
        PutOutcome put = this->put(resolveAddress(m_db.m_calendar, href), text, etag);
        if (put.error) {
            if (endsRun(*put.error)) {
                stop(*put.error);
                out.notSent.push_back(wanted.key);
            } else {
                conflict(wanted, {}, put.error->message + "; it was not overwritten");
            }
            return false;
        }
        ++out.sent;
        state.resources[p] = SyncedResource{href, wanted.key, put.etag, text, wanted, std::nullopt};
        return true;
    };
    auto take = [&](const task& t) { out.received.push_back(t); };

    const bool emptyList = local.empty() && !state.resources.empty();
    if (emptyList && send)
        out.notes.push_back("The task list is empty: no task was deleted on the server");

    // Tasks the state knows.
    std::set<std::string> handledKeys;
    for (const std::string& p : [&] {
             std::vector<std::string> v;
             for (const auto& [key, r] : state.resources)
                 v.push_back(key);
             return v;
         }()) {
        SyncedResource entry = state.resources[p];
        handledKeys.insert(entry.key);
        auto li = local.find(entry.key);
        const task* L = li == local.end() ? nullptr : &li->second;
        const bool here = L && !(*L == entry.base);
        auto ci = changed.find(p);
        if (removed.count(p)) {
            if (!L) {
                state.resources.erase(p);
            } else if (!here) {
                if (receiveAll) {
                    out.removed.push_back(entry.key);
                    state.resources.erase(p);
                } else {
                    leftForLater = true;
                }
            } else {
                out.notes.push_back("\"" + L->name + "\" was changed here and deleted on the server: it is kept" +
                                    (send ? " and sent again" : ""));
                state.resources.erase(p);
                if (send)
                    write(p, entry.href, entry.data, entry.base, "", *L);
            }
        } else if (ci != changed.end()) {
            Remote& r = ci->second;
            if (!r.t) {
                out.unreadable.push_back(r.href + ": " + r.why);
                leftForLater = true;
                continue;
            }
            const task& R = *r.t;
            if (!L) {
                if (R == entry.base) {
                    // Only the text changed (another client's own properties): deleted here stands.
                    if (send) {
                        if (auto e = del(resolveAddress(m_db.m_calendar, r.href), r.etag)) {
                            if (endsRun(*e))
                                stop(*e);
                            else
                                conflict(R, {}, e->message + "; it was not deleted");
                        } else {
                            ++out.deletedRemote;
                            state.resources.erase(p);
                        }
                    } else {
                        state.resources[p] = SyncedResource{r.href, R.key, r.etag, r.data, R, std::nullopt};
                    }
                } else if (receiveAll) {
                    out.notes.push_back("\"" + R.name + "\" was deleted here and changed on the server: it is kept");
                    take(*r.exact);
                    state.resources[p] = SyncedResource{r.href, R.key, r.etag, r.data, R, std::nullopt};
                } else {
                    out.notes.push_back("\"" + R.name +
                                        "\" was deleted here and changed on the server: it was not deleted");
                    leftForLater = true;
                }
            } else if (!here) {
                if (receiveAll) {
                    if (!(R == *L))
                        take(*r.exact);
                    state.resources[p] = SyncedResource{r.href, R.key, r.etag, r.data, R, std::nullopt};
                } else {
                    leftForLater = true;
                }
            } else {
                interchange::ThreeWay m = interchange::mergeThreeWay(entry.base, *L, R);
                // A conflict stands until the task is changed here after it was reported: that change
                // is the user's answer, and its values win the fields in conflict (the merged task
                // holds the local value there); the other side's other fields are still merged in.
                const bool answered = entry.conflictLocal && !(*entry.conflictLocal == *L);
                if (!m.conflicts.empty() && !answered) {
                    conflict(*L, m.conflicts, "");
                    state.resources[p].conflictLocal = *L;
                    continue;
                }
                if (m.merged == R) {
                    // Both sides made the same change.
                    state.resources[p] = SyncedResource{r.href, R.key, r.etag, r.data, R, std::nullopt};
                    continue;
                }
                if (send) {
                    if (write(p, r.href, r.data, R, r.etag, m.merged) && !(m.merged == *L))
                        take(m.merged);
                } else {
                    // The other client's fields come in; this side's wait for the next push.
                    take(m.merged);
                    state.resources[p] = SyncedResource{r.href, R.key, r.etag, r.data, R, std::nullopt};
                }
            }
        } else if (!L && emptyList) {
            // A list with no task at all (a new machine, or a file that could not be read and was
            // put aside) is no order to delete every task: it takes them back, as a first pull would.
            if (receiveAll)
                take(entry.base);
        } else if (!L) {
            if (send) {
                if (stopped)
                    continue;
                if (auto e = del(resolveAddress(m_db.m_calendar, entry.href), entry.etag)) {
                    if (endsRun(*e))
                        stop(*e);
                    else
                        conflict(entry.base, {}, e->message + "; it was not deleted");
                } else {
                    ++out.deletedRemote;
                    state.resources.erase(p);
                }
            }
        } else if (here && send) {
            write(p, entry.href, entry.data, entry.base, entry.etag, *L);
        }
    }

    // Resources the state does not know: new on the server, or known before the state was lost.
    for (auto& [p, r] : changed) {
        if (state.resources.count(p) && handledKeys.count(state.resources[p].key))
            continue;
        if (!r.t) {
            out.unreadable.push_back(r.href + ": " + r.why);
            leftForLater = true;
            continue;
        }
        const task& R = *r.t;
        if (handledKeys.count(R.key))
            continue; // a second resource of a task already synced through another
        handledKeys.insert(R.key);
        auto li = local.find(R.key);
        if (li == local.end()) {
            if (receiveAll) {
                take(*r.exact);
                state.resources[p] = SyncedResource{r.href, R.key, r.etag, r.data, R, std::nullopt};
            } else {
                leftForLater = true;
            }
            continue;
        }
        // The same task on both sides with no base to tell who changed what: what differs is named,
        // nothing is overwritten, and the server's version becomes the base from now on.
        state.resources[p] = SyncedResource{r.href, R.key, r.etag, r.data, R, std::nullopt};
        if (std::vector<interchange::TaskField> differ = interchange::changedFields(li->second, R); !differ.empty())
            out.conflicts.push_back(CalDavConflict{R.key, li->second.name, std::move(differ),
                                                   "no earlier sync tells which side changed it"});
    }

    // Tasks new here.
    if (send) {
        for (const auto& [key, t] : local) {
            if (handledKeys.count(key))
                continue;
            const std::string href = m_db.m_calendar + encodePathSegment(key) + ".ics";
            write(path(href), href, "", t, "", t);
        }
    }

    if (!leftForLater && !stopped) {
        if ((out.sent || out.deletedRemote) && m_db.m_syncSupported && !newToken.empty())
            newToken = tokenAfterOwnWrites(state, newToken);
        state.syncToken = newToken;
    }
    out.state = std::move(state);
    out.requests = m_db.requestCount() - requestsBefore;
    return out;
}

// A server may leave out of a sync-collection answer what was made and deleted after the token it is
// asked from (Xandikos does): a token from before this run's own writes would hide another client's
// deletion of a task this run made. So once the run has written, the server is asked what changed
// since; when that is only what this run wrote, its newer token is kept.
std::string CalDavSyncRun::tokenAfterOwnWrites(const CalendarSyncState& state, const std::string& token)
{
    HttpResponse r = m_db.send("REPORT", m_db.m_calendar, wd::syncCollectionBody(token), {}, kChangesAnswerBytes);
    wd::Multistatus ms;
    if (m_db.multistatusOf(r, "asking the task list what changed", ms) || ms.syncToken.empty())
        return token;
    const std::string self = decodedPath(m_db.m_calendar);
    for (const wd::Response& resp : ms.responses) {
        const std::string p = path(resp.href);
        if (p == self) {
            if (resp.status == 507)
                return token; // cut short: the rest is not known to be this run's own
            continue;
        }
        auto it = state.resources.find(p);
        const wd::Property* etag = resp.prop(wd::kDav, "getetag");
        const bool ours = resp.status == 404 ? it == state.resources.end()
                                             : it != state.resources.end() && etag && etag->text == it->second.etag;
        if (!ours)
            return token; // another client wrote meanwhile: the next run is told of it from the older token
    }
    return ms.syncToken;
}

CalDavDeleteAnswer CalDavSyncRun::remove(const std::string& key)
{
    CalDavDeleteAnswer out;
    out.account = calDavAccount(m_db.m_settings);
    out.calendarSetting = m_db.m_settings.calendar;
    std::string problem;
    if ((out.error = open(out.state, problem)))
        return out;
    for (auto it = out.state.resources.begin(); it != out.state.resources.end(); ++it) {
        if (it->second.key != key)
            continue;
        out.hadResource = true;
        if (auto e = del(resolveAddress(m_db.m_calendar, it->second.href), it->second.etag)) {
            out.error = *e;
            if (e->code == "CONFLICT")
                out.error->message = "the task was changed on the server by another client since the last sync, "
                                     "so it was not deleted; sync, look at the change, then delete it again";
            return out;
        }
        out.state.resources.erase(it);
        break;
    }
    return out;
}

void runCalDav(std::shared_ptr<CalDavDatabase> database, CalDavRunKind kind, std::vector<task> local,
               std::filesystem::path stateFile, std::function<void(CalDavRunResult)> handler)
{
    CalDavDatabase& db = *database;
    CalDavSyncRun::post(db, [database = std::move(database), kind, local = std::move(local),
                             stateFile = std::move(stateFile), handler = std::move(handler)]() mutable {
        CalDavSyncRun run(*database, std::move(stateFile));
        handler(run.run(kind, std::move(local)));
    });
}

void deleteOnCalDav(std::shared_ptr<CalDavDatabase> database, std::string key, std::filesystem::path stateFile,
                    std::function<void(CalDavDeleteAnswer)> handler)
{
    CalDavDatabase& db = *database;
    CalDavSyncRun::post(db, [database = std::move(database), key = std::move(key), stateFile = std::move(stateFile),
                             handler = std::move(handler)]() mutable {
        CalDavSyncRun run(*database, std::move(stateFile));
        handler(run.remove(key));
    });
}

bool keepCalDavState(const std::filesystem::path& stateFile, const std::string& account,
                     const std::string& calendarSetting, const CalendarSyncState& state, std::string* why)
{
    return CalDavSyncState(stateFile).save(account, calendarSetting, state, why);
}

} // namespace tamsel::cloud
