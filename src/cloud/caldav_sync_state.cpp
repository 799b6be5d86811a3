// SPDX-License-Identifier: GPL-3.0-or-later
#include "cloud/caldav_sync_state.h"

#include "model/task_json.h"
#include "platform/file_io.h"
#include "platform/log.h"
#include "platform/paths.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace tamsel::cloud {

namespace {

// `resources` holds one row per item of a calendar and `calendars` one row for the calendar
// itself; both are keyed by account and calendar, so several calendars share the file without
// touching each other's rows. No foreign key ties them: `save` writes both in one transaction, and
// `load` reads the `resources` rows only after it has found the `calendars` row. Each column is
// NOT NULL, so an absent value, such as no conflict, is stored as "".
const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS calendars (
    account TEXT NOT NULL,
    calendar TEXT NOT NULL,
    url TEXT NOT NULL,
    sync_token TEXT NOT NULL,
    PRIMARY KEY (account, calendar)
);
CREATE TABLE IF NOT EXISTS resources (
    account TEXT NOT NULL,
    calendar TEXT NOT NULL,
    path TEXT NOT NULL,
    href TEXT NOT NULL,
    key TEXT NOT NULL,
    etag TEXT NOT NULL,
    data TEXT NOT NULL,
    base TEXT NOT NULL,
    conflict TEXT NOT NULL,
    PRIMARY KEY (account, calendar, path)
);
)sql";

// sqlite3_close refuses to close a connection that still has unfinalized statements. Declare a
// DbPtr before the StmtPtrs made from it, so that they are destroyed first.
struct DbClose
{
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using DbPtr = std::unique_ptr<sqlite3, DbClose>;

struct StmtFinalize
{
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

// The connection's own message says more than the code, so `rc` counts only when there is no
// connection, as when SQLite could not allocate one.
std::string errorOf(sqlite3* db, int rc)
{
    return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

// The state names every task of a shared calendar and the server's address: its folder is made
// private, and the file is created private before SQLite opens it (SQLite gives its journal the
// database file's mode).
bool preparePrivateFile(const std::filesystem::path& file, std::string* why)
{
    // A bare file name has an empty parent, and then no folder is created or has its mode changed.
    // The error code is not looked at, because a folder that could not be made shows up when the
    // open below fails.
    const std::filesystem::path dir = file.parent_path();
    std::error_code ec;
    if (!dir.empty()) {
        std::filesystem::create_directories(dir, ec);
        ::chmod(dir.c_str(), 0700);
    }
    // Without O_TRUNC, a state that already exists keeps its content. O_NOFOLLOW makes the open
    // fail when the last part of the path is a symbolic link. The mode given here applies only to
    // a file created now, so the fchmod below sets it for an older one as well.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        if (why)
            *why = file.string() + " cannot be opened";
        return false;
    }
    ::fchmod(fd, 0600);
    ::close(fd);
    return true;
}

DbPtr openDatabase(const std::filesystem::path& file, bool create, std::string* why)
{
    if (create && !preparePrivateFile(file, why))
        return nullptr;
    // A missing file is not an error for a reader: `why` stays untouched, which lets `load` tell
    // "nothing remembered yet" from "cannot be read".
    if (!create && !std::filesystem::exists(file))
        return nullptr;
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &raw, create ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY, nullptr);
    // SQLite usually hands out a connection even when opening fails, and it must still be closed,
    // so ownership is taken before `rc` is checked.
    DbPtr db(raw);
    if (rc != SQLITE_OK) {
        if (why)
            *why = errorOf(raw, rc);
        return nullptr;
    }
    // The window and the command line may sync at the same time: one waits for the other's write.
    sqlite3_busy_timeout(raw, 10'000);
    if (create) {
        char* message = nullptr;
        // Opening does not yet read the file's content, so a file that is no database is first
        // noticed here. On an existing state file the IF NOT EXISTS clauses leave the tables as
        // they are.
        if (sqlite3_exec(raw, kSchema, nullptr, nullptr, &message) != SQLITE_OK) {
            if (why)
                *why = message ? message : "the schema could not be made";
            sqlite3_free(message);
            return nullptr;
        }
    }
    return db;
}

StmtPtr prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        return nullptr;
    }
    return StmtPtr(s);
}

// SQLITE_TRANSIENT makes SQLite copy the text, so the string may die before the statement runs.
// The length is passed explicitly, and an empty string binds as "" rather than NULL, which the NOT
// NULL columns would refuse.
void bindText(sqlite3_stmt* s, int index, const std::string& text)
{
    sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// The text is fetched before its byte count, the order SQLite asks for, since fetching may convert
// the value. NULL becomes "".
std::string columnText(sqlite3_stmt* s, int column)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(s, column))) : std::string();
}

// The base keeps every field exactly (doubles round-trip through the JSON text), so that a task
// unchanged since the last sync compares equal to it.
std::string baseText(const task& t)
{
    return taskToJson(t).dump();
}

// With exceptions turned off, text that is not JSON parses to a discarded value, which is no
// object and so answers false. JSON of the wrong shape throws in taskFromJson and is caught. In
// both cases `out` keeps its old value.
bool baseFrom(const std::string& text, task& out)
{
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object())
        return false;
    try {
        out = taskFromJson(j);
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

} // namespace

CalDavSyncState::CalDavSyncState(std::filesystem::path file) : m_file(std::move(file)) {}

std::filesystem::path CalDavSyncState::defaultFile()
{
    return platform::dataDir() / "caldav-sync.sqlite";
}

CalendarSyncState CalDavSyncState::load(const std::string& account, const std::string& calendar, std::string* why) const
{
    CalendarSyncState state;
    std::string problem;
    DbPtr db = openDatabase(m_file, false, &problem);
    if (!db) {
        if (why)
            *why = problem;
        return state;
    }
    // A file of another program, or a damaged one, gives no state rather than a partial one.
    auto fail = [&](const std::string& reason) {
        if (why)
            *why = reason;
        return CalendarSyncState{};
    };
    StmtPtr cal = prepare(db.get(), "SELECT url, sync_token FROM calendars WHERE account = ?1 AND calendar = ?2");
    if (!cal)
        return fail(errorOf(db.get(), SQLITE_ERROR));
    bindText(cal.get(), 1, account);
    bindText(cal.get(), 2, calendar);
    const int rc = sqlite3_step(cal.get());
    // No row means this calendar was never saved: an empty state, with `why` left alone because
    // nothing went wrong.
    if (rc == SQLITE_DONE)
        return state;
    if (rc != SQLITE_ROW)
        return fail(errorOf(db.get(), rc));
    state.calendarUrl = columnText(cal.get(), 0);
    state.syncToken = columnText(cal.get(), 1);

    StmtPtr res = prepare(db.get(), "SELECT path, href, key, etag, data, base, conflict FROM resources "
                                    "WHERE account = ?1 AND calendar = ?2");
    if (!res)
        return fail(errorOf(db.get(), SQLITE_ERROR));
    bindText(res.get(), 1, account);
    bindText(res.get(), 2, calendar);
    int step;
    while ((step = sqlite3_step(res.get())) == SQLITE_ROW) {
        // Column 0, the path, becomes the map key further down; columns 1 to 4 fill the members in
        // their declared order, and the two tasks are parsed from columns 5 and 6.
        SyncedResource r{columnText(res.get(), 1),
                         columnText(res.get(), 2),
                         columnText(res.get(), 3),
                         columnText(res.get(), 4),
                         {},
                         std::nullopt};
        if (!baseFrom(columnText(res.get(), 5), r.base))
            return fail("the synced fields of " + r.href + " cannot be read");
        // "" marks a resource without a conflict. It cannot be mistaken for a stored task, as even
        // an empty JSON object is written as "{}".
        if (const std::string conflict = columnText(res.get(), 6); !conflict.empty()) {
            r.conflictLocal.emplace();
            if (!baseFrom(conflict, *r.conflictLocal))
                return fail("the conflict of " + r.href + " cannot be read");
        }
        state.resources.emplace(columnText(res.get(), 0), std::move(r));
    }
    // The loop also ends on a read error. Only SQLITE_DONE proves that all rows were seen;
    // otherwise a cut-off list would pass for the whole calendar.
    if (step != SQLITE_DONE)
        return fail(errorOf(db.get(), step));
    return state;
}

bool CalDavSyncState::save(const std::string& account, const std::string& calendar, const CalendarSyncState& state,
                           std::string* why) const
{
    DbPtr db = openDatabase(m_file, true, why);
    if (!db && std::filesystem::exists(m_file)) {
        // A file that is no state database (damaged, or another program's) is kept aside, as every
        // unreadable file of the program is, and a fresh state begins.
        if (auto aside = platform::keepAside(m_file, why)) {
            platform::logLine("The CalDAV sync state could not be read; it was kept as " + aside->string());
            db = openDatabase(m_file, true, why);
        }
    }
    if (!db)
        return false;
    sqlite3* d = db.get();
    // The message is copied before the rollback, which would replace it on the connection. When
    // BEGIN itself failed there is nothing to roll back, and the ignored result of ROLLBACK does
    // no harm.
    auto fail = [&](int rc) {
        if (why)
            *why = errorOf(d, rc);
        sqlite3_exec(d, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    };
    // IMMEDIATE takes the write lock at once, so waiting for another process happens here, before
    // anything has been changed.
    if (int rc = sqlite3_exec(d, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr); rc != SQLITE_OK)
        return fail(rc);
    StmtPtr clear = prepare(d, "DELETE FROM resources WHERE account = ?1 AND calendar = ?2");
    StmtPtr cal = prepare(d, "INSERT OR REPLACE INTO calendars (account, calendar, url, sync_token) "
                             "VALUES (?1, ?2, ?3, ?4)");
    StmtPtr add = prepare(d, "INSERT INTO resources (account, calendar, path, href, key, etag, data, base, conflict) "
                             "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    if (!clear || !cal || !add)
        return fail(SQLITE_ERROR);
    bindText(clear.get(), 1, account);
    bindText(clear.get(), 2, calendar);
    // Clearing first drops resources that are no longer in `state`, and keeps the plain INSERT
    // below from colliding with old rows of the same path.
    if (int rc = sqlite3_step(clear.get()); rc != SQLITE_DONE)
        return fail(rc);
    bindText(cal.get(), 1, account);
    bindText(cal.get(), 2, calendar);
    bindText(cal.get(), 3, state.calendarUrl);
    bindText(cal.get(), 4, state.syncToken);
    if (int rc = sqlite3_step(cal.get()); rc != SQLITE_DONE)
        return fail(rc);
    for (const auto& [path, r] : state.resources) {
        // A statement that has been stepped must be reset before new values can be bound to it; on
        // the first round this does nothing.
        sqlite3_reset(add.get());
        const std::string values[] = {account,
                                      calendar,
                                      path,
                                      r.href,
                                      r.key,
                                      r.etag,
                                      r.data,
                                      baseText(r.base),
                                      r.conflictLocal ? baseText(*r.conflictLocal) : std::string()};
        for (int i = 0; i < 9; ++i)
            bindText(add.get(), i + 1, values[i]);
        if (int rc = sqlite3_step(add.get()); rc != SQLITE_DONE)
            return fail(rc);
    }
    if (int rc = sqlite3_exec(d, "COMMIT", nullptr, nullptr, nullptr); rc != SQLITE_OK)
        return fail(rc);
    return true;
}

} // namespace tamsel::cloud
