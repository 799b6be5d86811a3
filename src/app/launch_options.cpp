// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/launch_options.h"

#include "app/translations.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <ostream>

namespace tamsel {

namespace {

// Turns argv into a LaunchOptions value, or into text on a stream plus an exit status.
// parseLaunchOptions declares Tamsel's own options and the ones Qt reads, parses once, then looks
// at the outcomes in a fixed order: parse error, help, version, stray argument, file, new task.
// The first four, and an empty file path, return early with exitStatus set; otherwise it stays
// unset and the caller can go on to the window. The process is not ended here, and Tamsel's own
// messages go through one lookup that falls back to the English source.
constexpr const char* kContext = "tamsel::LaunchOptions";

// After the options: what the manual page made from this help lists as its files and environment.
constexpr const char* kFilesAndEnvironment = QT_TRANSLATE_NOOP(
    "tamsel::LaunchOptions",
    "Files:\n"
    "  ~/Documents/tamsellist.txt              The task list (in the folder of 'xdg-user-dir DOCUMENTS')\n"
    "  ~/Documents/tamselnotes.txt             The notes\n"
    "  $XDG_CONFIG_HOME/tamsel/settings.json   The settings ('tamsel-cli config list --all' lists them)\n"
    "  $XDG_DATA_HOME/tamsel/                  Contacts, the local cloud database and the whiteboard\n"
    "\n"
    "Environment:\n"
    "  TAMSEL_TRACE      When 1, trace output goes to standard output; when timing, only the\n"
    "                    start-up timing lines (the first paint of the list)\n"
    "  TAMSEL_CALDAV_PASSWORD\n"
    "                    The CalDAV password, where no keyring keeps it\n"
    "  XDG_CONFIG_HOME   Where the settings folder is (default ~/.config)\n"
    "  XDG_DATA_HOME     Where the data folder is (default ~/.local/share)\n"
    "  HOME              The home folder, the base of the defaults above\n");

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
    // The value name is what makes the parser take a value along: with it, "-style fusion" is one
    // option and its value; without it, "fusion" would be left over as a stray argument and
    // refused.
    if (takesValue)
        option.setValueName(QStringLiteral("value"));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
}

} // namespace

LaunchOptions parseLaunchOptions(int argc, char** argv, std::ostream& out, std::ostream& err,
                                 const Translations* translations)
{
    // The lookup uses kContext, so the context written in each QT_TRANSLATE_NOOP has to be the
    // same string; the macro only marks the literal for extraction and hands it back unchanged. A
    // placeholder such as %1 is filled in after the lookup, because translations are keyed by the
    // source text.
    const auto text = [translations](const char* source) {
        return translations ? translations->translate(kContext, source) : QString::fromUtf8(source);
    };
    const auto say = [](std::ostream& to, const QString& text) { to << text.toStdString(); };
    const QString program = QStringLiteral("tamsel");
    const QString tryHelp =
        text(QT_TRANSLATE_NOOP("tamsel::LaunchOptions", "Try '%1 --help' for the options.")).arg(program) + u'\n';

    QCommandLineParser parser;
    parser.setApplicationDescription(
        text(QT_TRANSLATE_NOOP(
                 "tamsel::LaunchOptions",
                 "Tamsel, a to-do list: tasks in a table with eleven views, a week view, search and sorting, cloud "
                 "copies, contacts, schedules by SMS, a notes pad and a whiteboard. tamsel-cli(1) works "
                 "on the same task list from the command line. Home page: %1"))
            .arg(QStringLiteral(TAMSEL_HOME_PAGE)));
    // A word after a single dash is one long option: "-platform" means "--platform", not the
    // letters p, l, a and so on.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  text(QT_TRANSLATE_NOOP("tamsel::LaunchOptions", "Show this help and exit.")));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     text(QT_TRANSLATE_NOOP("tamsel::LaunchOptions", "Show the version and exit.")));
    // The value's name stays PATH in every language: it is what the manual page and scripts quote.
    const QCommandLineOption file(
        QStringLiteral("file"),
        text(QT_TRANSLATE_NOOP("tamsel::LaunchOptions", "Open the task list file PATH instead of tamsellist.txt in "
                                                        "the documents folder.")),
        QStringLiteral("PATH"));
    const QCommandLineOption newTask(
        QStringLiteral("new-task"),
        text(QT_TRANSLATE_NOOP("tamsel::LaunchOptions", "Open the New Task form as the window starts.")));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(file);
    parser.addOption(newTask);
    for (const char* name : kQtOptionsWithValue)
        addHidden(parser, name, true);
    for (const char* name : kQtFlags)
        addHidden(parser, name, false);

    QStringList arguments;
    // argv[0] goes in as well: the parser takes the first entry for the program name and skips it.
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    LaunchOptions options;
    // parse() reports failure and returns, where process() would print and end the program. An
    // unknown option is caught here, before help is looked at, so "--help --nope" gives status 2
    // and no help.
    if (!parser.parse(arguments)) {
        say(err, program + QStringLiteral(": ") + parser.errorText() + u'\n' + tryHelp);
        options.exitStatus = 2;
        return options;
    }
    if (parser.isSet(help)) {
        // The parser names the program by argv[0] (or not at all before the application object
        // exists), and writes its own headings before any translator can be installed: the help
        // shows the name users type, and the headings in the user's language.
        QString helpText = parser.helpText();
        const qsizetype lineEnd = helpText.indexOf(QLatin1Char('\n'));
        helpText.replace(0, lineEnd,
                         text(QT_TRANSLATE_NOOP("tamsel::LaunchOptions", "Usage: %1 [options]")).arg(program));
        // The pattern matches the heading as a whole line, and both line breaks are put back.
        helpText.replace(QStringLiteral("\nOptions:\n"),
                         u'\n' + text(QT_TRANSLATE_NOOP("tamsel::LaunchOptions", "Options:")) + u'\n');
        say(out, helpText + u'\n' + text(kFilesAndEnvironment));
        options.exitStatus = 0;
        return options;
    }
    if (parser.isSet(version)) {
        say(out, program + u' ' + QCoreApplication::applicationVersion() + u'\n');
        options.exitStatus = 0;
        return options;
    }
    // Tested after help and version, so "--help extra" still shows the help. Only the first stray
    // argument is named.
    if (!parser.positionalArguments().isEmpty()) {
        say(err, program + QStringLiteral(": ") +
                     text(QT_TRANSLATE_NOOP("tamsel::LaunchOptions", "unexpected argument '%1'"))
                         .arg(parser.positionalArguments().first()) +
                     u'\n' + tryHelp);
        options.exitStatus = 2;
        return options;
    }
    if (parser.isSet(file)) {
        const QString path = parser.value(file);
        // A missing value has already failed in parse(); this catches one given as empty, as in
        // "--file=", which would otherwise put an empty path in taskFile. When the option is
        // repeated, value() gives the last one.
        if (path.isEmpty()) {
            say(err, program + QStringLiteral(": ") +
                         text(QT_TRANSLATE_NOOP("tamsel::LaunchOptions", "--file needs a path")) + u'\n');
            options.exitStatus = 2;
            return options;
        }
        options.taskFile = std::filesystem::path(path.toStdString());
    }
    // Reached only when the command line is accepted, so exitStatus is still unset here.
    options.newTask = parser.isSet(newTask);
    return options;
}

} // namespace tamsel
