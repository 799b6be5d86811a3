// SPDX-License-Identifier: GPL-3.0-or-later
#include "contacts/contact_store.h"
#include "core/cli/cli_runner.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace tamsel::contacts;
using tamsel::testing::runCli;

namespace {

// Runs the contacts commands of the real tamsel-cli and checks their output against the contact
// store opened from the test process. stored() opens a new container for each look, so it sees
// what the finished command saved and not an earlier state. Clients and team members are two lists
// that the commands choose between with --team. The parameterised tests reuse the same fixture to
// show that failed calls leave the clients equal to what they were.
class CliContactsTest : public ::testing::Test
{
protected:
    void SetUp() override { tamsel::testing::resetEnvironment(); }

    // The context is a temporary, so the contacts are returned by value and remain valid after it
    // is gone.
    static std::vector<Contact> stored(Entity entity)
    {
        return ManagedObjectContext(std::make_shared<PersistentContainer>(), entity).objects();
    }
};

TEST_F(CliContactsTest, AddListEditRemoveThroughTheStore)
{
    auto a = runCli({"contacts", "add", "--name", "Acme; \"Ltd\" 🚀", "--phone", "+15551230001"});
    ASSERT_EQ(a.status, 0) << a.err;
    // The same name again, now in the --name=value form: equal names are allowed, and each add
    // makes a contact of its own.
    auto b = runCli({"contacts", "add", "--name=Acme; \"Ltd\" 🚀"});
    ASSERT_EQ(b.status, 0) << b.err;
    // A real tab in the name, to see that the list does not mistake it for a column separator.
    auto member = runCli({"contacts", "add", "--team", "--name", "Tab\there", "--phone", "+15559990000"});
    ASSERT_EQ(member.status, 0) << member.err;

    auto clients = stored(Entity::Clients);
    ASSERT_EQ(clients.size(), 2u);
    // add prints just the new id and a line feed, so a script can take it as it is.
    EXPECT_EQ(a.out, std::to_string(clients[0].id) + "\n");
    EXPECT_EQ(clients[1].phoneNo, std::nullopt) << "an option not given stores no value";

    auto list = runCli({"contacts", "list"});
    ASSERT_EQ(list.status, 0) << list.err;
    // A contact without a phone number keeps its last tab, so each line has three columns.
    EXPECT_EQ(list.out, std::to_string(clients[0].id) + "\tAcme; \"Ltd\" 🚀\t+15551230001\n" +
                            std::to_string(clients[1].id) + "\tAcme; \"Ltd\" 🚀\t\n");
    auto team = runCli({"contacts", "list", "--team"});
    // The id is member.out without its line feed. The tab in the name is printed as a backslash
    // and a t.
    EXPECT_EQ(team.out, member.out.substr(0, member.out.size() - 1) + "\tTab\\there\t+15559990000\n");

    auto json = runCli({"contacts", "list", "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    auto parsed = nlohmann::json::parse(json.out);
    ASSERT_EQ(parsed.size(), 2u);
    EXPECT_EQ(parsed[1]["name"], "Acme; \"Ltd\" 🚀");
    // JSON tells a value that was not given from an empty text by using null.
    EXPECT_TRUE(parsed[1]["phoneNo"].is_null());

    const auto first = std::to_string(clients[0].id);
    ASSERT_EQ(runCli({"contacts", "edit", first, "--phone", "+15550000000", "--name", ""}).status, 0);
    // Read again, as the vector from before the edit is only a copy.
    clients = stored(Entity::Clients);
    EXPECT_EQ(clients[0].name, std::nullopt) << "an empty value clears the name";
    EXPECT_EQ(clients[0].phoneNo, "+15550000000");

    auto removed = runCli({"contacts", "remove", first});
    ASSERT_EQ(removed.status, 0) << removed.err;
    ASSERT_EQ(stored(Entity::Clients).size(), 1u);
    // The team member stays: remove without --team works on the clients alone.
    EXPECT_EQ(stored(Entity::TeamMembers).size(), 1u);
}

struct BadCall
{
    // Becomes part of the test's name, so it must be unique among the cases and made of letters
    // and digits.
    const char* label;
    std::vector<std::string> args;
    int status;
    const char* message;
    // GoogleTest finds this friend through the argument's type and prints the label in place of
    // the struct's raw bytes.
    friend void PrintTo(const BadCall& c, std::ostream* os) { *os << c.label; }
};

// Takes WithParamInterface and not TestWithParam, because the fixture already derives from
// ::testing::Test and a second copy of that base would make it ambiguous.
class CliContactsErrorTest : public CliContactsTest, public ::testing::WithParamInterface<BadCall>
{
};

TEST_P(CliContactsErrorTest, FailsWithoutChangingTheStore)
{
    // The cases count on this contact getting id 1 in the fresh store, although it is inserted
    // with id 0.
    ManagedObjectContext seed(std::make_shared<PersistentContainer>(), Entity::Clients);
    seed.insert({0, "Kept", "1"});
    // The command is another process and sees only what has been saved.
    ASSERT_TRUE(seed.save());
    const auto before = stored(Entity::Clients);

    auto r = runCli(GetParam().args);
    EXPECT_EQ(r.status, GetParam().status) << r.out << r.err;
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    // For "remove 1 99" this shows that id 1 was not removed before 99 was found to be unknown.
    EXPECT_EQ(stored(Entity::Clients), before);
}

// Status 1 stands for a well-formed call that the store cannot satisfy, 2 for a call that is wrong
// in itself.
INSTANTIATE_TEST_SUITE_P(
    Calls, CliContactsErrorTest,
    ::testing::Values(
        BadCall{"UnknownIdAmongKnownOnes", {"contacts", "remove", "1", "99"}, 1, "no client with id 99"},
        BadCall{"IdOfTheOtherList", {"contacts", "edit", "1", "--team", "--name", "X"}, 1, "no team member with id 1"},
        BadCall{"NotAnId", {"contacts", "remove", "1;DROP"}, 2, "not a contact id"},
        BadCall{"EditWithoutChange", {"contacts", "edit", "1"}, 2, "nothing to change"},
        BadCall{"RemoveWithoutId", {"contacts", "remove"}, 2, ""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(CliContactsTest, UnopenableStoreIsAnErrorAndStaysAsItWas)
{
    const auto file = PersistentContainer::defaultFile();
    tamsel::testing::writeBytes(file, "not a database at all");
    // One command that reads and one that writes, since both have to open the store first.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"contacts", "list"}, {"contacts", "add", "--name", "X"}}) {
        auto r = runCli(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("could not be opened"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // The unreadable file must not be replaced by a new, empty store.
    EXPECT_EQ(tamsel::testing::readBytes(file), "not a database at all");
}

} // namespace
