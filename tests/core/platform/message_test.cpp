// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/message.h"

#include <gtest/gtest.h>

using tamsel::platform::Message;

TEST(MessageTest, TextPutsInTheArgumentsOnceAndNestedMessagesWhole)
{
    struct Case
    {
        Message message;
        std::string text;
    };
    const Case cases[] = {
        {Message{"HTTP %1", {std::string("201")}}, "HTTP 201"},
        // An argument holding a place marker stays as it is; a marker without argument too.
        {Message{"%1 of %2 (%3)", {std::string("%2"), std::string("7")}}, "%2 of 7 (%3)"},
        {Message{"Accepted (%1)", {Message{"HTTP %1, error %2", {std::string("400"), std::string("21211")}}}},
         "Accepted (HTTP 400, error 21211)"},
        {Message{"100%1 done%", {std::string("!")}}, "100! done%"},
        {Message(std::string("a literal %1")), "a literal %1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.message.text(), c.text);
}
