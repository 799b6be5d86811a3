// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/task.h"

#include <gtest/gtest.h>

namespace tamsel::testing {

/// Expects two tasks to be equal, field by field, so that a failure names the field.
inline void expectSameTask(const task& actual, const task& expected)
{
    // EXPECT_EQ is used rather than ASSERT_EQ, so the comparison goes on after a mismatch and one
    // run reports each field that differs.
    EXPECT_EQ(actual.key, expected.key);
    EXPECT_EQ(actual.date, expected.date);
    EXPECT_EQ(actual.name, expected.name);
    EXPECT_EQ(actual.desc, expected.desc);
    EXPECT_EQ(actual.client, expected.client);
    EXPECT_EQ(actual.teamMember, expected.teamMember);
    // Colour channels are compared for equality with no tolerance, so their written form needs
    // enough digits to read back as the same number.
    EXPECT_EQ(actual.color.red, expected.color.red);
    EXPECT_EQ(actual.color.green, expected.color.green);
    EXPECT_EQ(actual.color.blue, expected.color.blue);
    EXPECT_EQ(actual.color.alpha, expected.color.alpha);
    EXPECT_EQ(actual.due, expected.due);
    EXPECT_EQ(actual.status, expected.status);
    EXPECT_EQ(actual.priority, expected.priority);
    EXPECT_EQ(actual.statusName, expected.statusName);
    EXPECT_EQ(actual.priorityName, expected.priorityName);
    EXPECT_EQ(actual.hidden, expected.hidden);
    // Hours and minutes are compared as stored, not as a clock time: 25:-10 and 0:50 on the next
    // day would fail here.
    EXPECT_EQ(actual.startHour, expected.startHour);
    EXPECT_EQ(actual.startMin, expected.startMin);
    EXPECT_EQ(actual.endHour, expected.endHour);
    EXPECT_EQ(actual.endMin, expected.endMin);
}

} // namespace tamsel::testing
