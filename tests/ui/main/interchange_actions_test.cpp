// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/view_controller.h"

#include "model/task_manager.h"
#include "platform/services.h"
#include "support/test_environment.h"
#include "ui/recording_alerts.h"
#include "ui/ui_test.h"
#include "ui/util/appearance.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QTableView>
#include <QTest>

#include <filesystem>
#include <memory>

using namespace tamsel;
using namespace tamsel::ui;

namespace {

// Three tasks in start-date order; "Plan offsite" is hidden.
const char* const kList =
    "1/3/24|Renew domain||0.75|1.0|0.75|1.0|1/4/24|1|0|Closed|Low|KEY-DOMAIN|false|10|0|10|15|Tamsel|Lee^"
    "1/5/24|Call back plumber|kitchen sink|0.2|0.4|1.0|0.5|1/5/24|0|1|Open|Medium|KEY-PLUMBER|false|8|5|8|30|"
    "UnAssigned|UnAssigned^"
    "1/10/24|Plan offsite|Venue|1.0|0.75|0.875|1.0|1/20/24|0|1|Open|Medium|KEY-OFFSITE|true|13|0|17|0|Globex|Sam^";

} // namespace

// Runs the import and export actions of a real main window over a list file and checks the outcome
// in up to three places: the notices the recording alerts collect, the rows the table shows, and
// the bytes on disk. The alerts answer the file dialog with nextFileName, so a test sets it before
// it triggers the action. Each test starts from the same three tasks, of which the table shows two
// because one is hidden.
class InterchangeActionsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<tamsel::testing::TestServices> m_services;
    std::unique_ptr<ViewController> m_window;

    std::filesystem::path home() const { return tamsel::testing::environment().home; }
    std::filesystem::path listPath() const { return tamsel::testing::environment().documents / "tamsellist.txt"; }
    tamsel::testing::RecordingAlerts& alerts() { return m_services->alerts; }

    // The tests look at notices and files right after this returns, so an action must have
    // finished its work within trigger().
    void trigger(const char* action)
    {
        auto* a = m_window->findChild<QAction*>(action);
        QVERIFY(a);
        a->trigger();
    }

    // Reads column 3, the task name, from the table's model. Tasks the current view leaves out are
    // missing: at the start this gives two names, without "Plan offsite".
    QStringList rowNames() const
    {
        QStringList names;
        auto* model = m_window->findChild<QTableView*>("tblView")->model();
        for (int r = 0; r < model->rowCount(); ++r)
            names << model->index(r, 3).data().toString();
        return names;
    }

private slots:
    void init()
    {
        tamsel::testing::resetEnvironment();
        m_services = std::make_unique<tamsel::testing::TestServices>();
        // The list has to be on disk before the window is built, so that its first rows come from
        // this file.
        tamsel::testing::writeBytes(listPath(), kList);
        m_window = std::make_unique<ViewController>(m_services->app);
        m_window->show();
        QCoreApplication::processEvents();
    }

    void cleanup()
    {
        m_window.reset();
        m_services.reset();
        // The palette belongs to the application and outlives the window, so a changed one would
        // carry over into the next test.
        QApplication::setPalette(Appearance::palette(false));
    }

    void fileMenuHoldsImportAndExport()
    {
        QMenu* file = nullptr;
        // The menu is found by its visible title, so this expects the untranslated English window.
        for (QAction* a : m_window->menuBar()->actions())
            if (a->text() == QStringLiteral("&File"))
                file = a->menu();
        QVERIFY(file);
        QStringList names;
        for (QAction* a : file->actions())
            names << a->objectName();
        QVERIFY(names.contains("importTasks"));
        QVERIFY(names.contains("exportTasks"));
        QVERIFY(names.contains("exportCurrentView"));
    }

    void importMergesByKeyAndTellsTheCounts()
    {
        const auto csv = home() / "changes.csv";
        // The first row's key is in the list, so it updates that task; the second has an empty key
        // and becomes a new one. That makes 1 updated and 1 added, 2 in all.
        tamsel::testing::writeBytes(csv, "key,name,due\r\nKEY-PLUMBER,Call the plumber again,2024-01-06\r\n"
                                         ",Order parts,2024-01-08\r\n");
        alerts().nextFileName = QString::fromStdString(csv.string());
        trigger("importTasks");
        QCOMPARE(alerts().notices.size(), 1);
        QCOMPARE(alerts().notices.last(), QStringLiteral("Imported 2 tasks: 1 added, 1 updated"));
        QVERIFY(rowNames().contains("Call the plumber again"));
        QVERIFY(rowNames().contains("Order parts"));
        QVERIFY(!rowNames().contains("Call back plumber"));
        // Read back from disk to show that the import was also saved. The bars around a name make
        // the search match a whole field.
        const std::string file = tamsel::testing::readBytes(listPath());
        QVERIFY(file.find("|Call the plumber again|") != std::string::npos);
        QVERIFY(file.find("|Order parts|") != std::string::npos);
        QVERIFY(file.find("|Renew domain|") != std::string::npos); // nothing deleted
    }

    void aPeersCalendarImportsAndSaysWhatItPassedOver()
    {
        const auto ics = home() / "peer.ics";
        tamsel::testing::writeBytes(ics, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nUID:peer-1\r\n"
                                         "SUMMARY:From a peer\r\nCONCEPT:https://example.org/c\r\nFOO:bar\r\n"
                                         "not a property\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
        alerts().nextFileName = QString::fromStdString(ics.string());
        trigger("importTasks");
        QCOMPARE(alerts().notices.size(), 1);
        // Only the start is compared, because the notice goes on with the lines that were passed
        // over.
        QVERIFY2(alerts().notices.last().startsWith("Imported 1 task: 1 added"), qPrintable(alerts().notices.last()));
        QVERIFY2(alerts().notices.last().contains("line 8: not an iCalendar property"),
                 qPrintable(alerts().notices.last()));
        QVERIFY(rowNames().contains("From a peer"));
    }

    void badInputIsRefusedAndTheListStaysAsItWas()
    {
        const auto csv = home() / "bad.csv";
        tamsel::testing::writeBytes(csv, "name,due\r\nfine,2024-01-05\r\nbad,someday\r\n");
        alerts().nextFileName = QString::fromStdString(csv.string());
        trigger("importTasks");
        QCOMPARE(alerts().notices.size(), 1);
        QVERIFY2(alerts().notices.last().contains("Nothing was imported"), qPrintable(alerts().notices.last()));
        QVERIFY2(alerts().notices.last().contains("line 3"), qPrintable(alerts().notices.last()));
        // Compared byte for byte, so even rewriting the same tasks in another form would fail.
        QCOMPARE(tamsel::testing::readBytes(listPath()), std::string(kList));
        QCOMPARE(rowNames().size(), 2);
    }

    void exportWritesEverythingOrTheViewInTheChosenFormat()
    {
        const auto all = home() / "all.txt";
        alerts().nextFileName = QString::fromStdString(all.string());
        trigger("exportTasks");
        // Three, because a full export counts the hidden task too.
        QCOMPARE(alerts().notices.last(), QStringLiteral("Exported 3 tasks to ") + alerts().nextFileName);
        const std::string everything = tamsel::testing::readBytes(all);
        // todo.txt, with the hidden task
        QVERIFY(everything.find("key:KEY-OFFSITE color:1,0.75,0.875,1 hidden:true") != std::string::npos);
        // Whole numbers lose their decimals: the list's 0.2, 0.4, 1.0 and 0.5 come out as
        // 0.2,0.4,1,0.5.
        QVERIFY(everything.find("color:0.2,0.4,1,0.5") != std::string::npos);

        const auto view = home() / "view.json";
        alerts().nextFileName = QString::fromStdString(view.string());
        trigger("exportCurrentView");
        // Two, because the view leaves out the hidden task; its key must not appear in the file
        // either.
        QCOMPARE(alerts().notices.last(), QStringLiteral("Exported 2 tasks to ") + alerts().nextFileName);
        const std::string shown = tamsel::testing::readBytes(view);
        QVERIFY(shown.find("\"key\": \"KEY-PLUMBER\"") != std::string::npos);
        QVERIFY(shown.find("KEY-OFFSITE") == std::string::npos);
    }

    void aFileOfNoKnownFormatIsNotWritten()
    {
        const auto doc = home() / "tasks.doc";
        alerts().nextFileName = QString::fromStdString(doc.string());
        trigger("exportTasks");
        QVERIFY(alerts().notices.last().contains(".ics, .csv, .json or .txt"));
        // The refusal has to come before the file is opened for writing, or an empty tasks.doc
        // would be left behind.
        QVERIFY(!std::filesystem::exists(doc));
    }
};

TAMSEL_UI_TEST(InterchangeActionsTest)
#include "interchange_actions_test.moc"
