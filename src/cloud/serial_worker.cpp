// SPDX-License-Identifier: GPL-3.0-or-later
#include "cloud/serial_worker.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace tamsel::cloud {

// Holds what the worker object and its thread share; the mutex guards both the queue and the stop
// flag, and the condition variable announces a change to either.
struct SerialWorker::State
{
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    bool stopping = false;
};

SerialWorker::SerialWorker() : m_state(std::make_shared<State>())
{
    // The thread holds the state itself, so it can finish after the worker object is gone.
    m_thread = std::thread([state = m_state] {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(state->mutex);
                state->wake.wait(lock, [&] { return state->stopping || !state->jobs.empty(); });
                // The wait ends with an empty queue only when stopping is set, so jobs still
                // queued at that point run first.
                if (state->jobs.empty())
                    return;
                job = std::move(state->jobs.front());
                state->jobs.pop_front();
            }
            // The lock is released by now, so a job may itself call post() without deadlock.
            job();
        }
    });
}

SerialWorker::~SerialWorker()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
    }
    m_state->wake.notify_all();
    // A thread cannot join itself, so when a job destroys the worker the thread is detached
    // instead.
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach();
    else
        m_thread.join();
}

void SerialWorker::post(std::function<void()> job)
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->jobs.push_back(std::move(job));
    }
    m_state->wake.notify_one();
}

} // namespace tamsel::cloud
