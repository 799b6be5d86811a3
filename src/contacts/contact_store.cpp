// SPDX-License-Identifier: GPL-3.0-or-later
#include "contacts/contact_store.h"

#include "platform/file_io.h"
#include "platform/log.h"
#include "platform/shared_library.h"
#include "platform/paths.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>

namespace fs = std::filesystem;

namespace tamsel::contacts {

namespace {

/// A prepared statement that finalizes itself. Every value reaches SQL through a bound parameter.
class Statement
{
public:
    Statement(sqlite3* db, const std::string& sql)
    {
        m_rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &m_stmt, nullptr);
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return m_rc == SQLITE_OK || m_rc == SQLITE_ROW || m_rc == SQLITE_DONE; }

    void bind(int index, const std::optional<std::string>& text)
    {
        if (!ok())
            return;
        m_rc = text ? sqlite3_bind_text(m_stmt, index, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT)
                    : sqlite3_bind_null(m_stmt, index);
    }
    void bind(int index, std::int64_t value)
    {
        if (ok())
            m_rc = sqlite3_bind_int64(m_stmt, index, value);
    }

    /// Steps once; true while a row is available.
    bool step()
    {
        if (!ok())
            return false;
        m_rc = sqlite3_step(m_stmt);
        return m_rc == SQLITE_ROW;
    }
    /// Runs a statement that returns no rows; true when it completed.
    bool run()
    {
        step();
        return m_rc == SQLITE_DONE;
    }

    std::int64_t integer(int column) const { return sqlite3_column_int64(m_stmt, column); }
    std::optional<std::string> text(int column) const
    {
        if (sqlite3_column_type(m_stmt, column) == SQLITE_NULL)
            return std::nullopt;
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return std::string(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column)));
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
    int m_rc = SQLITE_OK;
};

bool exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string errorText(sqlite3* db)
{
    return db ? sqlite3_errmsg(db) : "out of memory";
}

// Runs `work` in one write transaction: committed when it succeeds, else rolled back with the
// database's error text in `error`. The write lock is taken at the start, so another program's
// write cannot come between what `work` reads and what it writes.
bool writeTransaction(sqlite3* db, std::string& error, const std::function<bool()>& work)
{
    if (!exec(db, "BEGIN IMMEDIATE")) {
        error = errorText(db);
        return false;
    }
    const bool ok = work() && exec(db, "COMMIT");
    if (!ok) {
        error = errorText(db);
        exec(db, "ROLLBACK");
    }
    return ok;
}

// The store's location as a file URL, the way the success line names it.
std::string fileUrl(const fs::path& file)
{
    std::string url = "file://";
    for (unsigned char c : fs::absolute(file).string()) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
                     c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            url += static_cast<char>(c);
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            url += buf;
        }
    }
    return url;
}

std::optional<int> userVersion(sqlite3* db)
{
    Statement s(db, "PRAGMA user_version");
    if (!s.step())
        return std::nullopt;
    return static_cast<int>(s.integer(0));
}

// Reads every page once. A damaged file is refused before anything is written to it.
bool quickCheck(sqlite3* db, std::string& problem)
{
    Statement s(db, "PRAGMA quick_check");
    if (!s.step()) {
        problem = errorText(db);
        return false;
    }
    auto first = s.text(0).value_or("");
    if (first != "ok") {
        problem = "the database is damaged (" + first + ")";
        return false;
    }
    return true;
}

// What is wrong with one of our tables as the file has it ("" when it holds what the contexts read
// and write: an integer key the store assigns, a name and a phone number).
std::string tableProblem(sqlite3* db, const std::string& table)
{
    bool keyed = false;
    bool hasName = false;
    bool hasPhone = false;
    Statement columns(db, "SELECT name, pk FROM pragma_table_info(?1)");
    columns.bind(1, std::optional<std::string>(table));
    while (columns.step()) {
        auto column = columns.text(0).value_or("");
        keyed = keyed || (column == "id" && columns.integer(1) == 1);
        hasName = hasName || column == "name";
        hasPhone = hasPhone || column == "phoneNo";
    }
    if (!columns.ok())
        return errorText(db);
    if (!keyed)
        return "its " + table + " table has no id key";
    if (!hasName || !hasPhone)
        return "its " + table + " table lacks the " + std::string(hasName ? "phoneNo" : "name") + " column";
    return {};
}

// Whether the file is a contact store this program may use and change: a new or empty database, or
// one whose Clients and TeamMembers tables hold the columns it reads. Below the current version a
// file must hold no table but those two, so that a database of another program never gains ours.
// Nothing is written here; on refusal `problem` says why in words for the user.
bool isOurs(sqlite3* db, int version, std::string& problem)
{
    std::vector<std::string> tables;
    Statement list(db, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE "
                       "'\\' ORDER BY name");
    while (list.step())
        tables.push_back(list.text(0).value_or(""));
    if (!list.ok()) {
        problem = errorText(db);
        return false;
    }
    for (auto entity : {Entity::Clients, Entity::TeamMembers}) {
        const std::string table(entityName(entity));
        const bool present = std::find(tables.begin(), tables.end(), table) != tables.end();
        if (!present && version >= kSchemaVersion) {
            problem = "the file has no " + table + " table";
            return false;
        }
        if (present) {
            if (auto why = tableProblem(db, table); !why.empty()) {
                problem = "the file is not a contact store: " + why;
                return false;
            }
        }
    }
    if (version < kSchemaVersion) {
        for (const auto& table : tables) {
            if (table != entityName(Entity::Clients) && table != entityName(Entity::TeamMembers)) {
                problem = "the file is not a contact store: it holds a table named " + table;
                return false;
            }
        }
    }
    return true;
}

// Brings a database of an older schema version (0: new or empty) up to kSchemaVersion, inside one
// transaction, re-reading the version and checking the file again under the write lock because
// another program may have changed it in the meantime.
bool migrate(sqlite3* db, std::string& problem)
{
    std::string refusal;
    bool ok = writeTransaction(db, problem, [db, &refusal] {
        auto version = userVersion(db);
        if (!version)
            return false;
        if (!isOurs(db, *version, refusal))
            return false;
        if (*version < 1)
            return exec(db, "CREATE TABLE IF NOT EXISTS Clients ("
                            " id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, phoneNo TEXT);"
                            "CREATE TABLE IF NOT EXISTS TeamMembers ("
                            " id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, phoneNo TEXT);"
                            "PRAGMA user_version = 1;");
        return true;
    });
    if (!refusal.empty())
        problem = refusal;
    return ok;
}

} // namespace

std::string_view entityName(Entity entity)
{
    return entity == Entity::Clients ? "Clients" : "TeamMembers";
}

// ---------------------------------------------------------------------------------------------

PersistentContainer::PersistentContainer(fs::path file, std::chrono::milliseconds busyTimeout)
    : m_file(std::move(file)), m_busyTimeout(busyTimeout)
{
}

bool PersistentContainer::retryLoad()
{
    if (!isLoaded()) {
        m_attempted = false;
        loadPersistentStores();
    }
    return isLoaded();
}

PersistentContainer::~PersistentContainer()
{
    sqlite3_close_v2(m_db);
}

fs::path PersistentContainer::defaultFile()
{
    return platform::dataDir() / "contacts.sqlite";
}

void PersistentContainer::loadPersistentStores()
{
    if (m_attempted)
        return;
    m_attempted = true;

    // Without SQLite nothing can be opened; the file and its folder are left as they are.
    if (!platform::libraryAvailable(platform::Library::Sqlite)) {
        m_loadError = platform::missingLibraryMessage(platform::Library::Sqlite, kContactStoreFeature);
        platform::logLine("Unable to Add Persistent Store");
        platform::logLine("The contact store could not be opened: " + m_loadError);
        return;
    }

    // Names and phone numbers of the user's clients: a new database is the user's alone (SQLite
    // gives its journal and WAL the database's mode). Where this fails, the open says why.
    platform::createPrivateFile(m_file);

    sqlite3* db = nullptr;
    std::string problem;
    int rc = sqlite3_open_v2(m_file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    int code = rc;
    auto fail = [&](std::string why) {
        problem = std::move(why);
        if (db && code == SQLITE_OK)
            code = sqlite3_extended_errcode(db);
    };

    if (rc != SQLITE_OK) {
        fail(errorText(db));
    } else {
        sqlite3_busy_timeout(db, static_cast<int>(m_busyTimeout.count()));
        sqlite3_extended_result_codes(db, 1);
        // Nothing is written before the file has shown itself to be a sound database of a version
        // this program understands, so a damaged or foreign file stays byte for byte as it was.
        auto version = userVersion(db);
        if (!version) {
            fail(errorText(db));
        } else if (!quickCheck(db, problem)) {
            fail(problem);
        } else if (*version > kSchemaVersion) {
            fail("the file was written by a newer version of Tamsel (schema " + std::to_string(*version) + ")");
        } else if (std::string why; !isOurs(db, *version, why)) {
            fail(why);
        } else {
            bool readOnly = sqlite3_db_readonly(db, "main") == 1;
            if (*version < kSchemaVersion) {
                if (readOnly)
                    fail("the file cannot be written");
                else if (!migrate(db, why))
                    fail(why);
            }
            // Write-ahead logging lets a second window or the command line read while one writes. It
            // is switched on only once the file has proved to be ours.
            if (problem.empty() && !readOnly)
                exec(db, "PRAGMA journal_mode = WAL");
        }
    }

    m_busy = (code & 0xff) == SQLITE_BUSY;
    if (problem.empty()) {
        m_db = db;
        m_busy = false;
        m_loadError.clear();
        platform::progressLine("---Persistent Store---: " + fileUrl(m_file) + " SQLite");
        return;
    }

    sqlite3_close_v2(db);
    m_loadError = problem;
    platform::logLine("Unable to Add Persistent Store");
    std::string description = code != SQLITE_OK ? "SQLite error " + std::to_string(code) + " (" + sqlite3_errstr(code) +
                                                      ") opening " + m_file.string()
                                                : "Unusable contact store " + m_file.string();
    platform::logLine(description + ", The contact store could not be opened: " + problem);
}

// ---------------------------------------------------------------------------------------------

ManagedObjectContext::ManagedObjectContext(std::shared_ptr<PersistentContainer> container, Entity entity)
    : m_container(std::move(container)), m_entity(entity)
{
    if (!m_container)
        m_container = std::make_shared<PersistentContainer>();
    m_container->loadPersistentStores();
    fetch();
}

bool ManagedObjectContext::fetch()
{
    sqlite3* db = m_container->connection();
    if (!db)
        return false;
    std::vector<Contact> objects;
    Statement s(db, "SELECT id, name, phoneNo FROM " + std::string(entityName(m_entity)) + " ORDER BY id");
    while (s.step())
        objects.push_back(Contact{s.integer(0), s.text(1), s.text(2)});
    if (!s.ok()) {
        m_lastError = errorText(db);
        return false;
    }
    m_objects = std::move(objects);
    m_states.assign(m_objects.size(), State::Clean);
    m_removedIds.clear();
    return true;
}

bool ManagedObjectContext::refetch()
{
    if (hasChanges())
        return false;
    m_container->retryLoad();
    return fetch();
}

std::size_t ManagedObjectContext::insert(Contact values)
{
    values.id = 0;
    m_objects.push_back(std::move(values));
    m_states.push_back(State::Inserted);
    return m_objects.size() - 1;
}

void ManagedObjectContext::markEdited(std::size_t row)
{
    if (m_states[row] == State::Clean)
        m_states[row] = State::Edited;
}

void ManagedObjectContext::setName(std::size_t row, std::optional<std::string> name)
{
    if (row >= m_objects.size() || m_objects[row].name == name)
        return;
    m_objects[row].name = std::move(name);
    markEdited(row);
}

void ManagedObjectContext::setPhoneNo(std::size_t row, std::optional<std::string> phoneNo)
{
    if (row >= m_objects.size() || m_objects[row].phoneNo == phoneNo)
        return;
    m_objects[row].phoneNo = std::move(phoneNo);
    markEdited(row);
}

void ManagedObjectContext::remove(std::vector<std::size_t> rows)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // Back to front, so the rows still to go keep their positions.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        std::size_t row = *it;
        if (row >= m_objects.size())
            continue;
        if (m_states[row] != State::Inserted)
            m_removedIds.push_back(m_objects[row].id);
        m_objects.erase(m_objects.begin() + static_cast<std::ptrdiff_t>(row));
        m_states.erase(m_states.begin() + static_cast<std::ptrdiff_t>(row));
    }
}

bool ManagedObjectContext::hasChanges() const
{
    return !m_removedIds.empty() ||
           std::any_of(m_states.begin(), m_states.end(), [](State s) { return s != State::Clean; });
}

bool ManagedObjectContext::save()
{
    m_lastError.clear();
    if (!hasChanges())
        return true;
    sqlite3* db = m_container->connection();
    if (!db) {
        auto why = m_container->loadError();
        m_lastError = "the contact store is not open" + (why.empty() ? std::string() : " (" + why + ")");
        return false;
    }

    const std::string table(entityName(m_entity));
    std::vector<std::pair<std::size_t, std::int64_t>> newIds;
    const bool saved = writeTransaction(db, m_lastError, [&] {
        bool ok = true;
        for (std::size_t i = 0; ok && i < m_removedIds.size(); ++i) {
            Statement s(db, "DELETE FROM " + table + " WHERE id = ?1");
            s.bind(1, m_removedIds[i]);
            ok = s.run();
        }
        for (std::size_t row = 0; ok && row < m_objects.size(); ++row) {
            const Contact& c = m_objects[row];
            if (m_states[row] == State::Edited) {
                Statement s(db, "UPDATE " + table + " SET name = ?1, phoneNo = ?2 WHERE id = ?3");
                s.bind(1, c.name);
                s.bind(2, c.phoneNo);
                s.bind(3, c.id);
                ok = s.run();
                // A record another program removed meanwhile stays removed; the edit has nothing to land on.
                if (ok && sqlite3_changes(db) == 0)
                    TAMSEL_TRACE("Contact " << c.id << " was removed elsewhere; its edit is dropped");
            } else if (m_states[row] == State::Inserted) {
                Statement s(db, "INSERT INTO " + table + " (name, phoneNo) VALUES (?1, ?2)");
                s.bind(1, c.name);
                s.bind(2, c.phoneNo);
                ok = s.run();
                if (ok)
                    newIds.emplace_back(row, sqlite3_last_insert_rowid(db));
            }
        }
        return ok;
    });
    if (!saved)
        return false;

    for (auto [row, id] : newIds)
        m_objects[row].id = id;
    m_states.assign(m_objects.size(), State::Clean);
    m_removedIds.clear();
    return true;
}

std::vector<std::string> ManagedObjectContext::names() const
{
    std::vector<std::string> out;
    for (const auto& c : m_objects)
        if (c.name && !c.name->empty())
            out.push_back(*c.name);
    return out;
}

} // namespace tamsel::contacts
