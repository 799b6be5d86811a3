// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/settings.h"

#include "support/log_capture.h"
#include "support/permission_override.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace tamsel;
using tamsel::testing::readBytes;
using tamsel::testing::writeBytes;

namespace {

// Runs platform::Settings against a settings.json on disk in an environment reset before each
// test. The tests compare what the getters return with what the disk holds, using a second
// instance or the raw bytes to show what was really saved. Where the file is damaged or
// unreadable, the captured log must also report it. Tests that go through several cases on the one
// path delete their files at the end of each round.
class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { file = tamsel::testing::resetEnvironment().configDir / "settings.json"; }
    fs::path file;
    tamsel::testing::LogCapture log;
};

TEST_F(SettingsTest, AbsentKeysReadAsEmptyFalseAndZero)
{
    platform::Settings s(file);
    EXPECT_EQ(s.getString("nothing"), "");
    EXPECT_FALSE(s.getBool("nothing"));
    EXPECT_EQ(s.getInt("nothing"), 0);
    EXPECT_EQ(s.getDouble("nothing"), 0.0);
    EXPECT_FALSE(s.contains("nothing"));
    EXPECT_FALSE(fs::exists(file)) << "reading creates nothing";
}

TEST_F(SettingsTest, ValuesSurviveAnotherInstanceAndRemoval)
{
    platform::Settings s(file);
    ASSERT_TRUE(s.setString("twilioSID", "AC123"));
    ASSERT_TRUE(s.setBool("twilioTestMode", true));
    ASSERT_TRUE(s.setInt("delay", -7));
    ASSERT_TRUE(s.setDouble("ratio", 0.25));
    ASSERT_TRUE(s.setString("text", "line\n\"quoted\" caf\xC3\xA9"));
    platform::Settings other(file);
    EXPECT_EQ(other.getString("twilioSID"), "AC123");
    EXPECT_TRUE(other.getBool("twilioTestMode"));
    EXPECT_EQ(other.getInt("delay"), -7);
    EXPECT_EQ(other.getDouble("ratio"), 0.25);
    EXPECT_EQ(other.getString("text"), "line\n\"quoted\" caf\xC3\xA9");
    // The removal goes through the second instance and the check through the first, so a Settings
    // that kept the values from its construction would still report the key.
    ASSERT_TRUE(other.remove("twilioSID"));
    EXPECT_FALSE(s.contains("twilioSID")) << "each read sees the file as it is now";
}

TEST_F(SettingsTest, UnparsableFileIsKeptAsideOnceAndReadsAsEmpty)
{
    // The inputs fail in different ways: broken syntax, valid JSON whose top level is an array or
    // a string instead of an object, and bytes that are not UTF-8.
    const std::vector<std::string> broken = {"{not json", "[1, 2]", "\"just text\"", "\xFF\xFE{}"};
    for (const std::string& bytes : broken) {
        writeBytes(file, bytes);
        log.clear();
        platform::Settings s(file);
        EXPECT_EQ(s.getString("AppleInterfaceStyle"), "") << bytes;
        auto kept = s.keptAside();
        ASSERT_TRUE(kept) << bytes;
        EXPECT_EQ(readBytes(*kept), bytes);
        EXPECT_FALSE(fs::exists(file));
        const auto lines = log.lines();
        ASSERT_FALSE(lines.empty());
        // rfind with position 0 can match only at the start, so it gives 0 for a line beginning
        // with "Error" and npos otherwise.
        EXPECT_EQ(lines.front().rfind("Error", 0), 0u) << lines.front();
        // Writing now starts from empty settings and leaves the kept bytes alone.
        ASSERT_TRUE(s.setString("key", "value"));
        EXPECT_EQ(s.getString("key"), "value");
        EXPECT_EQ(readBytes(*kept), bytes);
        fs::remove(*kept);
        fs::remove(file);
    }
}

// A file that is there but cannot be read is never replaced by one holding only the key being set:
// it goes aside like an unparsable one, or, when it cannot be moved, is left alone and not written.
TEST_F(SettingsTest, UnreadableFileIsKeptAsideOrLeftAloneAndToldOnce)
{
    const std::string old = R"({"twilioSID": "AC1", "delay": 5})";
    struct Case
    {
        const char* what;
        bool movable;
    };
    for (const Case c : {Case{"no read permission", true}, Case{"a pipe", false}}) {
        log.clear();
        if (c.movable) {
            writeBytes(file, old);
            ::chmod(file.c_str(), 0);
        } else {
            // Opening a pipe for reading normally blocks until a writer appears, so a Settings
            // that simply opened the path would hang here rather than fail.
            ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
        }
        {
            // A process running as root can read a file of mode 0, and the first case would then
            // not be unreadable at all.
            tamsel::testing::WithoutPermissionOverride asAUser;
            ASSERT_TRUE(asAUser.active());
            platform::Settings s(file);
            EXPECT_EQ(s.getString("twilioSID"), "") << c.what;
            EXPECT_EQ(s.setString("key", "value"), c.movable) << c.what;
            EXPECT_EQ(s.getInt("delay"), 0) << c.what;
            EXPECT_EQ(static_cast<bool>(s.keptAside()), c.movable) << c.what;
            if (c.movable) {
                EXPECT_EQ(s.getString("key"), "value");
                EXPECT_FALSE(s.contains("twilioSID")) << "the new file starts empty";
            }
        }
        // Several reads and a write have met the same unreadable file by now, yet the log may
        // mention it only once.
        std::size_t told = 0;
        for (const std::string& line : log.lines())
            told += line.find("could not be read") != std::string::npos;
        EXPECT_EQ(told, 1u) << c.what;
        if (c.movable) {
            std::vector<fs::path> aside;
            for (const auto& entry : fs::directory_iterator(file.parent_path()))
                if (entry.path().filename().string().rfind("settings.json.unreadable-", 0) == 0)
                    aside.push_back(entry.path());
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_EQ(readBytes(aside[0]), old) << "the old settings are kept whole";
            fs::remove(aside[0]);
        } else {
            struct stat st
            {
            };
            ASSERT_EQ(::lstat(file.c_str(), &st), 0);
            EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe is left where it is";
        }
        fs::remove(file);
    }
}

// Each process adds its own keys to the one file, p0-0 up to p3-99. If two writers read the same
// old content and each wrote it back with its own key, one key would vanish and the total would
// fall below 4 * 100 = 400.
TEST_F(SettingsTest, WritersInSeveralProcessesKeepEveryKey)
{
    constexpr int kProcesses = 4;
    constexpr int kWrites = 100;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t child = ::fork();
        if (child == 0) {
            platform::Settings s(file);
            bool ok = true;
            // setInt stands left of &&, so the remaining writes still run after one has failed.
            // The child reports through its exit status because the parent cannot see its
            // expectations, and _exit skips the exit handlers and buffered output inherited from
            // the parent.
            for (int i = 0; i < kWrites; ++i)
                ok = s.setInt("p" + std::to_string(p) + "-" + std::to_string(i), i) && ok;
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const auto all = nlohmann::json::parse(readBytes(file));
    EXPECT_EQ(all.size(), static_cast<std::size_t>(kProcesses * kWrites));
    platform::Settings s(file);
    for (int p = 0; p < kProcesses; ++p)
        EXPECT_EQ(s.getInt("p" + std::to_string(p) + "-" + std::to_string(kWrites - 1)), kWrites - 1);
}

TEST_F(SettingsTest, ValuesOfAnotherTypeConvertSensibly)
{
    // Numbers become text (5 to "5"), fractions are cut (2.5 to 2), digits in a string are parsed,
    // and true counts as 1. "YES" and a nonzero number read as true, while an array has no text
    // form and gives "". None of these mismatches makes the file count as damaged.
    writeBytes(file, R"({"n": 5, "d": 2.5, "b": true, "s": "42", "yes": "YES", "arr": [1]})");
    platform::Settings s(file);
    EXPECT_EQ(s.getString("n"), "5");
    EXPECT_EQ(s.getInt("d"), 2);
    EXPECT_EQ(s.getInt("s"), 42);
    EXPECT_EQ(s.getInt("b"), 1);
    EXPECT_TRUE(s.getBool("yes"));
    EXPECT_TRUE(s.getBool("n"));
    EXPECT_EQ(s.getString("arr"), "");
    EXPECT_FALSE(s.keptAside());
}

} // namespace
