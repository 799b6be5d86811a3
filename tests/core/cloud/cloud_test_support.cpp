// SPDX-License-Identifier: GPL-3.0-or-later
#include "cloud_test_support.h"

#include "platform/log.h"
#include "platform/notification_center.h"
#include "platform/services.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

namespace tamsel::testing {

// Shared support for the cloud tests: a notification counter, a filled-in task and a bounded wait
// on a flag. The observers capture the counter's own address, so it must not be copied or moved
// while registered, and its destructor takes both registrations back. The wait fails the running
// test itself, so callers need only pass the result on.
NotificationCount::NotificationCount()
{
    m_reloadToken = platform::notifications().addObserver(platform::kReloadNotification, [this] { ++reload; });
    m_updateToken = platform::notifications().addObserver(platform::kUpdateNotification, [this] { ++update; });
}

NotificationCount::~NotificationCount()
{
    platform::notifications().removeObserver(m_reloadToken);
    platform::notifications().removeObserver(m_updateToken);
}

task sampleTask(const std::string& key, const std::string& name)
{
    task t;
    t.key = key;
    t.date = kTestNow - 86400.0;
    t.name = name;
    t.desc = "first line\nsecond line";
    t.client = "Acme";
    t.teamMember = "Jo";
    t.color = {0.2, 0.4, 0.6, 1.0};
    t.due = kTestNow + 3 * 86400.0;
    t.status = 0;
    t.priority = 2;
    t.statusName = "Open";
    t.priorityName = "High";
    t.hidden = false;
    t.startHour = 9;
    t.startMin = 30;
    t.endHour = 12;
    t.endMin = 15;
    return t;
}

bool drainUntilFlag(const bool& flag, double timeoutSeconds)
{
    // The lambda reads the caller's variable anew on each check, so a completion that runs while
    // the main thread drains can end the wait.
    bool ok = environment().mainThread->drainUntil([&] { return flag; }, timeoutSeconds);
    EXPECT_TRUE(ok) << "the cloud operation did not complete";
    return ok;
}

} // namespace tamsel::testing
