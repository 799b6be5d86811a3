// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tamsel::platform {

/// Names of the notifications the program posts.
inline constexpr const char* kReloadNotification = "reload";
inline constexpr const char* kUpdateNotification = "update";
inline constexpr const char* kAppearanceChangedNotification = "AppleInterfaceThemeChangedNotification";

/// In-process notifications by name, delivered synchronously to every observer, in the order they
/// registered, on the thread that posts (always the main thread: workers post through `MainThread`).
class NotificationCenter
{
public:
    using Observer = std::function<void()>;
    using Token = std::uint64_t;

    Token addObserver(const std::string& name, Observer observer);
    void removeObserver(Token token);
    void post(const std::string& name);

private:
    struct Entry
    {
        Token token;
        std::string name;
        Observer observer;
    };
    std::mutex m_mutex;
    std::vector<Entry> m_entries;
    Token m_next = 1;
};

} // namespace tamsel::platform
