#include "app/application.h"

#include "app/qt_main_thread.h"
#include "app/screen_wiring.h"
#include "platform/secret_service_store.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "ui/main/view_controller.h"
#include "ui/util/alerts.h"
#include "ui/util/appearance.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

#include <memory>

namespace tamsel {

int runApplication(int argc, char** argv)
{
    // The web page window's WebEngine view shares OpenGL contexts with the widgets; Qt needs to be
    // told before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tamsel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tamsel"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    QApplication::setOrganizationName(QStringLiteral("Tamsel"));
    QApplication::setDesktopFileName(QStringLiteral("tamsel"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tamsel.svg")));

    // The real services: everything the program asks of the platform is built here.
    platform::setClock(std::make_shared<platform::SystemClock>());
    platform::setCalendar(std::make_shared<platform::Calendar>());
    platform::setSettings(std::make_shared<platform::Settings>(platform::Settings::defaultFile()));
    platform::setMainThread(std::make_shared<QtMainThread>(&app));
    ui::setAlerts(std::make_shared<ui::MessageBoxAlerts>());
    // The desktop keyring when one answers; otherwise secrets stay in memory for this run only.
    if (auto keyring = std::make_shared<platform::SecretServiceStore>(); keyring->available())
        platform::setCredentialStore(keyring);

    // The look before the first window, so the list loads in the colours of the appearance.
    ui::Appearance& appearance = ui::Appearance::instance();
    appearance.followDesktop();
    appearance.apply();

    registerScreens();

    ui::ViewController window;
    // Closing the main window ends the program; the other windows close first, so those that
    // save on closing (the notes pad) do so.
    QObject::connect(&window, &ui::ViewController::windowClosed, &app, [] {
        QTimer::singleShot(0, qApp, [] {
            QApplication::closeAllWindows();
            QApplication::quit();
        });
    });
    window.show();
    return app.exec();
}

} // namespace tamsel
