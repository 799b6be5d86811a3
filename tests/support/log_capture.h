// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/log.h"

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tamsel::testing {

/// Collects every log line (meaningful and trace) while it lives; one at a time per process.
class LogCapture
{
public:
    LogCapture()
    {
        {
            std::lock_guard lock(mutex());
            storage().clear();
        }
        platform::setLogSink(&LogCapture::sink);
    }
    ~LogCapture() { platform::setLogSink(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const
    {
        std::lock_guard lock(mutex());
        return storage();
    }
    std::vector<std::string> all() const { return lines(); }
    /// Forgets the lines caught so far, so that a test can look at what one step logs.
    void clear()
    {
        std::lock_guard lock(mutex());
        storage().clear();
    }
    bool contains(const std::string& line) const
    {
        auto all = lines();
        return std::find(all.begin(), all.end(), line) != all.end();
    }
    /// How many lines are exactly `line`.
    std::size_t count(const std::string& line) const
    {
        auto all = lines();
        return static_cast<std::size_t>(std::count(all.begin(), all.end(), line));
    }
    std::size_t countStartingWith(std::string_view prefix) const
    {
        std::size_t n = 0;
        for (const auto& l : lines())
            n += l.rfind(prefix, 0) == 0;
        return n;
    }
    bool anyContains(std::string_view text) const
    {
        for (const auto& l : lines())
            if (l.find(text) != std::string::npos)
                return true;
        return false;
    }

private:
    static void sink(std::string_view line)
    {
        std::lock_guard lock(mutex());
        storage().emplace_back(line);
    }
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::vector<std::string>& storage()
    {
        static std::vector<std::string> l;
        return l;
    }
};

} // namespace tamsel::testing
