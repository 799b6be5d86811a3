// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace tamsel::contacts {

/// The two kinds of contact. Both carry the same two attributes.
enum class Entity
{
    Clients,
    TeamMembers
};

/// "Clients" or "TeamMembers": the entity's name in the model and its table in the database.
std::string_view entityName(Entity entity);

/// The name of the object model the store holds.
inline constexpr std::string_view kModelName = "Model";
/// What the store is called where a library it needs is missing.
inline constexpr std::string_view kContactStoreFeature = "The contact store";

/// The schema version this program writes into `PRAGMA user_version`.
inline constexpr int kSchemaVersion = 1;

/// One client or team member. `id` is the store's identity of the record (0 until it is first saved);
/// two records may carry the same name. Absent attributes are NULL in the store, never empty text.
struct Contact
{
    std::int64_t id = 0;
    std::optional<std::string> name;
    std::optional<std::string> phoneNo;

    bool operator==(const Contact&) const = default;
};

/// A screen's own handle on the contact database file ("Model"). Creating it touches nothing;
/// `loadPersistentStores` opens the file, creating it with its schema on first use, and writes the
/// log line that says how that went. A file that cannot be opened (not a database, damaged, no
/// permission, written by a newer version) is left exactly as it is: the container then stays
/// unloaded and its contexts work with nothing loaded and cannot save.
class PersistentContainer
{
public:
    /// How long opening and each write wait for another program (a second window, tamsel-cli from
    /// a script) that holds the database locked, before giving up.
    static constexpr std::chrono::milliseconds kDefaultBusyTimeout{5000};

    explicit PersistentContainer(std::filesystem::path file = defaultFile(),
                                 std::chrono::milliseconds busyTimeout = kDefaultBusyTimeout);
    ~PersistentContainer();
    PersistentContainer(const PersistentContainer&) = delete;
    PersistentContainer& operator=(const PersistentContainer&) = delete;

    /// $XDG_DATA_HOME/tamsel/contacts.sqlite
    static std::filesystem::path defaultFile();

    std::string_view name() const { return kModelName; }
    const std::filesystem::path& file() const { return m_file; }

    /// Opens the store once; later calls do nothing. Logs "---Persistent Store---: <url> SQLite" on
    /// success, or "Unable to Add Persistent Store" and the error on failure.
    void loadPersistentStores();
    bool loadAttempted() const { return m_attempted; }
    bool isLoaded() const { return m_db != nullptr; }
    /// Tries to open the store again when it is not loaded (the user moved the file away, or
    /// another program let go of it); true when it is loaded now. Contexts see its records after
    /// their next `refetch`.
    bool retryLoad();
    /// The last attempt failed only because another program held the file locked for longer than
    /// the busy time-out: trying again later may well succeed.
    bool loadBusy() const { return m_busy; }
    /// Why the store could not be opened, in words for the user ("" when loaded or not yet tried).
    std::string loadError() const { return m_loadError; }

    /// The open connection; null while not loaded. Used by the contexts on the same thread.
    sqlite3* connection() const { return m_db; }

private:
    std::filesystem::path m_file;
    std::chrono::milliseconds m_busyTimeout;
    sqlite3* m_db = nullptr;
    bool m_attempted = false;
    bool m_busy = false;
    std::string m_loadError;
};

/// A unit of work over one entity, one per screen (or per list of a screen). It loads all records
/// of its entity when it is created and keeps every insert, edit and removal to itself until
/// `save`, which writes them all in one transaction: all of them or, on failure, none, with the
/// pending changes kept so the user can try again. All calls happen on one thread.
class ManagedObjectContext
{
public:
    /// Loads the container's store first if nobody has yet.
    ManagedObjectContext(std::shared_ptr<PersistentContainer> container, Entity entity);

    Entity entity() const { return m_entity; }
    const std::shared_ptr<PersistentContainer>& container() const { return m_container; }

    /// All records of the entity as this context sees them, in the order of the store (oldest
    /// first) followed by the records inserted here.
    const std::vector<Contact>& objects() const { return m_objects; }

    /// Appends a new record (both attributes absent unless given) and returns its row.
    std::size_t insert(Contact values = {});
    /// In-place edits of one record; a row out of range is ignored. Setting the same value again
    /// records no change.
    void setName(std::size_t row, std::optional<std::string> name);
    void setPhoneNo(std::size_t row, std::optional<std::string> phoneNo);
    /// Removes the given rows (the selection); rows out of range and repeats are ignored.
    void remove(std::vector<std::size_t> rows);

    bool hasChanges() const;

    /// Writes every pending insert, edit and removal in one transaction. True when everything was
    /// written (or there was nothing to write); false with `lastError()` set when nothing was.
    bool save();
    const std::string& lastError() const { return m_lastError; }

    /// Reads the records again as the store has them now (opening it first when it could not be
    /// opened before). Refused (false) while there are unsaved changes, which it would otherwise
    /// drop; false too when the records cannot be read, which then stay as they were.
    bool refetch();

    /// The names of the records that have one, in list order (what the task forms offer).
    std::vector<std::string> names() const;

private:
    enum class State
    {
        Clean,
        Inserted,
        Edited
    };
    bool fetch();
    void markEdited(std::size_t row);

    std::shared_ptr<PersistentContainer> m_container;
    Entity m_entity;
    std::vector<Contact> m_objects;
    std::vector<State> m_states; // parallel to m_objects
    std::vector<std::int64_t> m_removedIds;
    std::string m_lastError;
};

} // namespace tamsel::contacts
