// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace tamsel::platform {

/// Hands work to the main thread. Worker threads (cloud answers, schedule runs) never touch the
/// store or a screen themselves; they post here. The application installs a Qt-backed hand-over;
/// the default is a queue that someone drains by hand (tests, the command line).
class MainThread
{
public:
    virtual ~MainThread() = default;
    /// Queues `work` to run on the main thread; callable from any thread.
    virtual void post(std::function<void()> work) = 0;
};

/// A queue drained explicitly with `drain()` or `drainUntil()` on the thread that owns it.
class ManualMainThread : public MainThread
{
public:
    void post(std::function<void()> work) override;
    /// Runs everything queued so far (and what that queues in turn); returns how many ran.
    int drain();
    /// Drains repeatedly until `done()` holds or `timeoutSeconds` pass; returns `done()`.
    bool drainUntil(const std::function<bool()>& done, double timeoutSeconds = 10.0);

private:
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_queue;
};

} // namespace tamsel::platform
