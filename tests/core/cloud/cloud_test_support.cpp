#include "cloud_test_support.h"

#include "platform/log.h"
#include "platform/notification_center.h"
#include "platform/services.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

namespace tamsel::testing {

namespace {
std::mutex g_mutex;
std::vector<std::string> g_lines;

void sink(std::string_view line)
{
    std::lock_guard lock(g_mutex);
    g_lines.emplace_back(line);
}
} // namespace

LogCapture::LogCapture()
{
    {
        std::lock_guard lock(g_mutex);
        g_lines.clear();
    }
    platform::setLogSink(&sink);
}

LogCapture::~LogCapture()
{
    platform::setLogSink(nullptr);
}

std::vector<std::string> LogCapture::lines() const
{
    std::lock_guard lock(g_mutex);
    return g_lines;
}

bool LogCapture::contains(const std::string& line) const
{
    auto all = lines();
    return std::find(all.begin(), all.end(), line) != all.end();
}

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
    bool ok = environment().mainThread->drainUntil([&] { return flag; }, timeoutSeconds);
    EXPECT_TRUE(ok) << "the cloud operation did not complete";
    return ok;
}

} // namespace tamsel::testing
