// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/calendar.h"
#include "platform/clock.h"
#include "platform/credential_store.h"
#include "platform/main_thread.h"
#include "platform/notification_center.h"
#include "platform/settings.h"

#include <memory>

namespace tamsel::platform {

/// The platform services the program uses, one of each per process. Until something installs its
/// own (the application's wiring in src/app, the command line, a test's fixture), each accessor
/// makes the default on first use: the system clock, the system time zone and locale, the settings
/// file under the user's configuration folder, a hand-drained main-thread queue, an empty
/// notification centre and an in-memory credential store.
Clock& clock();
Calendar& calendar();
Settings& settings();
MainThread& mainThread();
NotificationCenter& notifications();
CredentialStore& credentialStore();

void setClock(std::shared_ptr<Clock> clock);
void setCalendar(std::shared_ptr<Calendar> calendar);
void setSettings(std::shared_ptr<Settings> settings);
void setMainThread(std::shared_ptr<MainThread> mainThread);
void setNotifications(std::shared_ptr<NotificationCenter> center);
void setCredentialStore(std::shared_ptr<CredentialStore> store);

/// The application's standard "now".
inline TimePoint now()
{
    return clock().now();
}

} // namespace tamsel::platform
