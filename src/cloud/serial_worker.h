// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <thread>

namespace tamsel::cloud {

/// One background thread running jobs in the order they were posted. Destroying the worker runs
/// the jobs still queued, then ends the thread; it may be destroyed from one of its own jobs (the
/// thread then finishes on its own), so an object owning a worker can be released on any thread.
class SerialWorker
{
public:
    SerialWorker();
    ~SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    void post(std::function<void()> job);

private:
    struct State;
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

} // namespace tamsel::cloud
