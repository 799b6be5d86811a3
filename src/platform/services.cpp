// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/services.h"

#include <mutex>

namespace tamsel::platform {

namespace {
// Keeps one lazily filled slot per platform service, with a single mutex guarding all six. An
// accessor passes its slot and a default factory to get(), which runs the factory when the slot is
// empty; a setter hands its object to put(), which replaces what is there. Callers receive plain
// references, valid only while the slot or another owner keeps the object, so install replacements
// before references are handed out.
std::mutex g_mutex;
std::shared_ptr<Clock> g_clock;
std::shared_ptr<Calendar> g_calendar;
std::shared_ptr<Settings> g_settings;
std::shared_ptr<MainThread> g_mainThread;
std::shared_ptr<NotificationCenter> g_notifications;
std::shared_ptr<CredentialStore> g_credentials;

// The factory runs with g_mutex held, so it must not call another accessor here: the mutex is not
// recursive.
template <typename T, typename Make> T& get(std::shared_ptr<T>& slot, Make make)
{
    std::lock_guard lock(g_mutex);
    if (!slot)
        slot = make();
    return *slot;
}

// A null value empties the slot, and the next accessor call builds the default again.
template <typename T> void put(std::shared_ptr<T>& slot, std::shared_ptr<T> value)
{
    std::lock_guard lock(g_mutex);
    slot = std::move(value);
}
} // namespace

Clock& clock()
{
    return get(g_clock, [] { return std::make_shared<SystemClock>(); });
}
Calendar& calendar()
{
    return get(g_calendar, [] { return std::make_shared<Calendar>(); });
}
Settings& settings()
{
    return get(g_settings, [] { return std::make_shared<Settings>(Settings::defaultFile()); });
}
MainThread& mainThread()
{
    return get(g_mainThread, [] { return std::make_shared<ManualMainThread>(); });
}
NotificationCenter& notifications()
{
    return get(g_notifications, [] { return std::make_shared<NotificationCenter>(); });
}
CredentialStore& credentialStore()
{
    return get(g_credentials, [] { return std::make_shared<MemoryCredentialStore>(); });
}

void setClock(std::shared_ptr<Clock> v)
{
    put(g_clock, std::move(v));
}
void setCalendar(std::shared_ptr<Calendar> v)
{
    put(g_calendar, std::move(v));
}
void setSettings(std::shared_ptr<Settings> v)
{
    put(g_settings, std::move(v));
}
void setMainThread(std::shared_ptr<MainThread> v)
{
    put(g_mainThread, std::move(v));
}
void setNotifications(std::shared_ptr<NotificationCenter> v)
{
    put(g_notifications, std::move(v));
}
void setCredentialStore(std::shared_ptr<CredentialStore> v)
{
    put(g_credentials, std::move(v));
}

} // namespace tamsel::platform
