// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/time_point.h"

#include <atomic>

namespace tamsel::platform {

/// The source of "now". The program asks `clock()` and never the system directly, so tests can pin time.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
};

/// The real time of the system.
class SystemClock : public Clock
{
public:
    TimePoint now() const override;
};

/// A clock that stays where it is set; for tests.
class FixedClock : public Clock
{
public:
    explicit FixedClock(TimePoint t) : m_now(t) {}
    TimePoint now() const override { return m_now.load(); }
    void set(TimePoint t) { m_now.store(t); }
    void advance(double seconds) { m_now.store(m_now.load() + seconds); }

private:
    std::atomic<TimePoint> m_now;
};

} // namespace tamsel::platform
