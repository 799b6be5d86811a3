#include "app/application.h"

#include "app/desktop_opener.h"
#include "app/launch_options.h"
#include "app/qt_main_thread.h"
#include "app/screen_wiring.h"
#include "app/translations.h"
#include "cloud/cloud_sync.h"
#include "platform/secret_service_store.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "model/task_manager.h"
#include "ui/app_services.h"
#include "ui/main/view_controller.h"
#include "ui/tray/task_tray.h"
#include "ui/util/alerts.h"
#include "ui/util/appearance.h"
#include "ui/util/screens.h"
#include "ui/util/sound.h"
#include "whiteboard/drawing_state.h"

#include <QApplication>
#include <QDialog>
#include <QIcon>
#include <QLocale>
#include <QTimer>

#include <algorithm>
#include <iostream>
#include <memory>

namespace tamsel {

namespace {
// Name and version are known before the application object exists, for --version.
void nameProgram()
{
    QCoreApplication::setApplicationName(QStringLiteral("Tamsel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TAMSEL_VERSION));
    QCoreApplication::setOrganizationName(QStringLiteral("Tamsel"));
}

void nameApplication()
{
    QApplication::setApplicationDisplayName(QStringLiteral("Tamsel"));
    QApplication::setDesktopFileName(QStringLiteral("org.tamsel.Tamsel"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tamsel.svg")));
}
} // namespace

int runApplication(int argc, char** argv)
{
    nameProgram();
    // The user's language from the locale, read before the command line so that --help answers in it.
    Translations translations(QLocale::system());
    const LaunchOptions options = parseLaunchOptions(argc, argv, std::cout, std::cerr, &translations);
    if (options.exitStatus)
        return *options.exitStatus;

    // No Qt::AA_ShareOpenGLContexts here: the web page window makes the shared OpenGL context when it
    // first opens (app/web_page_module.cpp), so that the main window starts without OpenGL.
    QApplication app(argc, argv);
    nameApplication();
    translations.install();

    // The real services: everything the program asks of the platform is built here. The core still
    // reaches the platform through its accessors, so the screens get the very same instances.
    platform::setClock(std::make_shared<platform::SystemClock>());
    platform::setCalendar(std::make_shared<platform::Calendar>());
    platform::setSettings(std::make_shared<platform::Settings>(platform::Settings::defaultFile()));
    platform::setMainThread(std::make_shared<QtMainThread>(&app));
    // The desktop keyring when one answers; otherwise secrets stay in memory for this run only.
    if (auto keyring = std::make_shared<platform::SecretServiceStore>(); keyring->available())
        platform::setCredentialStore(keyring);

    TaskManager& tasks = taskManager();
    ui::MessageBoxAlerts alerts;
    ui::SoundSlot sound;
    ui::ScreenRegistry screens;
    ui::Appearance appearance(platform::settings(), platform::notifications(), tasks);
    whiteboard::DrawingState drawing;
    // One cloud sync over the window's store; each run opens the database the settings choose.
    cloud::CloudSync cloudSync(tasks);
    ui::AppServices services{
        .tasks = tasks,
        .settings = platform::settings(),
        .clock = platform::clock(),
        .calendar = platform::calendar(),
        .mainThread = platform::mainThread(),
        .notifications = platform::notifications(),
        .credentials = platform::credentialStore(),
        .alerts = alerts,
        .openUrl = &openWithDesktop,
        .sound = sound,
        .screens = screens,
        .appearance = appearance,
        .drawing = drawing,
        .presentForm = [](QDialog* form) { form->open(); },
        .cloud = &cloudSync,
        // The main window keeps the rules and fills these in.
        .repeatRule = {},
        .setRepeatRule = {},
    };

    // The look before the first window, so the list loads in the colours of the appearance.
    appearance.followDesktop();
    appearance.apply();

    registerScreens(services);

    ui::ViewController window(services, options.taskFile ? options.taskFile : TaskFile::defaultPath());
    // Closing the main window ends the program; the other windows close first, so those that
    // save on closing (the notes pad, the contact lists) do so. A window whose work could not be
    // saved may ask to stay open; the program then ends when the last window closes.
    QObject::connect(&window, &ui::ViewController::windowClosed, &app, [] {
        QTimer::singleShot(0, qApp, [] {
            QApplication::closeAllWindows();
            const auto windows = QApplication::topLevelWidgets();
            if (std::none_of(windows.begin(), windows.end(), [](QWidget* w) { return w->isVisible(); }))
                QApplication::quit();
        });
    });
    window.show();
    // The tray icon, where the desktop has a tray: Quick Add and today's next tasks.
    ui::TaskTray tray(services, window);
    if (options.newTask)
        QTimer::singleShot(0, &window, [&window] { window.openAddForm(); });
    return app.exec();
}

} // namespace tamsel
