// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/secret_service_store.h"

#include "support/test_environment.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace tamsel {
namespace {

bool sessionBusExists()
{
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        return false;
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        g_error_free(error);
        return false;
    }
    g_object_unref(bus);
    return true;
}

class SecretServiceStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testing::resetEnvironment();
        if (!sessionBusExists())
            GTEST_SKIP() << "no D-Bus session bus (scripts/test runs this inside dbus-run-session with a keyring)";
        // With a session bus, a missing keyring is a failure, not a reason to skip.
        ASSERT_TRUE(m_store.available()) << "a session bus exists but no Secret Service answers on it";
        m_store.clear(kKind, "AC1");
        m_store.clear(kKind, "AC2");
        m_store.clear(kOtherKind, "AC1");
    }
    void TearDown() override
    {
        if (sessionBusExists()) {
            m_store.clear(kKind, "AC1");
            m_store.clear(kKind, "AC2");
            m_store.clear(kOtherKind, "AC1");
        }
    }

    // CTest runs these tests at the same time against one keyring: each process keeps to kinds of
    // its own, so that one test's clean-up never removes another's entries.
    const std::string kKind = "tamsel-test-token-" + std::to_string(::getpid());
    const std::string kOtherKind = "tamsel-test-other-" + std::to_string(::getpid());
    platform::SecretServiceStore m_store{"Tamsel test"};
};

TEST_F(SecretServiceStoreTest, StoresReplacesAndClearsASecretPerKindAndAccount)
{
    EXPECT_FALSE(m_store.lookup(kKind, "AC1").has_value());

    const std::string secret = "s3cr3t & \xC3\xA9t\xC3\xA9 \xF0\x9F\x94\x91 with spaces";
    ASSERT_TRUE(m_store.store(kKind, "AC1", secret));
    ASSERT_TRUE(m_store.store(kKind, "AC2", "second"));
    ASSERT_TRUE(m_store.store(kOtherKind, "AC1", "third"));

    EXPECT_EQ(m_store.lookup(kKind, "AC1"), secret);
    EXPECT_EQ(m_store.lookup(kKind, "AC2"), "second");
    EXPECT_EQ(m_store.lookup(kOtherKind, "AC1"), "third");

    // Storing again replaces the entry rather than adding a second one.
    ASSERT_TRUE(m_store.store(kKind, "AC1", "replaced"));
    EXPECT_EQ(m_store.lookup(kKind, "AC1"), "replaced");

    EXPECT_TRUE(m_store.clear(kKind, "AC1"));
    EXPECT_FALSE(m_store.lookup(kKind, "AC1").has_value());
    EXPECT_EQ(m_store.lookup(kKind, "AC2"), "second");
    // Clearing what is not there is not an error.
    EXPECT_TRUE(m_store.clear(kKind, "AC1"));
}

TEST_F(SecretServiceStoreTest, AnotherStoreObjectSeesTheSameEntries)
{
    ASSERT_TRUE(m_store.store(kKind, "AC1", "shared"));
    platform::SecretServiceStore other;
    EXPECT_EQ(other.lookup(kKind, "AC1"), "shared");
}

} // namespace
} // namespace tamsel
