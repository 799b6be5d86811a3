// SPDX-License-Identifier: GPL-3.0-or-later
#include "messaging/messaging_settings.h"

#include "platform/services.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <limits>

namespace tamsel::messaging {
namespace {

/// A keyring that refuses every write, as a locked or broken one does.
class RefusingStore : public platform::MemoryCredentialStore
{
public:
    // Availability is reported as true, so the refusal shows only when a write is tried and the
    // save code really reaches store().
    bool available() override { return true; }
    bool store(const std::string&, const std::string&, const std::string&) override { return false; }
};

// Every test starts from a reset environment. settingsFile() returns the raw bytes on disk,
// because going through the settings getters could not show that a secret had been written there.
class MessagingSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { testing::resetEnvironment(); }
    std::string settingsFile() { return testing::readBytes(platform::settings().file()); }
};

TEST_F(MessagingSettingsTest, NewInstallationReadsEmptyAndCannotSend)
{
    EXPECT_EQ(readMessagingSettings(), MessagingSettings{});
    EXPECT_FALSE(sendingEnabled());
}

TEST_F(MessagingSettingsTest, SavedFormReadsBackWithTheSecretOnlyInTheCredentialStore)
{
    // The values are positional: SID, secret, sending number, title, redirect number, footer, the
    // two switches and the delay. A field inserted in the struct would shift them.
    MessagingSettings v{"AC123", "tok-en&secret", "+15005550006", "Acme", "+15550001111", "Thanks!", true, true, 250};
    SaveOutcome outcome = saveMessagingSettings(v);
    EXPECT_TRUE(outcome.secretSaved);
    EXPECT_FALSE(outcome.secretPersists) << "the in-memory store keeps secrets for this run only";

    EXPECT_EQ(readMessagingSettings(), v);
    // The entry is filed under the kind and the account SID together, so a lookup needs the SID
    // the secret was saved with.
    EXPECT_EQ(platform::credentialStore().lookup(kSecretKind, "AC123"), "tok-en&secret");
    // readMessagingSettings() joins the secret back to the other fields, so only the file itself
    // can show where it was kept.
    const std::string file = settingsFile();
    EXPECT_EQ(file.find("tok-en&secret"), std::string::npos) << file;
    EXPECT_NE(file.find("\"twillioSendingPhoneNo\""), std::string::npos);
    EXPECT_NE(file.find("\"twilioSID\""), std::string::npos);
    EXPECT_TRUE(sendingEnabled());
}

TEST_F(MessagingSettingsTest, LegacyPlainSecretIsUsedUntilTheNextSaveMovesIt)
{
    auto& s = platform::settings();
    // Writing the two keys directly builds the old state: a plain secret in the settings and no
    // entry in the credential store.
    s.setString(kSidKey, "AC1");
    s.setString(kLegacySecretKey, "old-plain");
    EXPECT_EQ(accountSecret(), "old-plain");
    EXPECT_EQ(readMessagingSettings().secret, "old-plain");

    // Saving the values just read, unchanged, is enough to move the secret; the caller gets the
    // same value before and after.
    MessagingSettings v = readMessagingSettings();
    saveMessagingSettings(v);
    EXPECT_FALSE(s.contains(kLegacySecretKey));
    EXPECT_EQ(settingsFile().find("old-plain"), std::string::npos);
    EXPECT_EQ(platform::credentialStore().lookup(kSecretKind, "AC1"), "old-plain");
    EXPECT_EQ(accountSecret(), "old-plain");
}

TEST_F(MessagingSettingsTest, LegacySecretStaysWhenTheKeyringRefusesTheSecret)
{
    platform::setCredentialStore(std::make_shared<RefusingStore>());
    auto& s = platform::settings();
    s.setString(kLegacySecretKey, "old-plain");
    // Reading first carries the old secret into v, so the save has one to hand to the store and
    // the store can refuse it.
    MessagingSettings v = readMessagingSettings();
    v.sid = "AC1";
    SaveOutcome outcome = saveMessagingSettings(v);
    EXPECT_FALSE(outcome.secretSaved);
    EXPECT_EQ(s.getString(kLegacySecretKey), "old-plain") << "removing it would lose the secret";
    EXPECT_EQ(s.getString(kSidKey), "AC1") << "the other fields are saved all the same";
}

TEST_F(MessagingSettingsTest, ChangingTheSidMovesTheSecretAndDropsTheOldEntry)
{
    saveMessagingSettings({"AC1", "first", "", "", "", "", false, false, 0});
    // Because entries are filed by SID, the entry for AC1 would stay behind unused if this save
    // only added one for AC2.
    saveMessagingSettings({"AC2", "second", "", "", "", "", false, false, 0});
    EXPECT_FALSE(platform::credentialStore().lookup(kSecretKind, "AC1").has_value());
    EXPECT_EQ(accountSecret(), "second");

    // An emptied secret field removes the entry.
    saveMessagingSettings({"AC2", "", "", "", "", "", false, false, 0});
    // The lookup gives an optional, which tells a removed entry from one that holds an empty
    // string.
    EXPECT_FALSE(platform::credentialStore().lookup(kSecretKind, "AC2").has_value());
    EXPECT_EQ(accountSecret(), "");
}

TEST_F(MessagingSettingsTest, DelayIsClampedToThirtyTwoBits)
{
    MessagingSettings v;
    // The low 32 bits of 2^40 are all zero, so plain narrowing would store 0. Only clamping gives
    // the limits checked here, for both signs.
    v.delay = std::int64_t(1) << 40;
    saveMessagingSettings(v);
    EXPECT_EQ(platform::settings().getInt(kDelayKey), std::numeric_limits<std::int32_t>::max());
    v.delay = -(std::int64_t(1) << 40);
    saveMessagingSettings(v);
    EXPECT_EQ(platform::settings().getInt(kDelayKey), std::numeric_limits<std::int32_t>::min());
}

TEST_F(MessagingSettingsTest, SendingNeedsTheSwitchAndEveryAccountValueAndSaysWhichIsMissing)
{
    const MessagingSettings full{"AC1", "sec", "+1500", "", "", "", true, false, 0};
    struct Case
    {
        const char* what;
        MessagingSettings v;
        std::string problem;
    };
    // Each copy of the complete settings lacks one thing, except the last, which lacks all three
    // account values and so needs the joined wording with "are".
    MessagingSettings off = full, noSid = full, noSecret = full, noSender = full, nothing = full;
    off.notifications = false;
    noSid.sid = "";
    noSecret.secret = "";
    noSender.sendingPhoneNo = "";
    nothing.sid = nothing.secret = nothing.sendingPhoneNo = "";
    for (const Case& c :
         {Case{"complete", full, ""}, Case{"switched off", off, "messaging is switched off"},
          Case{"no SID", noSid, "the account is incomplete: the account SID is missing"},
          Case{"no secret", noSecret, "the account is incomplete: the auth token is missing"},
          Case{"no sender", noSender, "the account is incomplete: the sending number is missing"},
          Case{"nothing", nothing,
               "the account is incomplete: the account SID, the auth token and the sending number are missing"}}) {
        // Without a reset in each round, a secret saved by an earlier case could hide that this
        // one has none.
        testing::resetEnvironment();
        saveMessagingSettings(c.v);
        EXPECT_EQ(accountProblem(), c.problem) << c.what;
        // The two functions must agree: sending is enabled exactly when there is no problem to
        // report.
        EXPECT_EQ(sendingEnabled(), c.problem.empty()) << c.what;
    }
}

struct LeadingIntCase
{
    const char* text;
    std::int32_t value;
};

class LeadingInt32Test : public ::testing::TestWithParam<LeadingIntCase>
{
};

TEST_P(LeadingInt32Test, ReadsTheIntegerAtTheStart)
{
    // The quotes make an empty text or leading blanks visible in a failure message.
    EXPECT_EQ(leadingInt32(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
}

// Leading blanks and a sign are accepted and reading stops at the first other character, so "12
// 34" gives 12. No digits gives 0, as does "- 5", where a blank parts sign and digit. Values out
// of range stop at the 32-bit limits. The lowest is written as -2147483647 - 1 because 2147483648
// does not fit an int.
INSTANTIATE_TEST_SUITE_P(
    DelayTexts, LeadingInt32Test,
    ::testing::Values(LeadingIntCase{"250", 250}, LeadingIntCase{"250ms", 250}, LeadingIntCase{"abc", 0},
                      LeadingIntCase{"", 0}, LeadingIntCase{"  -42x", -42}, LeadingIntCase{"+7", 7},
                      LeadingIntCase{"- 5", 0}, LeadingIntCase{"12 34", 12}, LeadingIntCase{"2147483647", 2147483647},
                      LeadingIntCase{"99999999999999999999", 2147483647},
                      LeadingIntCase{"-2147483648", -2147483647 - 1}, LeadingIntCase{"-99999999999", -2147483647 - 1}));

} // namespace
} // namespace tamsel::messaging
