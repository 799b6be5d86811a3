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
#include <QCommandLineParser>
#include <QIcon>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>

namespace tamsel {

namespace {

constexpr const char* kMoreHelp = R"(
Files:
  ~/Documents/tamsellist.txt              The task list (in the folder of 'xdg-user-dir DOCUMENTS')
  ~/Documents/tamselnotes.txt             The notes
  $XDG_CONFIG_HOME/tamsel/settings.json   The settings ('tamsel-cli config list --all' lists them)
  $XDG_DATA_HOME/tamsel/                  Contacts, the local cloud database and the whiteboard

Environment:
  TAMSEL_TRACE      When 1, trace output goes to standard error
  XDG_CONFIG_HOME   Where the settings folder is (default ~/.config)
  XDG_DATA_HOME     Where the data folder is (default ~/.local/share)
)";

/// Answers --help and --version (and a wrong command line) without opening a window, so that they
/// work without a display; nothing when the window is to start.
std::optional<int> answerCommandLine(int argc, char** argv)
{
    bool asked = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        asked = asked || a == "--help" || a == "-h" || a == "--help-all" || a == "--version" || a == "-v";
    }
    if (!asked)
        return std::nullopt;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tamsel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TAMSEL_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Tamsel, a to-do list with clients, schedules by SMS, notes and a "
        "whiteboard. tamsel-cli(1) works on the same task list from the command line. Home page: " TAMSEL_HOME_PAGE));
    parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    // Qt's own options (-platform, -style, ...) are left for QApplication.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.parse(QCoreApplication::arguments());
    if (parser.isSet(version)) {
        std::printf("tamsel %s\n", TAMSEL_VERSION);
        return 0;
    }
    // The program's name rather than the path it was started by, so that the manual page made from
    // this help names it the same way wherever it was built.
    QString text = parser.helpText();
    text.replace(QCoreApplication::arguments().first(), QStringLiteral("tamsel"));
    std::printf("%s%s", qPrintable(text), kMoreHelp);
    return 0;
}

} // namespace

int runApplication(int argc, char** argv)
{
    if (auto status = answerCommandLine(argc, argv))
        return *status;

    // The web page window's WebEngine view shares OpenGL contexts with the widgets; Qt needs to be
    // told before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tamsel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tamsel"));
    QApplication::setApplicationVersion(QStringLiteral(TAMSEL_VERSION));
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
