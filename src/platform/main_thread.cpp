// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/main_thread.h"

#include <chrono>
#include <thread>

namespace tamsel::platform {

// Keeps posted work in a mutex-guarded queue, from which the draining thread runs it in the order
// it was posted.
void ManualMainThread::post(std::function<void()> work)
{
    std::lock_guard lock(m_mutex);
    m_queue.push_back(std::move(work));
}

int ManualMainThread::drain()
{
    int ran = 0;
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard lock(m_mutex);
            if (m_queue.empty())
                return ran;
            work = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // Runs with the lock released, so the work can call post itself; a later turn of this loop
        // picks up what it queued.
        work();
        ++ran;
    }
}

bool ManualMainThread::drainUntil(const std::function<bool()>& done, double timeoutSeconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (!done()) {
        if (drain() == 0) {
            // The deadline is checked only after a drain that ran nothing, so long work can
            // overrun it.
            if (std::chrono::steady_clock::now() > deadline)
                return done();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return true;
}

} // namespace tamsel::platform
