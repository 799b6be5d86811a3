// SPDX-License-Identifier: GPL-3.0-or-later
// The window in the user's language. `i18n_tests de` and `i18n_tests en` run the same checks under the
// locale CTest sets (LANG=de_DE.UTF-8, LANG=C) and expect German or English; the translations are
// loaded exactly as the program loads them. `i18n_tests catalogue FILE.ts` checks that a translation
// file holds a finished translation of every text of the sources.

#include "app/launch_options.h"
#include "app/screen_wiring.h"
#include "app/translations.h"
#include "interchange/import_result.h"
#include "messaging/messaging_settings.h"
#include "model/task_columns.h"
#include "model/task_manager.h"
#include "platform/message.h"
#include "platform/notification_center.h"
#include "support/test_environment.h"
#include "ui/main/view_controller.h"
#include "ui/util/core_text.h"
#include "ui/menu_keys.h"
#include "ui/window_keys.h"
#include "ui/ui_test.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QStyleFactory>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

using namespace tamsel;

// Builds a real main window for each test function and compares its texts with the English or the
// German half of a pair, so one set of checks serves both runs. main creates the object once,
// after the translations are installed; init and cleanup then give every test its own services and
// window. Widgets and actions are looked up by object name, because their visible texts are what
// is being tested and change with the language.
class WindowLanguageTest : public QObject
{
    Q_OBJECT

public:
    WindowLanguageTest(const Translations& translations, bool german) : m_translations(translations), m_german(german)
    {
    }

private:
    // Held by reference, so the Translations object must outlive the test. In main it is declared
    // before the test object and is therefore destroyed after it.
    const Translations& m_translations;
    const bool m_german;
    // Declared before m_window because the window is built on m_services->app; members are
    // destroyed in reverse order, so the window goes first here too.
    std::unique_ptr<tamsel::testing::TestServices> m_services;
    std::unique_ptr<ui::ViewController> m_window;

    /// The text expected in this run's language.
    QString expected(const char* english, const char* german) const
    {
        // Decoded as UTF-8 because the German texts hold umlauts, the ellipsis character and
        // German quotation marks.
        return QString::fromUtf8(m_german ? german : english);
    }
    QAction* action(const char* name) const { return m_window->findChild<QAction*>(name); }

private slots:
    void init()
    {
        // The environment is reset first, so that the services and the window start from the reset
        // state; the services must exist before the window, which takes their app.
        tamsel::testing::resetEnvironment();
        m_services = std::make_unique<tamsel::testing::TestServices>();
        m_window = std::make_unique<ui::ViewController>(m_services->app);
        m_window->show();
    }

    void cleanup()
    {
        // The window goes before the services it was built on.
        m_window.reset();
        m_services.reset();
    }

    // Qt Test runs the slots in the order of their declaration, so a locale that did not take
    // effect shows here before the text comparisons that depend on it.
    void theLocaleChoosesTheTranslation() { QCOMPARE(m_translations.language(), expected("", "de")); }

    void menusAndControlsSpeakTheLanguage()
    {
        // Comparing the whole list also checks the number and order of the top menus, and the &
        // marks put each mnemonic on the letter meant for that language.
        QStringList titles;
        for (QAction* top : m_window->menuBar()->actions())
            titles << top->text();
        const QStringList german{"&Datei", "&Bearbeiten", "&Cloud", "&Ansicht", "&Fenster", "&Hilfe"};
        const QStringList english{"&File", "&Edit", "&Cloud", "&View", "&Window", "&Help"};
        QCOMPARE(titles, m_german ? german : english);

        QCOMPARE(action("addTask")->text(), expected("&New Task...", "&Neue Aufgabe …"));
        // The object name must match letter for letter the one the window sets, "UpdateFromCoud"
        // included.
        QCOMPARE(action("UpdateFromCoud")->text(), expected("P&ull from Cloud...", "Aus der Cloud &holen …"));
        QCOMPARE(action("view9")->text(), expected("Due Today", "Heute fällig"));
        QCOMPARE(m_window->findChild<QPushButton*>("cloneButton")->text(), expected("Clone", "Duplizieren"));
        QCOMPARE(m_window->findChild<QComboBox*>("viewSelection")->itemText(1),
                 expected("Open Tasks", "Offene Aufgaben"));
        // The column titles are the core's names, translated where the table shows them.
        auto* table = m_window->findChild<QTableView*>("tblView");
        QCOMPARE(table->model()->headerData(9, Qt::Horizontal).toString(), expected("Due Date", "Fällig am"));
        // The tool tip is a text of its own with the translated title put into it: "Fällig am"
        // appears within German quotation marks.
        QCOMPARE(table->model()->headerData(9, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 expected("Sort by Due Date", "Nach „Fällig am“ sortieren"));
        // The list is empty here, and a count of zero takes the plural form in both languages.
        QCOMPARE(m_window->findChild<QLabel*>("statusMessage")->text(), expected("0 tasks", "0 Aufgaben"));
    }

    void theCoresFixedMessagesAreTranslatedAndComposedOnesKept()
    {
        auto* status = m_window->findChild<QLabel*>("statusMessageLabel");
        // Only the plain English text is set. The comparison follows the post at once, so the
        // label has to be updated before post returns.
        m_services->tasks.lastMessage = "----iCloud:User is NOT Logged In----";
        platform::notifications().post(platform::kUpdateNotification);
        QCOMPARE(status->text(), expected("----iCloud:User is NOT Logged In----", "----iCloud: Nicht angemeldet----"));
        // The values are already filled in, so this text equals no fixed source text, and the
        // German run expects the English unchanged as well.
        const std::string composed = "----iCloud:Push stopped (E42), 3 of 7 task(s) not saved----";
        m_services->tasks.lastMessage = composed;
        platform::notifications().post(platform::kUpdateNotification);
        QCOMPARE(status->text(), QString::fromStdString(composed));
    }

    void theCoresComposedMessagesAreTranslatedWithTheirArguments()
    {
        using platform::Message;
        // The pattern is kept apart from its arguments, so the translation is found by the text
        // with %1, %2 and %3, and E42, 3 and 7 are put in afterwards.
        const Message stopped{"----iCloud:Push stopped (%1), %2 of %3 task(s) not saved----",
                              {std::string("E42"), std::string("3"), std::string("7")}};
        QCOMPARE(ui::messageText(stopped),
                 expected("----iCloud:Push stopped (E42), 3 of 7 task(s) not saved----",
                          "----iCloud: Senden angehalten (E42), 3 von 7 Aufgabe(n) nicht gespeichert----"));
        // A message inside a message, and the literal inside that, as they are.
        const Message accepted{"Accepted (%1)", {Message{"HTTP %1", {std::string("201")}}}};
        // The inner message is resolved first: "HTTP %1" with 201 gives "HTTP 201", which then
        // takes the place of %1 in "Accepted (%1)".
        QCOMPARE(ui::messageText(accepted), expected("Accepted (HTTP 201)", "Angenommen (HTTP 201)"));
        // An import's refusal keeps its English for the command line.
        const interchange::ImportError refused(Message{"record %1: not an object", {std::string("3")}});
        QCOMPARE(std::string(refused.what()), std::string("record 3: not an object"));
        // reasonText gets both the English sentence and the message it was composed from; the
        // German sentence needs the message, with its pattern and its argument 3.
        QCOMPARE(ui::reasonText(refused.what(), refused.message()),
                 expected("record 3: not an object", "Datensatz 3: kein Objekt"));
        // Why sending is off, as the sending window says it.
        QCOMPARE(ui::reasonText(messaging::accountProblem(), messaging::accountProblemMessage()),
                 expected("messaging is switched off", "der SMS-Versand ist ausgeschaltet"));
        // The status line shows the message while it is what the store's English says.
        auto* status = m_window->findChild<QLabel*>("statusMessageLabel");
        // The text is taken from the same message as the parts, so the two agree word for word. If
        // only one of them were changed, the check below would no longer exercise the translated
        // form.
        m_services->tasks.lastMessage = stopped.text();
        m_services->tasks.lastMessageParts = stopped;
        platform::notifications().post(platform::kUpdateNotification);
        // Comparing with messageText is enough here, since its German wording was checked
        // literally at the start of this test.
        QCOMPARE(status->text(), ui::messageText(stopped));
        QCOMPARE(m_window->findChild<QTableView*>("tblView")->model()->rowCount(), 0);
    }

    void qtsOwnButtonsFollow()
    {
        // The texts of standard buttons come from Qt's own catalogue, which is installed
        // separately from the program. Only the German run needs that file, so only that run can
        // be skipped.
        const QString qtGerman = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_de.qm";
        if (m_german && !QFile::exists(qtGerman))
            QSKIP("Qt's German translation is not installed (Debian: qt6-translations-l10n)");
        QDialogButtonBox box(QDialogButtonBox::Cancel);
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), expected("Cancel", "Abbrechen"));
    }

    void everyMenuItemHasItsOwnMnemonic()
    {
        // Within one menu (and along the menu bar) a mnemonic opens one item; two items with the
        // same letter make the key cycle between them instead.
        const QString problem = testing::menuKeyProblem(m_window->menuBar());
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // Takes the main window first, then opens six further windows one at a time through their menu
    // actions. Each is found among the visible top-level widgets, measured, checked for its keys
    // and closed before the next. Longer translated texts widen a layout, so a window can fit in
    // one language and not in the other.
    void everyWindowFitsTheScreenAndIsReachedByTheKeyboard()
    {
        // A 1280 by 800 screen, less the window manager's frame and a panel.
        const QSize screen(1280 - 10, 800 - 60);
        // The size hint is what the layout needs for its texts; minimumWidth, checked next, is a
        // limit set explicitly on the window. Either one could keep the window from shrinking to
        // the screen.
        QVERIFY2(m_window->minimumSizeHint().width() <= screen.width(),
                 qPrintable(QString::number(m_window->minimumSizeHint().width())));
        QVERIFY(m_window->minimumWidth() <= screen.width());
        tamsel::registerScreens(m_services->app);
        // Emitting the signal runs whatever is connected to a menu's opening without popping the
        // menu up. It comes before the triggers below, since a disabled action ignores trigger().
        for (QMenu* menu : m_window->findChildren<QMenu*>())
            emit menu->aboutToShow();
        for (const char* name : {"openMessagingSettings", "openClients", "openTeamMembers", "openCloudSettings",
                                 "openSendSchedule", "openWhiteboard"}) {
            // The window must be visible by the time trigger() returns, because the search below
            // runs at once; a dialog with its own event loop would hold the test here.
            action(name)->trigger();
            QWidget* window = nullptr;
            // Menus are top-level widgets too and are passed over. The last match wins, so the
            // result is certain only while one other window is open.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w != m_window.get() && !qobject_cast<QMenu*>(w))
                    window = w;
            QVERIFY2(window, name);
            QVERIFY2(window->minimumSizeHint().width() <= screen.width() &&
                         window->minimumSizeHint().height() <= screen.height(),
                     name);
            const QString problem = testing::windowKeyProblem(window);
            QVERIFY2(problem.isEmpty(), qPrintable(QString::fromLatin1(name) + ": " + problem));
            // Closed before the next name is tried, or the window still showing could be taken for
            // the next one. processEvents lets events posted by the closing run first.
            window->close();
            QCoreApplication::processEvents();
        }
    }

    void theHelpAnswersInTheLanguage()
    {
        // argv needs writable character pointers, which string literals do not give; the two
        // strings own the buffers and must live as long as argv is used.
        std::string program = "tamsel", option = "--help";
        char* argv[] = {program.data(), option.data()};
        std::ostringstream out, err;
        const LaunchOptions options = parseLaunchOptions(2, argv, out, err, &m_translations);
        // The optional holds a value, 0: asking for help ends the program with success.
        QCOMPARE(options.exitStatus, std::optional<int>(0));
        const QString help = QString::fromStdString(out.str());
        // Only fragments are looked for, so other help lines can change freely. "--file <PATH>" is
        // expected to read the same in both languages.
        for (const char* part : {m_german ? "Aufruf: tamsel [Optionen]" : "Usage: tamsel [options]",
                                 m_german ? "Diese Hilfe anzeigen und beenden." : "Show this help and exit.",
                                 m_german ? "Umgebung:" : "Environment:", "--file <PATH>"})
            QVERIFY2(help.contains(QString::fromUtf8(part)), qPrintable(help));
    }
};

// Checks the translation file itself, without a window or loaded translations. One slot has
// lupdate merge the current source texts into a temporary copy, then reads that copy as XML and
// lists each entry that needs work.
class TranslationCatalogueTest : public QObject
{
    Q_OBJECT

public:
    explicit TranslationCatalogueTest(QString shippedFile) : m_shipped(std::move(shippedFile)) {}

private:
    // Only copied from and named in the failure message, so a run leaves the shipped file as it
    // was.
    QString m_shipped;

private slots:
    void everyTextOfTheSourcesHasAFinishedTranslation()
    {
        // lupdate brings a copy of the shipped file up to date with the sources, as the
        // update_translations target does: a text the file lacks comes in unfinished, a text the
        // sources lost is marked vanished.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString copy = dir.filePath(QFileInfo(m_shipped).fileName());
        QVERIFY(QFile::copy(m_shipped, copy));
        // QFile::copy carries the permissions over, so the copy of a read-only file would be
        // read-only as well, and lupdate has to write to it.
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        QProcess lupdate;
        // The relative src paths below are resolved from here, wherever the test was started.
        lupdate.setWorkingDirectory(TAMSEL_SOURCE_DIR);
        // The alias makes lupdate collect TAMSEL_MESSAGE texts as it does those of
        // QT_TRANSLATE_NOOP. Texts in a directory that is not listed count as gone from the
        // sources, so a new directory with texts must be added here.
        lupdate.start(TAMSEL_LUPDATE, {"-silent", "-locations", "none", "-tr-function-alias",
                                       "QT_TRANSLATE_NOOP+=TAMSEL_MESSAGE", "-I", "src", "src/ui", "src/app",
                                       "src/model", "src/cloud", "src/messaging", "src/interchange", "-ts", copy});
        // Also false when lupdate could not be started, not just when it takes longer than a
        // minute.
        QVERIFY(lupdate.waitForFinished(60000));
        QVERIFY2(lupdate.exitCode() == 0, lupdate.readAllStandardError().constData());

        QFile file(copy);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        QStringList missing;
        QString context, source, comment, translationType;
        bool translated = false;
        int messages = 0;
        // atEnd() is also true after a parse error, so a malformed file ends the loop; hasError()
        // is asked afterwards.
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                const auto name = xml.name();
                // The context name comes once, ahead of its messages, and so is kept from one
                // message to the next.
                if (name == QLatin1String("name"))
                    context = xml.readElementText();
                else if (name == QLatin1String("message")) {
                    source.clear();
                    // A comment is optional; without this, a message that has none would be listed
                    // with the comment of an earlier one.
                    comment.clear();
                    translated = false;
                } else if (name == QLatin1String("source"))
                    source = xml.readElementText();
                else if (name == QLatin1String("comment"))
                    comment = xml.readElementText();
                else if (name == QLatin1String("translation")) {
                    // A finished translation carries no type attribute and gives an empty string
                    // here.
                    translationType = xml.attributes().value("type").toString();
                    // Either the text itself or, for a %n text, every one of its forms.
                    bool anyForm = false, everyForm = true;
                    QString text;
                    // Reads on to the end tag of this translation, after which the outer loop goes
                    // on towards the end of the message. The atEnd() test stops it in a file that
                    // breaks off.
                    while (!(xml.isEndElement() && xml.name() == QLatin1String("translation")) && !xml.atEnd()) {
                        xml.readNext();
                        // Characters can arrive in several pieces, so they are joined. In a %n
                        // text the white space between the forms lands here too, which is why text
                        // is ignored once a form was seen.
                        if (xml.isCharacters())
                            text += xml.text();
                        if (xml.isStartElement() && xml.name() == QLatin1String("numerusform")) {
                            anyForm = true;
                            // One empty form is enough to fail the text: with the forms "1
                            // Aufgabe" and "", everyForm goes from true to false and stays false
                            // whatever follows.
                            everyForm = !xml.readElementText().isEmpty() && everyForm;
                        }
                    }
                    translated = anyForm ? everyForm : !text.trimmed().isEmpty();
                }
            } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
                // Judged at the end tag, when source, comment and translation have all been read.
                ++messages;
                const QString what = context + " | " + source + (comment.isEmpty() ? "" : " (" + comment + ")");
                // Tested first, so that an entry the sources lost is reported as such even when
                // its translation is empty.
                if (translationType == "vanished" || translationType == "obsolete")
                    missing << "no longer in the sources: " + what;
                else if (translationType == "unfinished" || !translated)
                    missing << "not translated: " + what;
            }
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        // Without this, a run that collected no texts at all would leave the list empty and pass.
        QVERIFY2(messages > 0, "lupdate found no texts");
        // Each on a line of its own: a test failure's message is cut at a length far below this list's.
        for (const QString& m : missing)
            std::printf("%s\n", qPrintable(QString(m).replace('\n', QStringLiteral("\\n"))));
        QVERIFY2(missing.isEmpty(), qPrintable(QString::number(missing.size()) + " message(s) of " + m_shipped +
                                               " need work (listed above)"));
    }
};

namespace {

/// The locale variables as CTest set them; the test environment pins its own, and the translations
/// must see these.
struct LocaleVariables
{
    // nullopt stands for a variable that was not set, which is different from one set to an empty
    // text.
    std::vector<std::pair<const char*, std::optional<std::string>>> values;
    LocaleVariables()
    {
        for (const char* name : {"LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES"}) {
            // Copied into a string at once, because a later setenv or unsetenv may invalidate the
            // pointer getenv returns.
            const char* v = std::getenv(name);
            values.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
        }
    }
    void restore() const
    {
        // A variable that was unset is removed again, or the value pinned by the test environment
        // would stay and could choose the language.
        for (const auto& [name, value] : values) {
            if (value)
                ::setenv(name, value->c_str(), 1);
            else
                ::unsetenv(name);
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    // The catalogue mode needs a file name as well; without it the usage text is shown and the
    // program ends with status 2, before a QApplication exists.
    if (mode != "de" && mode != "en" && !(mode == "catalogue" && argc > 2)) {
        std::fprintf(stderr, "usage: i18n_tests de|en [QTest options] | catalogue FILE.ts\n");
        return 2;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Chromium, inside Qt WebEngine, does not start as root with its sandbox on. The final 0 keeps
    // a value the caller has already set.
    if (::geteuid() == 0)
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    // The order matters: the variables are saved before the reset replaces them, and put back
    // before the QApplication and QLocale::system() read the locale.
    const LocaleVariables locale;
    tamsel::testing::resetEnvironment();
    locale.restore();
    QApplication app(argc, argv);
    // A fixed style keeps the measured window sizes independent of the desktop's own style.
    QApplication::setStyle(QStyleFactory::create("Fusion"));

    // The mode is left out of what Qt Test receives, since it would take "de" for the name of a
    // test function to run.
    std::vector<char*> args{argv[0]};
    if (mode == "catalogue") {
        TranslationCatalogueTest test(QString::fromLocal8Bit(argv[2]));
        return QTest::qExec(&test, static_cast<int>(args.size()), args.data());
    }
    // As the program does: the translations for the system locale, installed before any screen.
    Translations translations(QLocale::system());
    // Must come before any window is built, because widgets take their texts while they are
    // constructed.
    translations.install();
    // Starts behind the mode: "i18n_tests de -v2" hands Qt Test the program name and -v2.
    for (int i = 2; i < argc; ++i)
        args.push_back(argv[i]);
    WindowLanguageTest test(translations, mode == "de");
    return QTest::qExec(&test, static_cast<int>(args.size()), args.data());
}

#include "translation_test.moc"
