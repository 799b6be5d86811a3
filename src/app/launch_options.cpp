#include "app/launch_options.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <ostream>

namespace tamsel {

namespace {

// After the options: what the manual page made from this help lists as its files and environment.
constexpr const char* kFilesAndEnvironment = R"(
Files:
  ~/Documents/tamsellist.txt              The task list (in the folder of 'xdg-user-dir DOCUMENTS')
  ~/Documents/tamselnotes.txt             The notes
  $XDG_CONFIG_HOME/tamsel/settings.json   The settings ('tamsel-cli config list --all' lists them)
  $XDG_DATA_HOME/tamsel/                  Contacts, the local cloud database and the whiteboard

Environment:
  TAMSEL_TRACE      When 1, trace output goes to standard error; when timing, only the
                    start-up timing lines (the first paint of the list)
  XDG_CONFIG_HOME   Where the settings folder is (default ~/.config)
  XDG_DATA_HOME     Where the data folder is (default ~/.local/share)
)";

// The options the application object reads itself; declared so that their values are not taken
// for stray arguments, and hidden from the help, which describes Tamsel's own options.
const char* const kQtOptionsWithValue[] = {
    "platform",    "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "style",  "stylesheet",
    "display",     "geometry",           "title",         "name"};
const char* const kQtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

void addHidden(QCommandLineParser& parser, const char* name, bool takesValue)
{
    QCommandLineOption option(QString::fromLatin1(name));
    if (takesValue)
        option.setValueName(QStringLiteral("value"));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
}

} // namespace

LaunchOptions parseLaunchOptions(int argc, char** argv, std::ostream& out, std::ostream& err)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Tamsel, a to-do list: tasks in a table with ten views, search and sorting, cloud "
                       "copies, contacts, schedules by SMS, a notes pad and a whiteboard. tamsel-cli(1) works "
                       "on the same task list from the command line. Home page: " TAMSEL_HOME_PAGE));
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    const QCommandLineOption file(QStringLiteral("file"),
                                  QStringLiteral("Open the task list file PATH instead of tamsellist.txt in "
                                                 "the documents folder."),
                                  QStringLiteral("PATH"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(file);
    for (const char* name : kQtOptionsWithValue)
        addHidden(parser, name, true);
    for (const char* name : kQtFlags)
        addHidden(parser, name, false);

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const QString program = QStringLiteral("tamsel");

    LaunchOptions options;
    if (!parser.parse(arguments)) {
        err << program.toStdString() << ": " << parser.errorText().toStdString() << "\n"
            << "Try 'tamsel --help' for the options.\n";
        options.exitStatus = 2;
        return options;
    }
    if (parser.isSet(help)) {
        // The parser names the program by argv[0] (or not at all before the application object
        // exists); the help shows the name users type.
        QString text = parser.helpText();
        const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
        text.replace(0, lineEnd, QStringLiteral("Usage: tamsel [options]"));
        out << text.toStdString() << kFilesAndEnvironment;
        options.exitStatus = 0;
        return options;
    }
    if (parser.isSet(version)) {
        out << program.toStdString() << ' ' << QCoreApplication::applicationVersion().toStdString() << '\n';
        options.exitStatus = 0;
        return options;
    }
    if (!parser.positionalArguments().isEmpty()) {
        err << program.toStdString() << ": unexpected argument '" << parser.positionalArguments().first().toStdString()
            << "'\n"
            << "Try 'tamsel --help' for the options.\n";
        options.exitStatus = 2;
        return options;
    }
    if (parser.isSet(file)) {
        const QString path = parser.value(file);
        if (path.isEmpty()) {
            err << program.toStdString() << ": --file needs a path\n";
            options.exitStatus = 2;
            return options;
        }
        options.taskFile = std::filesystem::path(path.toStdString());
    }
    return options;
}

} // namespace tamsel
