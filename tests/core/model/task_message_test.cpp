// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/task_manager.h"

#include "platform/services.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

using namespace tamsel;

namespace {

// Checks the text under which a task is shared: its layout, odd field values, the store link, the
// date format and the message key. Each test starts with one stored task. composeTaskMessage
// builds the text from a task and a given key, while taskMessage does it for the selected task
// with a new key.
class TaskMessageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tamsel::testing::resetEnvironment();
        const auto& cal = platform::calendar();
        // The start date falls at 9:00 but the start hour is 8, so the expected "08:05" shows that
        // the time line uses the hour fields.
        store.addTask("TASK-KEY", cal.make(2024, 1, 5, 9, 0), "Call back", "Ask about the invoice", Color{},
                      cal.make(2024, 11, 23), 0, 1, "Open", "High", false, 8, 5, 17, 0, "UnAssigned", "UnAssigned");
    }
    TaskManager store;
};

TEST_F(TaskMessageTest, ComposesTheExactText)
{
    const std::string expected = "ToDo\n\n"
                                 "Task: Call back\n"
                                 "Start Date: 1/5/24\n"
                                 "Start Time: 08:05\n"
                                 "End Time: 17:00\n"
                                 "Due Date: 11/23/24\n"
                                 "Description: Ask about the invoice\n\n"
                                 "Client:UnAssigned\n"
                                 "Team Member:UnAssigned\n\n"
                                 "Task Key: TASK-KEY\n"
                                 "Message Key: MSG-KEY\n\n"
                                 "Sent with Tamsel. Download from the App Store for Mac:\n\n" +
                                 std::string(kDefaultStoreLink) + "\n";
    EXPECT_EQ(TaskManager::composeTaskMessage(store.tasks[0], "MSG-KEY"), expected);
}

TEST_F(TaskMessageTest, EmptyFieldsLeaveTheirLabelsAndLinesStayInPlace)
{
    task t = store.tasks[0];
    t.name = "";
    t.client = "";
    t.teamMember = "";
    t.desc = "line one\nline two";
    t.startHour = 0;
    t.startMin = 0;
    // Two digits are a minimum width: 0 prints as 00, while 123 and -5 print unchanged, with no
    // range check.
    t.endHour = 123;
    t.endMin = -5;
    const std::string text = TaskManager::composeTaskMessage(t, "M");
    EXPECT_NE(text.find("\nTask: \n"), std::string::npos);
    EXPECT_NE(text.find("\nStart Time: 00:00\nEnd Time: 123:-5\n"), std::string::npos);
    EXPECT_NE(text.find("\nDescription: line one\nline two\n\nClient:\nTeam Member:\n\n"), std::string::npos);
}

TEST_F(TaskMessageTest, StoreLinkIsASettingAndDatesUseTheLocaleShortForm)
{
    platform::settings().setString(kStoreLinkKey, "https://example.org/tamsel");
    // Replaced after the task was added: the stored date is an instant, so only its printed form
    // changes, from 1/5/24 to 05.01.24.
    platform::setCalendar(std::make_shared<platform::Calendar>("America/New_York", "de_DE"));
    const std::string text = TaskManager::composeTaskMessage(store.tasks[0], "M");
    EXPECT_NE(text.find("Start Date: 05.01.24\n"), std::string::npos) << text;
    const std::string tail = "Mac:\n\nhttps://example.org/tamsel\n";
    // Stops the test first if the text is too short, as the unsigned subtraction below would wrap
    // round and substr would throw.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST_F(TaskMessageTest, EachShareCarriesAFreshMessageKey)
{
    store.findTask("TASK-KEY");
    const std::string first = store.taskMessage();
    const std::string second = store.taskMessage();
    const std::regex key("Message Key: ([0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})\n");
    std::smatch a, b;
    // The match results point into first and second, so both strings must outlive them.
    ASSERT_TRUE(std::regex_search(first, a, key)) << first;
    ASSERT_TRUE(std::regex_search(second, b, key)) << second;
    EXPECT_NE(a[1].str(), b[1].str());
    // With the key line removed, the two messages must be identical.
    EXPECT_EQ(std::regex_replace(first, key, ""), std::regex_replace(second, key, ""));
    EXPECT_EQ(first, TaskManager::composeTaskMessage(store.tasks[0], a[1].str()));
}

} // namespace
