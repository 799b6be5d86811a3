// SPDX-License-Identifier: GPL-3.0-or-later
#include "contacts/contact_store.h"

#include "support/log_capture.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace tamsel::contacts;
using tamsel::testing::readBytes;
using tamsel::testing::writeBytes;

namespace {

/// Runs SQL straight against the file, as another program would.
std::string sql(const fs::path& file, const std::string& statement)
{
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    std::string out;
    char* err = nullptr;
    // Joins columns with a bar and rows with a newline. The rows (A, 1) and (B, NULL) give "A|1",
    // a newline and "B|NULL": the first value of a row gets the newline only when the result
    // already has text.
    sqlite3_exec(
        db, statement.c_str(),
        [](void* acc, int n, char** values, char**) {
            auto& s = *static_cast<std::string*>(acc);
            for (int i = 0; i < n; ++i)
                s += std::string(i ? "|" : (s.empty() ? "" : "\n")) + (values[i] ? values[i] : "NULL");
            return 0;
        },
        &out, &err);
    // An error replaces whatever rows were collected. A test that expects an empty result from a
    // statement without rows therefore also checks that the statement succeeded.
    if (err) {
        out = std::string("error: ") + err;
        sqlite3_free(err);
    }
    sqlite3_close(db);
    return out;
}

// Gives each test a reset environment and the default store path. The log capture is a member, so
// it is already listening before SetUp runs. Tests act as separate screens by calling open several
// times: those contexts have nothing in common but the file.
class ContactStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tamsel::testing::resetEnvironment();
        file = PersistentContainer::defaultFile();
    }

    /// A context over a container of its own, as a freshly opened screen has.
    ManagedObjectContext open(Entity entity = Entity::Clients)
    {
        return ManagedObjectContext(std::make_shared<PersistentContainer>(file), entity);
    }

    // ASSERT_TRUE needs a function that returns void, and a failure leaves only this helper; the
    // calling test goes on.
    void saveClients(const std::vector<Contact>& contacts)
    {
        auto ctx = open();
        for (const auto& c : contacts)
            ctx.insert(c);
        ASSERT_TRUE(ctx.save()) << ctx.lastError();
    }

    bool logged(const std::string& prefix) const { return log.countStartingWith(prefix) > 0; }

    fs::path file;
    tamsel::testing::LogCapture log;
};

// Keeps an absent name as an empty optional, where the context's own names() leaves out both
// absent and empty names.
std::vector<std::optional<std::string>> namesOf(const ManagedObjectContext& ctx)
{
    std::vector<std::optional<std::string>> out;
    for (const auto& c : ctx.objects())
        out.push_back(c.name);
    return out;
}

// The container opens its file only when the first context is made over it. Two contexts share one
// container here, so there is one load and one success line.
TEST_F(ContactStoreTest, FirstStartCreatesEmptyStoreWithSchemaAndLogsSuccess)
{
    ASSERT_FALSE(fs::exists(file));
    auto container = std::make_shared<PersistentContainer>(file);
    EXPECT_FALSE(fs::exists(file)) << "creating the container must not open the store";

    ManagedObjectContext clients(container, Entity::Clients);
    ManagedObjectContext team(container, Entity::TeamMembers);

    EXPECT_TRUE(container->isLoaded());
    EXPECT_TRUE(clients.objects().empty());
    EXPECT_TRUE(team.objects().empty());
    EXPECT_EQ(file, tamsel::testing::environment().dataDir / "contacts.sqlite");
    EXPECT_EQ(sql(file, "PRAGMA user_version"), "1");
    EXPECT_EQ(sql(file, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(
        sql(file, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name"),
        "Clients\nTeamMembers");

    // One success line for the one load, naming the file as a URL and the store's kind.
    EXPECT_EQ(log.countStartingWith("---Persistent Store---:"), 1u);
    EXPECT_TRUE(logged("---Persistent Store---: file://" + file.string() + " SQLite"));
    EXPECT_FALSE(logged("Unable to Add Persistent Store"));
}

// The space in the folder name must appear as %20 in the logged URL. The test does not create that
// folder itself, so loading has to cope with a path whose parent may not exist yet.
TEST_F(ContactStoreTest, FileUrlEscapesCharactersOutsidePlainPathText)
{
    file = tamsel::testing::environment().dataDir / "my contacts" / "contacts.sqlite";
    auto ctx = open();
    EXPECT_TRUE(ctx.container()->isLoaded());
    EXPECT_TRUE(logged("---Persistent Store---: file://" + (tamsel::testing::environment().dataDir).string() +
                       "/my%20contacts/contacts.sqlite SQLite"));
}

// Names are not unique; records are told apart by the id the store gives them. The 0 passed in
// stands for a contact that has not been saved.
TEST_F(ContactStoreTest, SameNameTwiceIsTwoRecords)
{
    saveClients({{0, "Acme", "+15551230001"}, {0, "Acme", "+15551230002"}});

    auto ctx = open();
    ASSERT_EQ(ctx.objects().size(), 2u);
    EXPECT_NE(ctx.objects()[0].id, ctx.objects()[1].id);
    EXPECT_EQ(ctx.objects()[0].phoneNo, "+15551230001");
    EXPECT_EQ(ctx.objects()[1].phoneNo, "+15551230002");
    EXPECT_EQ(ctx.names(), (std::vector<std::string>{"Acme", "Acme"}));
}

// Both entities live in the same file, so each write is checked from the other side as well.
TEST_F(ContactStoreTest, EntitiesAreSeparateLists)
{
    saveClients({{0, "Client A", std::nullopt}});
    auto team = open(Entity::TeamMembers);
    EXPECT_TRUE(team.objects().empty());
    team.insert({0, "Member B", std::nullopt});
    ASSERT_TRUE(team.save());
    EXPECT_EQ(namesOf(open(Entity::Clients)), (std::vector<std::optional<std::string>>{"Client A"}));
    EXPECT_EQ(namesOf(open(Entity::TeamMembers)), (std::vector<std::optional<std::string>>{"Member B"}));
}

// Three contexts look at the same file: one edits, one was opened before the edits and one during
// them. Only the save may make the edits visible, and then only to a context that reads
// afterwards.
TEST_F(ContactStoreTest, UnsavedChangesStayPrivateUntilSaved)
{
    saveClients({{0, "Keep", "1"}, {0, "Rename me", "2"}, {0, "Remove me", "3"}});

    auto editing = open();
    auto openedBefore = open();
    editing.insert({0, "New", "4"});
    editing.setName(1, "Renamed");
    // The list is Keep, Renamed, Remove me, New. Removing row 2 moves New from row 3 to row 2,
    // which is where its id is checked after the save.
    editing.remove({2});
    EXPECT_TRUE(editing.hasChanges());

    auto during = open();
    EXPECT_EQ(namesOf(during), (std::vector<std::optional<std::string>>{"Keep", "Rename me", "Remove me"}));

    ASSERT_TRUE(editing.save()) << editing.lastError();
    EXPECT_FALSE(editing.hasChanges());
    EXPECT_NE(editing.objects()[2].id, 0) << "a saved insert takes the store's identity";

    // A context opened earlier keeps what it read until it fetches again; contexts are never merged.
    EXPECT_EQ(namesOf(openedBefore), (std::vector<std::optional<std::string>>{"Keep", "Rename me", "Remove me"}));
    const std::vector<std::optional<std::string>> saved{"Keep", "Renamed", "New"};
    EXPECT_EQ(namesOf(open()), saved);
    ASSERT_TRUE(openedBefore.refetch());
    EXPECT_EQ(namesOf(openedBefore), saved);
}

// Fetching again would replace the list with what the file holds, so with a pending insert it has
// to fail and leave the list alone.
TEST_F(ContactStoreTest, RefetchRefusesToDropUnsavedChanges)
{
    auto ctx = open();
    ctx.insert({0, "Pending", std::nullopt});
    EXPECT_FALSE(ctx.refetch());
    EXPECT_EQ(namesOf(ctx), (std::vector<std::optional<std::string>>{"Pending"}));
}

TEST_F(ContactStoreTest, RemovingSelectionIgnoresRepeatsAndRowsOutOfRange)
{
    saveClients({{0, "A", {}}, {0, "B", {}}, {0, "C", {}}, {0, "D", {}}});
    auto ctx = open();
    ctx.insert({0, "Unsaved", {}});
    // The rows refer to the list before the call: A, B, C, D, Unsaved. Row 3 is D, 1 is B, the
    // second 3 is a repeat, 4 is the unsaved contact and 99 does not exist, so A and C remain.
    ctx.remove({3, 1, 3, 4, 99});
    EXPECT_EQ(namesOf(ctx), (std::vector<std::optional<std::string>>{"A", "C"}));
    ASSERT_TRUE(ctx.save());
    EXPECT_EQ(namesOf(open()), (std::vector<std::optional<std::string>>{"A", "C"}));

    auto none = open();
    // An empty selection must not mark the context as changed.
    none.remove({});
    EXPECT_FALSE(none.hasChanges());
}

TEST_F(ContactStoreTest, EditingBackAndForthOrToTheSameValueStillSavesTheFinalValue)
{
    saveClients({{0, "Same", "1"}});
    auto ctx = open();
    // Setting the value a contact already has is no change.
    ctx.setName(0, "Same");
    EXPECT_FALSE(ctx.hasChanges());
    ctx.setPhoneNo(0, "2");
    // The number goes from "1" to "2" to absent within one save. The last value counts, so the
    // column must be null, which the query shows as the 1 after the bar.
    ctx.setPhoneNo(0, std::nullopt);
    ASSERT_TRUE(ctx.save());
    EXPECT_EQ(sql(file, "SELECT name, phoneNo IS NULL FROM Clients"), "Same|1");
}

// Absent and empty are different values and must stay so in both directions: the first contact is
// stored as two nulls, the second as two empty strings.
TEST_F(ContactStoreTest, AbsentNameAndNumberSaveAsNullAndLoadAsAbsent)
{
    saveClients({Contact{}, {0, "", ""}});
    EXPECT_EQ(sql(file, "SELECT name IS NULL, phoneNo IS NULL FROM Clients ORDER BY id"), "1|1\n0|0");

    auto ctx = open();
    ASSERT_EQ(ctx.objects().size(), 2u);
    EXPECT_EQ(ctx.objects()[0].name, std::nullopt);
    EXPECT_EQ(ctx.objects()[0].phoneNo, std::nullopt);
    EXPECT_EQ(ctx.objects()[1].name, std::optional<std::string>(""));
    EXPECT_TRUE(ctx.names().empty()) << "absent and empty names offer nothing to choose";
}

// Covers quotes, an SQL comment, separators, characters outside ASCII and a NUL byte. The length
// 10 given for the last name counts 3 letters, the NUL and 6 letters; without it the string would
// end at the NUL.
TEST_F(ContactStoreTest, TextThatLooksLikeSqlRoundTripsAsText)
{
    const std::vector<std::string> names{
        "O'Brien \"Bob\"",      "Robert'); DROP TABLE Clients;--", "a;b;c",
        "Zoë 👩‍💻 ✓", std::string("nul\0inside", 10),
    };
    std::vector<Contact> contacts;
    for (const auto& n : names)
        contacts.push_back({0, n, n + " phone"});
    saveClients(contacts);

    auto ctx = open();
    ASSERT_EQ(ctx.objects().size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(ctx.objects()[i].name, names[i]);
        EXPECT_EQ(ctx.objects()[i].phoneNo, names[i] + " phone");
    }
    // The query still finds the other table, and it is empty: none of the text ran as a statement.
    EXPECT_EQ(sql(file, "SELECT count(*) FROM TeamMembers"), "0");
}

// The trigger lets the removal, the edit and the insert of "fine" pass and refuses "boom". ABORT
// undoes only the statement that failed, so the earlier ones disappear only if the save rolls back
// its whole transaction.
TEST_F(ContactStoreTest, FailedSaveWritesNothingAndKeepsChangesForRetry)
{
    saveClients({{0, "Stays", "1"}, {0, "Edited", "2"}, {0, "Removed", "3"}});
    // A failure in the middle of the transaction: after the removal and the edit went through,
    // the second insert is refused by the database.
    ASSERT_EQ(sql(file, "CREATE TRIGGER refuse BEFORE INSERT ON Clients WHEN NEW.name = 'boom' "
                        "BEGIN SELECT RAISE(ABORT, 'injected failure'); END"),
              "");
    const std::string before = sql(file, "SELECT id, name, phoneNo FROM Clients ORDER BY id");

    auto ctx = open();
    ctx.remove({2});
    ctx.setName(1, "Edited twice");
    ctx.insert({0, "fine", "4"});
    ctx.insert({0, "boom", "5"});
    EXPECT_FALSE(ctx.save());
    EXPECT_NE(ctx.lastError().find("injected failure"), std::string::npos) << ctx.lastError();

    EXPECT_EQ(sql(file, "SELECT id, name, phoneNo FROM Clients ORDER BY id"), before);
    EXPECT_EQ(sql(file, "PRAGMA integrity_check"), "ok");
    EXPECT_TRUE(ctx.hasChanges());
    // The context must still list its own version, with the removal, the edit and both inserts,
    // although the file has none of them.
    EXPECT_EQ(namesOf(ctx), (std::vector<std::optional<std::string>>{"Stays", "Edited twice", "fine", "boom"}));

    // Once the cause is gone, the same context saves everything it kept.
    ASSERT_EQ(sql(file, "DROP TRIGGER refuse"), "");
    ASSERT_TRUE(ctx.save()) << ctx.lastError();
    EXPECT_EQ(namesOf(open()), (std::vector<std::optional<std::string>>{"Stays", "Edited twice", "fine", "boom"}));
}

// BEGIN IMMEDIATE takes the write lock without writing anything. In write-ahead mode others can
// still read, so opening works while the save waits for the lock and then gives up.
TEST_F(ContactStoreTest, SaveWaitsForAnotherProgramsWriteLockThenFailsClearly)
{
    saveClients({{0, "A", {}}});
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    auto ctx = open();
    EXPECT_EQ(namesOf(ctx), (std::vector<std::optional<std::string>>{"A"})) << "readers are not blocked by a writer";
    ctx.insert({0, "B", {}});
    EXPECT_FALSE(ctx.save());
    EXPECT_NE(ctx.lastError().find("locked"), std::string::npos) << ctx.lastError();

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // The failed save kept the insert, so the same context succeeds once the lock is released.
    ASSERT_TRUE(ctx.save()) << ctx.lastError();
    EXPECT_EQ(namesOf(open()), (std::vector<std::optional<std::string>>{"A", "B"}));
}

// A save writes the changes of its context, not its whole list. The second context never saw "From
// first", and its save must neither remove that record nor lose its own edit of the shared one.
TEST_F(ContactStoreTest, ChangesFromTwoContactsOnTheSameFileBothLand)
{
    saveClients({{0, "Shared", "1"}});
    auto first = open();
    auto second = open();
    first.insert({0, "From first", {}});
    second.insert({0, "From second", {}});
    second.setPhoneNo(0, "2");
    ASSERT_TRUE(first.save());
    ASSERT_TRUE(second.save());
    EXPECT_EQ(namesOf(open()), (std::vector<std::optional<std::string>>{"Shared", "From first", "From second"}));
    EXPECT_EQ(open().objects()[0].phoneNo, "2");
}

TEST_F(ContactStoreTest, EditOfARecordRemovedElsewhereDoesNotResurrectIt)
{
    saveClients({{0, "Gone", "1"}, {0, "Other", "2"}});
    auto stale = open();
    auto remover = open();
    remover.remove({0});
    ASSERT_TRUE(remover.save());
    saveClients({{0, "Newcomer", "3"}}); // ids of removed records are never handed out again

    // Row 0 of the stale list is still the removed record. Its edit finds no record with that id,
    // which is not an error: the save succeeds and changes nothing. A reused id would let the edit
    // land on the newcomer.
    stale.setName(0, "Edited");
    ASSERT_TRUE(stale.save()) << stale.lastError();
    EXPECT_EQ(namesOf(open()), (std::vector<std::optional<std::string>>{"Other", "Newcomer"}));
}

// Files the store must refuse to use, and so must leave byte for byte as they were.
struct UnusableFile
{
    const char* label;
    // Builds the contents to be refused. It may use the given path as scratch space, since the
    // test deletes that file and writes the returned bytes anew.
    std::string (*make)(const fs::path& file);
    // Lets GoogleTest print the label instead of a dump of the struct's bytes.
    friend void PrintTo(const UnusableFile& f, std::ostream* os) { *os << f.label; }
};

// Three hundred contacts make the file span many pages, so cutting or damaging it hits real
// content. The inner block ends the context and its container before the journal mode changes,
// because SQLite cannot leave write-ahead mode while another connection is open.
std::string validDatabaseBytes(const fs::path& file)
{
    {
        ManagedObjectContext ctx(std::make_shared<PersistentContainer>(file), Entity::Clients);
        for (int i = 0; i < 300; ++i)
            ctx.insert({0, "Contact number " + std::to_string(i), std::string(40, 'x')});
        EXPECT_TRUE(ctx.save());
    }
    // One self-contained file, without a write-ahead log beside it.
    EXPECT_EQ(sql(file, "PRAGMA journal_mode = DELETE"), "delete");
    return readBytes(file);
}

// A database another program made with `schema`, in rollback-journal mode.
std::string foreignDatabaseBytes(const fs::path& file, const std::string& schema)
{
    // An empty result means the schema was accepted; otherwise the test would run on a file other
    // than the one it describes.
    EXPECT_EQ(sql(file, schema), "");
    return readBytes(file);
}

// Each entry pairs a label, which becomes part of the test's name, with a function that produces
// the bytes. They range from plain text over damaged stores to sound databases with the wrong
// tables or version.
const UnusableFile kUnusableFiles[] = {
    {"Text", [](const fs::path&) { return std::string("name,phone\nAcme,+1555\n"); }},
    {"GarbageHeader",
     [](const fs::path&) {
         std::string bytes(8192, '\x5a');
         // The first 16 bytes are SQLite's own signature, 15 characters and a NUL, so the file
         // passes for a database until the rest of its header is read.
         bytes.replace(0, 16, std::string("SQLite format 3\0", 16));
         return bytes;
     }},
    {"TruncatedDatabase",
     [](const fs::path& file) {
         auto bytes = validDatabaseBytes(file);
         return bytes.substr(0, bytes.size() / 2);
     }},
    {"DamagedPages",
     [](const fs::path& file) {
         auto bytes = validDatabaseBytes(file);
         // Starts at byte 4104 and overwrites every seventh byte from there. The file header stays
         // intact, so the damage is not visible from the signature alone.
         for (std::size_t i = 4096 + 8; i < bytes.size(); i += 7)
             bytes[i] = '\xff';
         return bytes;
     }},
    {"NewerSchemaVersion",
     [](const fs::path& file) {
         // Called for the file it leaves behind; the returned bytes are from before the version
         // changes and are not used.
         validDatabaseBytes(file);
         sql(file, "PRAGMA user_version = 7");
         return readBytes(file);
     }},
    // Sound databases that are not ours: none of them may gain a table, a version or a journal mode.
    {"ClientsWithoutIdColumn",
     [](const fs::path& file) { return foreignDatabaseBytes(file, "CREATE TABLE Clients (name TEXT, phoneNo TEXT)"); }},
    {"TeamMembersWithoutPhoneColumn",
     [](const fs::path& file) {
         return foreignDatabaseBytes(file, "CREATE TABLE TeamMembers (id INTEGER PRIMARY KEY, name TEXT)");
     }},
    {"AnotherProgramsTables",
     [](const fs::path& file) {
         return foreignDatabaseBytes(file, "CREATE TABLE invoices (id INTEGER PRIMARY KEY, total REAL)");
     }},
    {"CurrentVersionMissingATable",
     [](const fs::path& file) {
         // The version claims a complete store, but TeamMembers is absent. With version 0 a file
         // holding just a Clients table counts as older and is upgraded; this one must be refused.
         return foreignDatabaseBytes(file, "CREATE TABLE Clients (id INTEGER PRIMARY KEY, name TEXT, phoneNo TEXT);"
                                           "PRAGMA user_version = 1");
     }},
};

// Reuses the fixture of the plain tests and adds the file under test as a parameter.
class UnusableStoreTest : public ContactStoreTest, public ::testing::WithParamInterface<UnusableFile>
{
};

TEST_P(UnusableStoreTest, IsLeftUntouchedAndContextWorksOnWithNothingLoaded)
{
    const std::string bytes = GetParam().make(file);
    fs::remove(file);
    writeBytes(file, bytes);
    // Building the bytes may itself have opened a store and logged its success, which would upset
    // the checks on the log below.
    log.clear();

    auto container = std::make_shared<PersistentContainer>(file);
    ManagedObjectContext ctx(container, Entity::Clients);
    EXPECT_FALSE(container->isLoaded());
    EXPECT_FALSE(container->loadError().empty());
    EXPECT_TRUE(ctx.objects().empty());
    const auto lines = log.lines();
    ASSERT_GE(lines.size(), 2u);
    // The failure takes two lines, the fixed message and then the details, so the line after the
    // match must exist before it is read.
    auto failure = std::find(lines.begin(), lines.end(), "Unable to Add Persistent Store");
    ASSERT_NE(failure, lines.end());
    ASSERT_NE(failure + 1, lines.end());
    EXPECT_NE((failure + 1)->find(", "), std::string::npos) << *(failure + 1);
    EXPECT_FALSE(logged("---Persistent Store---:"));

    // Without a store the context still works as a list in memory. Only the save fails, and it
    // keeps the pending insert.
    ctx.insert({0, "Typed while broken", {}});
    EXPECT_EQ(ctx.objects().size(), 1u);
    EXPECT_FALSE(ctx.save());
    EXPECT_NE(ctx.lastError().find("not open"), std::string::npos);
    EXPECT_TRUE(ctx.hasChanges());

    // A second screen fails the same way and still does not touch the file.
    ManagedObjectContext again(std::make_shared<PersistentContainer>(file), Entity::TeamMembers);
    EXPECT_FALSE(again.container()->isLoaded());

    // Compared after the inserts, the failed save and the second open. A write-ahead log beside
    // the file would also count as a trace.
    EXPECT_EQ(readBytes(file), bytes);
    EXPECT_FALSE(fs::exists(file.string() + "-wal"));
}

INSTANTIATE_TEST_SUITE_P(Files, UnusableStoreTest, ::testing::ValuesIn(kUnusableFiles),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ContactStoreTest, OlderEmptyFileIsUpgradedInPlace)
{
    // A zero-length file is an empty database to SQLite: it gets the schema, not a refusal.
    writeBytes(file, "");
    auto ctx = open();
    EXPECT_TRUE(ctx.container()->isLoaded()) << ctx.container()->loadError();
    ctx.insert({0, "First", {}});
    ASSERT_TRUE(ctx.save());
    EXPECT_EQ(sql(file, "PRAGMA user_version"), "1");
}

// The file never sets a version, so it reads as 0. It holds one of the two tables with the
// expected columns: the upgrade has to add the other, set the version and keep the record.
TEST_F(ContactStoreTest, OlderFileWithOurTablesIsUpgradedKeepingItsRecords)
{
    sql(file, "CREATE TABLE Clients (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, phoneNo TEXT);"
              "INSERT INTO Clients (name, phoneNo) VALUES ('Kept', '+1555')");
    auto clients = open();
    ASSERT_TRUE(clients.container()->isLoaded()) << clients.container()->loadError();
    EXPECT_EQ(namesOf(clients), (std::vector<std::optional<std::string>>{"Kept"}));
    EXPECT_TRUE(open(Entity::TeamMembers).objects().empty());
    EXPECT_EQ(sql(file, "PRAGMA user_version"), "1");
    EXPECT_EQ(sql(file, "PRAGMA journal_mode"), "wal");
}

TEST_F(ContactStoreTest, AStoreLockedByAnotherProgramFailsFastAndOpensOnRetry)
{
    // A store in rollback-journal mode, as another program may leave it, held in an exclusive
    // transaction: not even reading is possible until that program lets go.
    sql(file, "CREATE TABLE Clients (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, phoneNo TEXT);"
              "CREATE TABLE TeamMembers (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, phoneNo TEXT);"
              "INSERT INTO Clients (name, phoneNo) VALUES ('Saved', '+1'); PRAGMA user_version = 1");
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    // The short timeout keeps the wait for the lock brief. The bound of two seconds is far above
    // it, to leave room for a slow machine.
    auto container = std::make_shared<PersistentContainer>(file, std::chrono::milliseconds(50));
    const auto t0 = std::chrono::steady_clock::now();
    ManagedObjectContext ctx(container, Entity::Clients);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
    EXPECT_FALSE(container->isLoaded());
    EXPECT_TRUE(container->loadBusy()) << container->loadError();
    // Fetching again also retries the open while the store is not loaded. It fails here because
    // the lock is still held, and the state must go on saying busy rather than broken.
    EXPECT_FALSE(ctx.refetch()) << "still locked";
    EXPECT_TRUE(container->loadBusy());

    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    // The same container and context recover after the lock is gone; no new screen is needed.
    EXPECT_TRUE(ctx.refetch()) << container->loadError();
    EXPECT_TRUE(container->isLoaded());
    EXPECT_FALSE(container->loadBusy());
    EXPECT_EQ(namesOf(ctx), (std::vector<std::optional<std::string>>{"Saved"}));
}

TEST_F(ContactStoreTest, RefetchAfterAFailedOpenOpensTheStoreOnceTheFileIsFit)
{
    fs::create_directories(file);
    auto ctx = open();
    ASSERT_FALSE(ctx.container()->isLoaded());
    // A folder in the way is not a lock held by another program, so the failure must not be
    // reported as busy.
    EXPECT_FALSE(ctx.container()->loadBusy());
    // Removes the empty folder, which leaves the path free for a new store; the next fetch creates
    // it.
    fs::remove(file);
    EXPECT_TRUE(ctx.refetch());
    ctx.insert({0, "After the retry", {}});
    EXPECT_TRUE(ctx.save()) << ctx.lastError();
    EXPECT_EQ(namesOf(open()), (std::vector<std::optional<std::string>>{"After the retry"}));
}

TEST_F(ContactStoreTest, FolderInPlaceOfTheFileIsRefused)
{
    fs::create_directories(file);
    auto ctx = open();
    EXPECT_FALSE(ctx.container()->isLoaded());
    EXPECT_TRUE(logged("Unable to Add Persistent Store"));
    // The refusal must leave the folder in place rather than replace it with a file.
    EXPECT_TRUE(fs::is_directory(file));
}

} // namespace
