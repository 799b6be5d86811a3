#include "platform/settings.h"

#include "support/log_capture.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace tamsel;
using tamsel::testing::readBytes;
using tamsel::testing::writeBytes;

namespace {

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
    ASSERT_TRUE(other.remove("twilioSID"));
    EXPECT_FALSE(s.contains("twilioSID")) << "each read sees the file as it is now";
}

TEST_F(SettingsTest, UnparsableFileIsKeptAsideOnceAndReadsAsEmpty)
{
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
        EXPECT_EQ(lines.front().rfind("Error", 0), 0u) << lines.front();
        // Writing now starts from empty settings and leaves the kept bytes alone.
        ASSERT_TRUE(s.setString("key", "value"));
        EXPECT_EQ(s.getString("key"), "value");
        EXPECT_EQ(readBytes(*kept), bytes);
        fs::remove(*kept);
        fs::remove(file);
    }
}

TEST_F(SettingsTest, ValuesOfAnotherTypeConvertSensibly)
{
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
