// SPDX-License-Identifier: GPL-3.0-or-later
//
// tamsel-cli on a system without one of the libraries it opens on demand: every command that needs
// the library fails with exit status 1 and a message naming the Debian package to install, and
// writes nothing. The library is hidden from the real program through TAMSEL_TEST_HIDE_LIBRARIES.

#include "cloud/cloud_settings.h"
#include "core/cli/cli_runner.h"
#include "messaging/messaging_settings.h"
#include "platform/services.h"
#include "platform/shared_library.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tamsel {
namespace {

namespace fs = std::filesystem;
using testing::environment;
using testing::runCli;

/// Every file under the test's home with its bytes, but the lock files a command takes and drops.
std::map<std::string, std::string> filesUnderHome()
{
    // The map is ordered by path relative to the home, so two snapshots are equal exactly when the
    // same regular files hold the same bytes. Comparing one taken before a command with one taken
    // after shows a file added, removed or altered.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(environment().home)) {
        const fs::path& p = entry.path();
        // Lock files are recognised by extension: a lock named ".tasks.txt.lock" has the extension
        // ".lock" and is left out, so a command that only takes its lock still counts as having
        // changed nothing.
        if (entry.is_regular_file() && p.extension() != ".lock")
            files[fs::relative(p, environment().home).string()] = testing::readBytes(p);
    }
    return files;
}

// What SetUp prepares before the command under test runs. All of it is done while the libraries
// can still be opened, because some of these steps need the very library that the case hides
// later.
enum class Setup
{
    TaskList,      ///< a task list of one task
    Messaging,     ///< that list, and messaging set up apart from the auth token
    CalDav,        ///< that list, and the CalDAV backend chosen (a password in the environment)
    CloudKit,      ///< that list, and the CloudKit backend chosen
    LocalCloudCopy ///< that list, pushed to the local cloud copy
};

// One row of the table: a prepared state, a library to hide, a command to run and what it must
// print. The fields after the message have defaults, so a row may stop early, but one that gives a
// later field must also spell out those before it.
struct Case
{
    // Becomes the last part of the test's name, so GoogleTest needs it to be unique in the table
    // and made of letters, digits and underscores.
    const char* name;
    // The library's soname, as it is put into TAMSEL_TEST_HIDE_LIBRARIES.
    const char* hidden;
    Setup setup;
    // The words "KEY" and "IN" stand for the task's key and the exported calendar file. Both are
    // known only once SetUp has run, so the test puts them in.
    std::vector<std::string> args;
    // A part of standard error, not the whole of it: some rows include the "tamsel-cli export:"
    // prefix and others check just the text after it.
    const char* message;
    /// How the command's standard output ends: nothing at all, or the cloud runs' failure line after
    /// their status line.
    const char* output = "";
    bool writesTaskList = false; ///< the command's own work goes on without the library
    // Standard input for the command, such as the password line "secret\n" for a sign-in.
    std::string input = {};
};

// GoogleTest finds this function through the namespace of Case and prints the name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class MissingLibraryTest : public ::testing::TestWithParam<Case>
{
protected:
    // Builds the state with every library visible, since the variable that hides one is set only
    // in the test body. The ASSERT lines end the set-up at the first failure, and GoogleTest then
    // skips the body but still runs TearDown.
    void SetUp() override
    {
        testing::resetEnvironment();
        auto added = runCli({"add", "--name", "Call plumber"});
        ASSERT_EQ(added.status, 0) << added.err;
        // The command prints the key and a line feed; dropping the last character leaves the key
        // itself.
        key = added.out.substr(0, added.out.size() - 1);
        // Written for the import cases. Exporting the calendar file needs libical, so it has to
        // happen before a case hides that library.
        ASSERT_EQ(runCli({"export", "--output", (environment().home / "in.ics").string()}).status, 0);
        auto& s = platform::settings();
        switch (GetParam().setup) {
        case Setup::TaskList:
            break;
        case Setup::Messaging:
            // Everything but the auth token is set. The contact gives --all-clients someone to
            // write to, and is stored here while SQLite can still be opened.
            s.setBool(messaging::kNotificationsKey, true);
            s.setString(messaging::kSidKey, "AC0123456789");
            s.setString(messaging::kSendingPhoneNoKey, "+15005550006");
            ASSERT_EQ(runCli({"contacts", "add", "--name", "Ann", "--phone", "+15551230001"}).status, 0);
            break;
        case Setup::CalDav:
            s.setString(cloud::kCloudBackendKey, cloud::kBackendCalDav);
            // A loopback address, so no request of a CalDAV case can leave the machine.
            s.setString(cloud::kCalDavServerKey, "http://127.0.0.1:9/");
            s.setString(cloud::kCalDavUserKey, "alice");
            setenv("TAMSEL_CALDAV_PASSWORD", "secret", 1);
            break;
        case Setup::CloudKit:
            s.setString(cloud::kCloudBackendKey, cloud::kBackendCloudKit);
            s.setString(cloud::kCloudKitServerKey, "http://127.0.0.1:9");
            s.setString(cloud::kCloudKitContainerKey, "iCloud.org.tamsel.test");
            break;
        case Setup::LocalCloudCopy:
            // Pushing now creates the local cloud copy, so that the later pull or delete has one
            // to open when SQLite is hidden.
            ASSERT_EQ(runCli({"cloud", "push"}).status, 0);
            break;
        }
    }
    // Runs after a failed test too, so neither variable reaches the next test in this process.
    void TearDown() override
    {
        unsetenv("TAMSEL_TEST_HIDE_LIBRARIES");
        unsetenv("TAMSEL_CALDAV_PASSWORD");
    }

    std::string key;
};

// Runs one command with one library hidden and compares the home before and after. A case with
// writesTaskList set takes a branch of its own, because there the list must change although the
// command fails.
TEST_P(MissingLibraryTest, FailsNamingThePackageAndWritesNothing)
{
    const Case& c = GetParam();
    std::vector<std::string> args;
    for (const std::string& a : c.args)
        args.push_back(a == "KEY" ? key : a == "IN" ? (environment().home / "in.ics").string() : a);
    // Taken after SetUp and before the command, so files made by the preparation are in both
    // snapshots and only the command's own writes can make them differ.
    const auto before = filesUnderHome();
    const fs::path list = environment().documents / "tamsellist.txt";
    const std::string listBefore = testing::readBytes(list);

    // The library is hidden for this single command and shown again before anything is checked, so
    // a failing check cannot leave it hidden.
    setenv("TAMSEL_TEST_HIDE_LIBRARIES", c.hidden, 1);
    const auto result = runCli(args, c.input);
    unsetenv("TAMSEL_TEST_HIDE_LIBRARIES");

    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << "standard error:\n" << result.err;
    // For the delete case: the status is still 1 because the cloud copy could not be reached, but
    // the task is gone from the list. The return skips the comparison of the whole home, which
    // would fail here.
    if (c.writesTaskList) {
        EXPECT_EQ(result.out, "");
        EXPECT_NE(testing::readBytes(list), listBefore) << "the command's own change is made";
        return;
    }
    // An expected text is compared with the end of the output, as a status line comes before it.
    // An empty one demands no output at all.
    if (*c.output)
        EXPECT_TRUE(result.out.ends_with(c.output)) << result.out;
    else
        EXPECT_EQ(result.out, "") << "nothing is reported as done";
    EXPECT_EQ(filesUnderHome(), before) << "a command that cannot work changes no file";
}

// Fields follow the order in Case. The sign-in and secret rows write out "" and false only to
// reach the input after them.
const std::vector<Case> kCases = {
    {"ExportToFile",
     "libical.so.3",
     Setup::TaskList,
     {"export", "--format", "ics", "--output", "out.ics"},
     "tamsel-cli export: iCalendar export needs libical3: apt install libical3"},
    {"ExportToStandardOutput",
     "libical.so.3",
     Setup::TaskList,
     {"export", "--format", "ics"},
     "iCalendar export needs libical3: apt install libical3"},
    {"Import",
     "libical.so.3",
     Setup::TaskList,
     {"import", "IN"},
     "tamsel-cli import: iCalendar import needs libical3: apt install libical3"},
    {"ImportDryRun",
     "libical.so.3",
     Setup::TaskList,
     {"import", "--dry-run", "IN"},
     "iCalendar import needs libical3: apt install libical3"},
    {"ContactsAdd",
     "libsqlite3.so.0",
     Setup::TaskList,
     {"contacts", "add", "--name", "Ann"},
     "tamsel-cli contacts add: The contact store needs libsqlite3-0: apt install libsqlite3-0"},
    {"ContactsList",
     "libsqlite3.so.0",
     Setup::TaskList,
     {"contacts", "list"},
     "The contact store needs libsqlite3-0: apt install libsqlite3-0"},
    {"SchedulePreview",
     "libsqlite3.so.0",
     Setup::Messaging,
     {"schedule", "send", "--preview", "--all-clients", "--from", "2024-01-05", "--to", "2024-01-05"},
     "The contact store needs libsqlite3-0: apt install libsqlite3-0"},
    {"CloudPushToTheLocalCopy",
     "libsqlite3.so.0",
     Setup::TaskList,
     {"cloud", "push"},
     "The local cloud copy needs libsqlite3-0: apt install libsqlite3-0",
     "Error sync to iCloud!\n"},
    {"CloudPullFromTheLocalCopy",
     "libsqlite3.so.0",
     Setup::LocalCloudCopy,
     {"cloud", "pull"},
     "The local cloud copy needs libsqlite3-0: apt install libsqlite3-0",
     "Error sync from iCloud!\n"},
    {"DeleteStillDeletesButFailsForTheCloud",
     "libsqlite3.so.0",
     Setup::LocalCloudCopy,
     {"delete", "KEY"},
     "The local cloud copy needs libsqlite3-0: apt install libsqlite3-0",
     "",
     true},
    {"CalDavPushWithoutXml",
     "libxml2.so.2",
     Setup::CalDav,
     {"cloud", "push"},
     "CalDAV sync needs libxml2: apt install libxml2",
     "Error sync to iCloud!\n"},
    {"CalDavPullWithoutIcal",
     "libical.so.3",
     Setup::CalDav,
     {"cloud", "pull"},
     "CalDAV sync needs libical3: apt install libical3",
     "Error sync from iCloud!\n"},
    {"CalDavPushWithoutCurl",
     "libcurl.so.4",
     Setup::CalDav,
     {"cloud", "push"},
     "CalDAV sync needs libcurl4: apt install libcurl4",
     "Error sync to iCloud!\n"},
    {"CalDavPushWithoutSqlite",
     "libsqlite3.so.0",
     Setup::CalDav,
     {"cloud", "push"},
     "CalDAV sync needs libsqlite3-0: apt install libsqlite3-0",
     "Error sync to iCloud!\n"},
    {"CalDavSignInWithoutCurl",
     "libcurl.so.4",
     Setup::CalDav,
     {"cloud", "sign-in"},
     "CalDAV sync needs libcurl4: apt install libcurl4",
     "",
     false,
     "secret\n"},
    {"CalDavSignInWithoutKeyring",
     "libsecret-1.so.0",
     Setup::CalDav,
     {"cloud", "sign-in"},
     "Keeping the sign-in in the keyring needs libsecret-1-0: apt install libsecret-1-0",
     "",
     false,
     "secret\n"},
    {"CloudKitPushWithoutCurl",
     "libcurl.so.4",
     Setup::CloudKit,
     {"cloud", "push"},
     "CloudKit sync needs libcurl4: apt install libcurl4",
     "Error sync to iCloud!\n"},
    {"CloudKitSignInWithoutCurl",
     "libcurl.so.4",
     Setup::CloudKit,
     {"cloud", "sign-in"},
     "CloudKit sync needs libcurl4: apt install libcurl4"},
    {"ScheduleSendWithoutCurl",
     "libcurl.so.4",
     Setup::Messaging,
     {"schedule", "send", "--all-clients", "--from", "2024-01-05", "--to", "2024-01-05"},
     "tamsel-cli schedule send: Sending texts needs libcurl4: apt install libcurl4"},
    {"ScheduleSendWithoutKeyring",
     "libsecret-1.so.0",
     Setup::Messaging,
     {"schedule", "send", "--all-clients", "--from", "2024-01-05", "--to", "2024-01-05"},
     "Reading the Twilio auth token from the keyring needs libsecret-1-0: apt install libsecret-1-0"},
    {"SecretSet",
     "libsecret-1.so.0",
     Setup::Messaging,
     {"secret", "set", "twilio-auth-token"},
     "tamsel-cli secret set: The keyring needs libsecret-1-0: apt install libsecret-1-0",
     "",
     false,
     "token\n"},
};

// The names come from the table, so the import row runs as
// EveryCommand/MissingLibraryTest.FailsNamingThePackageAndWritesNothing/Import and can be picked
// by a filter.
INSTANTIATE_TEST_SUITE_P(EveryCommand, MissingLibraryTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The commands that need none of the libraries run without any of them.
TEST(MissingLibraryTest, TaskCommandsNeedNoOnDemandLibrary)
{
    // This test has no fixture, so it resets the environment and clears the variable itself.
    testing::resetEnvironment();
    std::string all;
    // Joins the sonames with commas; the first gets none before it, so the value has no empty
    // entry at its start.
    for (const platform::LibraryInfo& l : platform::kOnDemandLibraries)
        all += std::string(all.empty() ? "" : ",") + l.soname;
    setenv("TAMSEL_TEST_HIDE_LIBRARIES", all.c_str(), 1);
    const auto added = runCli({"add", "--name", "Call plumber"});
    const auto listed = runCli({"list"});
    const auto exported = runCli({"export", "--format", "csv"});
    unsetenv("TAMSEL_TEST_HIDE_LIBRARIES");
    EXPECT_EQ(added.status, 0) << added.err;
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_NE(listed.out.find("Call plumber"), std::string::npos);
    EXPECT_EQ(exported.status, 0) << exported.err;
    // Exit status 0 alone would not show a command that tried a library, complained and carried
    // on. Joining the three error texts and asking for nothing catches that in any of them.
    EXPECT_EQ(added.err + listed.err + exported.err, "") << "no library was even tried";
}

} // namespace
} // namespace tamsel
