// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/log_capture.h"

#include "model/task.h"

#include <string>
#include <vector>

namespace tamsel::testing {

/// Counts the "reload" and "update" notifications posted while it lives.
struct NotificationCount
{
    NotificationCount();
    ~NotificationCount();
    int reload = 0;
    int update = 0;

private:
    unsigned long long m_reloadToken = 0;
    unsigned long long m_updateToken = 0;
};

/// A task with every field set to something distinct, for round trips.
task sampleTask(const std::string& key, const std::string& name);

/// Runs a cloud operation to its completion, draining the test's main thread; returns the outcome.
/// Fails the test when the completion does not come within the time-out.
template <typename Start> bool runToCompletion(Start start, double timeoutSeconds = 10.0);

bool drainUntilFlag(const bool& flag, double timeoutSeconds);

template <typename Start> bool runToCompletion(Start start, double timeoutSeconds)
{
    bool done = false;
    bool outcome = false;
    start([&](bool ok) {
        outcome = ok;
        done = true;
    });
    if (!drainUntilFlag(done, timeoutSeconds))
        return false;
    return outcome;
}

} // namespace tamsel::testing
