// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/cli/cli_runner.h"
#include "support/test_environment.h"

#include "messaging/messaging_settings.h"
#include "platform/secret_service_store.h"
#include "platform/services.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <unistd.h>

namespace tamsel::testing {
namespace {

// Runs the real tamsel-cli with its config and secret commands and checks exit status, output and
// the contents of settings.json. The program is a separate process, so the tests learn what it did
// by reading the file, the messaging settings or the keyring again after a call. Each test starts
// from a reset environment, and some write settings.json directly first, to stand for a state the
// commands themselves refuse to make. The last test compares the command's table of settings with
// a text scan of the sources and with the README.
class CliConfigTest : public ::testing::Test
{
protected:
    void SetUp() override { resetEnvironment(); }

    // The path is built from environment() on each call, so it follows the folders of the latest
    // reset.
    std::filesystem::path settingsFile() const { return environment().configDir / "settings.json"; }
    // Reads the file anew on each call. An empty text gives an empty object, so contains() can be
    // asked before anything was stored; text that is not JSON makes parse throw, which fails the
    // test.
    nlohmann::json storedSettings() const
    {
        const std::string text = readBytes(settingsFile());
        return text.empty() ? nlohmann::json::object() : nlohmann::json::parse(text);
    }
};

TEST_F(CliConfigTest, SetStoresTheTypeTheProgramsReadAndUnsetBringsBackTheDefault)
{
    struct Case
    {
        std::string key;
        std::string value;
        // Holds the JSON type as well as the value: the number 250 does not equal the string
        // "250", so a setting stored as text fails the comparison.
        nlohmann::json stored;
        std::string defaultValue;
    };
    // The rows cover each stored type and its edges: a negative number, the highest port, "yes" as
    // another way to write true, and text with a blank in it.
    const Case cases[] = {
        {"twilioSID", "AC0123", "AC0123", ""},
        {"twillioDelay", "250", 250, "0"},
        {"twillioDelay", "-5", -5, "0"},
        {"twillioNotifications", "yes", true, "false"},
        {"twillioOverwrite", "false", false, "false"},
        {"cloudBackend", "cloudkit", "cloudkit", "local"},
        {"cloudKitCallbackPort", "65535", 65535, "8917"},
        {"twilioGatewayURL", "http://127.0.0.1:9000", "http://127.0.0.1:9000", "https://api.twilio.com"},
        {"storeLink", "https://example.net/a b", "https://example.net/a b", TAMSEL_HOME_PAGE},
    };
    for (const Case& c : cases) {
        const CliResult set = runCli({"config", "set", c.key, c.value});
        // ASSERT ends the test here, since the checks below would otherwise look for a value that
        // was never stored.
        ASSERT_EQ(set.status, 0) << c.key << ": " << set.err;
        // The returned object is a temporary that can be changed, so [] on an absent key gives
        // null, which differs from the expected value and fails the check without an abort.
        EXPECT_EQ(storedSettings()[c.key], c.stored) << c.key;
        const CliResult get = runCli({"config", "get", c.key});
        // get prints text without quotes, while dump() would add them, so strings take a branch of
        // their own. Numbers and booleans print as in JSON, 250 as "250".
        EXPECT_EQ(get.out, c.stored.is_string() ? c.stored.get<std::string>() + "\n" : c.stored.dump() + "\n");

        ASSERT_EQ(runCli({"config", "unset", c.key}).status, 0) << c.key;
        // unset takes the key out and does not write the default into the file; the default in the
        // next check therefore comes from the program.
        EXPECT_FALSE(storedSettings().contains(c.key)) << c.key;
        EXPECT_EQ(runCli({"config", "get", c.key}).out, c.defaultValue + "\n") << c.key;
    }
    // What the command wrote is what the sender reads.
    ASSERT_EQ(runCli({"config", "set", "twillioDelay", "250"}).status, 0);
    ASSERT_EQ(runCli({"config", "set", "twillioNotifications", "true"}).status, 0);
    const messaging::MessagingSettings read = messaging::readMessagingSettings();
    EXPECT_EQ(read.delay, 250);
    EXPECT_TRUE(read.notifications);
}

TEST_F(CliConfigTest, WrongKeysAndValuesAreRefusedAndNothingIsWritten)
{
    // A valid value comes first, so that several refused calls below aim at a key that already has
    // one and would show if they replaced it.
    ASSERT_EQ(runCli({"config", "set", "twillioDelay", "7"}).status, 0);
    const std::string before = readBytes(settingsFile());
    struct Case
    {
        std::vector<std::string> args;
        std::string message;
    };
    // 2147483648 is one above the largest 32-bit signed number, and port 0 is one below the lowest
    // allowed. "on" is refused although "yes" is taken as true.
    const Case cases[] = {
        {{"config", "set", "twillioSID", "AC1"}, "no setting named \"twillioSID\""}, // the SID has one l
        {{"config", "get", "nope"}, "no setting named \"nope\""},
        {{"config", "unset", "nope"}, "no setting named \"nope\""},
        {{"config", "set", "twillioDelay", "12ms"}, "whole number"},
        {{"config", "set", "twillioDelay", "2147483648"}, "whole number from -2147483648 to 2147483647"},
        {{"config", "set", "twillioDelay", ""}, "whole number"},
        {{"config", "set", "cloudKitCallbackPort", "0"}, "from 1 to 65535"},
        {{"config", "set", "twillioOverwrite", "on"}, "true or false"},
        {{"config", "set", "cloudKitEnvironment", "staging"}, "development|production"},
        {{"config", "set", "twilioSID"}, "missing argument"},
        {{"config", "list", "--markdown"}, "--markdown needs --all"},
    };
    for (const Case& c : cases) {
        const CliResult r = runCli(c.args);
        // 2 marks a call that is wrong in itself; the refusals about secrets in the next test give
        // 1.
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // Compares bytes after all the calls, so even a rewrite with the same settings in another
    // layout would be noticed.
    EXPECT_EQ(readBytes(settingsFile()), before);
}

TEST_F(CliConfigTest, SecretsAreNeitherWrittenNorShownAndPointToTheKeyring)
{
    // Written directly, because config set refuses this key.
    writeBytes(settingsFile(), R"({"twilioSID": "AC1", "twillioSecret": "old-token"})");
    // The first list names its type because a nested brace list alone gives the compiler nothing
    // to deduce the loop's element type from.
    for (const auto& args : {std::vector<std::string>{"config", "set", "twillioSecret", "new-token"},
                             {"config", "get", "twillioSecret"}}) {
        const CliResult r = runCli(args);
        EXPECT_EQ(r.status, 1) << args[1];
        EXPECT_NE(r.err.find("tamsel-cli secret set twilio-auth-token"), std::string::npos) << r.err;
        // "token" is part of both the old and the new value. Only standard output is searched,
        // since the hint on standard error itself contains "twilio-auth-token".
        EXPECT_EQ(r.out.find("token"), std::string::npos) << r.out;
    }
    const CliResult list = runCli({"config", "list"});
    // Without --all only the keys present in the file are listed, and the secret's presence is
    // shown without its value.
    EXPECT_EQ(list.out, "twilioSID=AC1\ntwillioSecret=(hidden)\n");
    EXPECT_EQ(storedSettings()["twillioSecret"], "old-token");
    // The plain copy an earlier version left may be removed.
    EXPECT_EQ(runCli({"config", "unset", "twillioSecret"}).status, 0);
    EXPECT_FALSE(storedSettings().contains("twillioSecret"));
}

TEST_F(CliConfigTest, SecretSetReadsStandardInputIntoTheKeyring)
{
    // The keyring is reached over the session bus, so without one the test is skipped, not failed.
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no D-Bus session bus (scripts/test runs this inside dbus-run-session with a keyring)";
    platform::SecretServiceStore keyring;
    ASSERT_TRUE(keyring.available()) << "a session bus exists but no Secret Service answers on it";
    // Tests run side by side against one keyring: an account of this process's own.
    const std::string sid = "ACconfig" + std::to_string(::getpid());

    // The SID is the account under which the keyring holds the token, so without twilioSID there
    // is no place to store it.
    const CliResult noSid = runCli({"secret", "set", "twilio-auth-token"}, "tok\n");
    EXPECT_EQ(noSid.status, 1);
    EXPECT_NE(noSid.err.find("set twilioSID first"), std::string::npos) << noSid.err;

    // The SID is joined between two raw strings, which gives a valid JSON text with this process's
    // own account and an old plain token.
    writeBytes(settingsFile(), R"({"twilioSID": ")" + sid + R"(", "twillioSecret": "old-token"})");
    // Once its line end is removed, a lone line feed leaves no secret, and the refusal must come
    // before the keyring is touched.
    const CliResult empty = runCli({"secret", "set", "twilio-auth-token"}, "\n");
    EXPECT_EQ(empty.status, 1);
    EXPECT_NE(empty.err.find("no secret on standard input"), std::string::npos) << empty.err;
    EXPECT_FALSE(keyring.lookup(messaging::kSecretKind, sid).has_value());

    // The line end, here CR LF, is cut off, while the blank inside the token has to stay.
    const CliResult set = runCli({"secret", "set", "twilio-auth-token"}, "s3cret token\r\n");
    EXPECT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(set.out, "");
    EXPECT_EQ(set.err.find("s3cret"), std::string::npos) << set.err;
    EXPECT_EQ(keyring.lookup(messaging::kSecretKind, sid), "s3cret token");
    EXPECT_FALSE(storedSettings().contains("twillioSecret")) << "the plain copy stays beside the keyring's";
    // The checks above are EXPECTs, so this removal is reached even when one of them fails and the
    // test's entry does not stay in the shared keyring.
    keyring.clear(messaging::kSecretKind, sid);

    EXPECT_EQ(runCli({"secret", "set", "password"}, "x").status, 2);
}

// The quoted word that starts at `pos` in a line, if the line has one there.
std::optional<std::string> quotedWord(const std::string& line, std::size_t pos)
{
    // `pos` must be the index of the opening quote itself; anything else there, such as a
    // constant's name, gives no word.
    if (pos >= line.size() || line[pos] != '"')
        return std::nullopt;
    const std::size_t end = line.find('"', pos + 1);
    // An unclosed quote or one closed at once gives nothing. For "ab" at pos 0 the closing quote
    // is at 3, and the word is the 2 characters from 1.
    if (end == std::string::npos || end == pos + 1)
        return std::nullopt;
    return line.substr(pos + 1, end - pos - 1);
}

// The settings the sources read: the keys of the `constexpr const char* k...Key = "..."` constants
// and the literal keys of `settings().getString("...")` and its siblings.
std::set<std::string> keysInSources()
{
    std::set<std::string> keys;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(TAMSEL_SOURCE_DIR "/src")) {
        if (entry.path().extension() != ".h" && entry.path().extension() != ".cpp")
            continue;
        // Only the name of the folder directly above the file is compared, so files in a folder
        // below cli would still be scanned.
        if (entry.path().parent_path().filename() == "cli")
            continue;
        std::istringstream text(readBytes(entry.path()));
        // Works line by line: a constant or call whose key stands on the next line is not found.
        for (std::string line; std::getline(text, line);) {
            if (const auto at = line.find("constexpr const char* k"); at != std::string::npos) {
                // "Key = " has 6 characters, so the opening quote must stand at name + 6.
                // Constants whose names do not end in Key are passed over.
                const auto name = line.find("Key = ", at);
                if (const auto key = name == std::string::npos ? std::nullopt : quotedWord(line, name + 6))
                    keys.insert(*key);
            }
            // Goes on from at + 1, so several calls on one line are all seen.
            for (std::size_t at = line.find("settings()."); at != std::string::npos;
                 at = line.find("settings().", at + 1)) {
                // "settings()." has 11 characters, so the search starts at the method's name and
                // finds the bracket that opens its arguments. A call that passes a constant gives
                // no word here; the branch above takes the key from the constant's definition.
                const auto open = line.find('(', at + 11);
                if (const auto key = open == std::string::npos ? std::nullopt : quotedWord(line, open + 1))
                    keys.insert(*key);
            }
        }
    }
    return keys;
}

TEST_F(CliConfigTest, EverySettingTheProgramsReadIsListedAndTheReadmeCarriesTheList)
{
    const CliResult all = runCli({"config", "list", "--all"});
    ASSERT_EQ(all.status, 0) << all.err;
    const std::set<std::string> keys = keysInSources();
    // With an empty set the loop below would check nothing and pass.
    ASSERT_GT(keys.size(), 10u) << "the scan of the sources found too little to be right";
    // Line feeds on both sides make the key match a whole line, so one that is only the start of a
    // longer key does not count. The one put in front of the output lets its first line match too.
    for (const std::string& key : keys)
        EXPECT_NE(("\n" + all.out).find("\n" + key + "\n"), std::string::npos)
            << key << " is read but not in the table";

    const CliResult markdown = runCli({"config", "list", "--all", "--markdown"});
    ASSERT_EQ(markdown.status, 0) << markdown.err;
    // The README must hold the printed table as one unbroken piece, so a changed setting means
    // pasting the command's output there again.
    EXPECT_NE(readBytes(TAMSEL_SOURCE_DIR "/README.md").find(markdown.out), std::string::npos)
        << "README.md's settings table differs from 'tamsel-cli config list --all --markdown':\n"
        << markdown.out;
}

} // namespace
} // namespace tamsel::testing
