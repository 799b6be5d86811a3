#pragma once

#include "platform/calendar.h"
#include "platform/clock.h"
#include "platform/credential_store.h"
#include "platform/main_thread.h"
#include "platform/notification_center.h"
#include "platform/settings.h"

#include <functional>
#include <string>

class QDialog;
class QUrl;

namespace tamsel {
class TaskManager;
}

namespace tamsel::cloud {
class CloudSync;
}

namespace tamsel::whiteboard {
struct DrawingState;
}

namespace tamsel::ui {

class Alerts;
class Appearance;
class ScreenRegistry;
class SoundSlot;

/// Opens an address with the desktop's handler (a browser, the mail program); false when none
/// took it.
using UrlOpener = std::function<bool(const QUrl&)>;
/// Shows a task form: window-modal without blocking in the program; tests show them plainly.
using FormPresenter = std::function<void(QDialog*)>;

/// What the screens use beyond their own widgets. The application builds one (src/app) and hands
/// it to every screen by constructor; a test builds its own from test doubles. Screens take these
/// from here, never from a process-wide accessor. The platform services are the very instances the
/// core reaches through its own accessors, so a screen and the core it calls agree on them.
struct AppServices
{
    TaskManager& tasks;
    platform::Settings& settings;
    platform::Clock& clock;
    platform::Calendar& calendar;
    platform::MainThread& mainThread;
    platform::NotificationCenter& notifications;
    platform::CredentialStore& credentials;
    Alerts& alerts;
    /// The one way any screen opens an address.
    UrlOpener openUrl;
    /// The close-task sound.
    SoundSlot& sound;
    /// The secondary screens by name, and the one open window of each.
    ScreenRegistry& screens;
    Appearance& appearance;
    /// The whiteboard's tools, kept while the program runs so a reopened board keeps them.
    whiteboard::DrawingState& drawing;
    FormPresenter presentForm;
    /// Push, pull and the cloud part of delete over `tasks`; without one the window's push and
    /// pull are disabled and a delete deletes locally only.
    cloud::CloudSync* cloud = nullptr;
    /// A task's repeat rule by key ("" when it does not repeat); none where rules are not kept.
    std::function<std::string(const std::string& key)> repeatRule;
    /// A form's new rule for the task of the key, saved with the form's change of the list.
    std::function<void(const std::string& key, const std::string& rule)> setRepeatRule;
};

} // namespace tamsel::ui
