#pragma once

#include "model/task_manager.h"
#include "platform/services.h"
#include "ui/app_services.h"
#include "ui/recording_alerts.h"
#include "ui/util/appearance.h"
#include "ui/util/screens.h"
#include "ui/util/sound.h"
#include "whiteboard/drawing_state.h"

#include <QDialog>
#include <QObject>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tamsel::testing {

/// Every screen test class registers itself with TAMSEL_UI_TEST(ClassName) at the end of its file;
/// `ui_tests ClassName` runs that class (CTest runs each class as its own test).
std::map<std::string, std::function<QObject*()>>& uiTestRegistry();

struct UiTestRegistration
{
    UiTestRegistration(const char* name, std::function<QObject*()> make) { uiTestRegistry()[name] = std::move(make); }
};

/// The services a screen test hands to its screens, made afresh for each test after
/// `resetEnvironment()`: the platform services that call installed, a store of its own (or the one
/// given), alerts that record every question, an address opener that records every address, an
/// empty sound slot with no sound to load, an empty screen registry, an appearance that sees a
/// desktop without a colour scheme, fresh drawing tools, and task forms shown plainly.
class TestServices
{
public:
    TestServices() : TestServices(std::make_unique<TaskManager>(), nullptr) {}
    TestServices(const TestServices&) = delete;
    TestServices& operator=(const TestServices&) = delete;

private:
    TestServices(std::unique_ptr<TaskManager> own, TaskManager* shared)
        : m_ownTasks(std::move(own)), tasks(shared ? *shared : *m_ownTasks),
          appearance(platform::settings(), platform::notifications(), tasks),
          app{.tasks = tasks,
              .settings = platform::settings(),
              .clock = platform::clock(),
              .calendar = platform::calendar(),
              .mainThread = platform::mainThread(),
              .notifications = platform::notifications(),
              .credentials = platform::credentialStore(),
              .alerts = alerts,
              .openUrl =
                  [this](const QUrl& url) {
                      openedUrls.push_back(url);
                      return urlOpenerAnswer;
                  },
              .sound = sound,
              .screens = screens,
              .appearance = appearance,
              .drawing = drawing,
              .presentForm = [](QDialog* form) { form->show(); },
              .cloud = nullptr,
              .repeatRule = {},
              .setRepeatRule = {}}
    {
        sound.setSource(QString());
        appearance.setDesktopSchemeOverride(0);
    }

    std::unique_ptr<TaskManager> m_ownTasks;

public:
    TaskManager& tasks;
    RecordingAlerts alerts;
    /// Every address a screen opened, in order; the opener answers `urlOpenerAnswer`.
    std::vector<QUrl> openedUrls;
    bool urlOpenerAnswer = true;
    ui::SoundSlot sound;
    ui::ScreenRegistry screens;
    whiteboard::DrawingState drawing;
    ui::Appearance appearance;
    ui::AppServices app;
};

} // namespace tamsel::testing

#define TAMSEL_UI_TEST(Class)                                                                                          \
    static ::tamsel::testing::UiTestRegistration tamsel_ui_test_##Class(#Class, [] { return new Class; });
