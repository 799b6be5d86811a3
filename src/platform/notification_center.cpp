// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/notification_center.h"

#include <algorithm>

namespace tamsel::platform {

// Keeps observers in one mutex-guarded list in the order of registration; post copies those that
// match the name and calls them with the lock released. Tokens count up from 1, so each one stands
// for a single registration.
NotificationCenter::Token NotificationCenter::addObserver(const std::string& name, Observer observer)
{
    std::lock_guard lock(m_mutex);
    const Token token = m_next++;
    m_entries.push_back({token, name, std::move(observer)});
    return token;
}

void NotificationCenter::removeObserver(Token token)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_entries, [token](const Entry& e) { return e.token == token; });
}

void NotificationCenter::post(const std::string& name)
{
    // Observers may add or remove observers while handling; call a snapshot, outside the lock.
    std::vector<std::pair<Token, Observer>> targets;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& e : m_entries)
            if (e.name == name)
                targets.emplace_back(e.token, e.observer);
    }
    for (auto& [token, observer] : targets) {
        // Checked again before each call, since an earlier observer may have removed this one
        // after the snapshot. An observer added meanwhile is first called at the next post.
        bool stillRegistered = false;
        {
            std::lock_guard lock(m_mutex);
            stillRegistered =
                std::any_of(m_entries.begin(), m_entries.end(), [t = token](const Entry& e) { return e.token == t; });
        }
        if (stillRegistered)
            observer();
    }
}

} // namespace tamsel::platform
