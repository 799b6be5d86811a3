// SPDX-License-Identifier: GPL-3.0-or-later
//
// The window on a system without libical and SQLite (hidden from this test process through
// TAMSEL_TEST_HIDE_LIBRARIES before anything opens them): the screens that need them say which
// package to install, and nothing is written.

#include "contacts/contact_store.h"
#include "ui/contacts/view_controller_client_mgmt.h"
#include "ui/main/view_controller.h"

#include "support/test_environment.h"
#include "ui/recording_alerts.h"
#include "ui/ui_test.h"
#include "ui/util/appearance.h"

#include <QAction>
#include <QApplication>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <memory>

using namespace tamsel;
using namespace tamsel::ui;

// Triggers the calendar export and import and opens the contact screen, then checks the notice
// each one gives and the files on disk. The variable naming the hidden libraries is set once
// before the first test and removed after the last. In between, init builds a new environment,
// services and main window for each test, and cleanup takes them down. The recording alerts supply
// the file name a test has chosen and keep the notices for the checks.
class MissingLibraryScreensTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<tamsel::testing::TestServices> m_services;
    std::unique_ptr<ViewController> m_window;

    std::filesystem::path home() const { return tamsel::testing::environment().home; }
    std::filesystem::path listPath() const { return tamsel::testing::environment().documents / "tamsellist.txt"; }
    tamsel::testing::RecordingAlerts& alerts() { return m_services->alerts; }

    // Finds the action by its object name. A failed QVERIFY leaves only this helper, but the test
    // is marked as failed all the same.
    void trigger(const char* action)
    {
        auto* a = m_window->findChild<QAction*>(action);
        QVERIFY(a);
        a->trigger();
    }

private slots:
    void initTestCase() { setenv("TAMSEL_TEST_HIDE_LIBRARIES", "libical.so.3,libsqlite3.so.0", 1); }
    void cleanupTestCase() { unsetenv("TAMSEL_TEST_HIDE_LIBRARIES"); }

    void init()
    {
        tamsel::testing::resetEnvironment();
        m_services = std::make_unique<tamsel::testing::TestServices>();
        // The list is written before the window is made, because the window takes its tasks from
        // it.
        tamsel::testing::writeBytes(listPath(), "1/5/24|Call back plumber||1.0|1.0|1.0|1.0|1/5/24|0|1|Open|Medium|"
                                                "KEY-PLUMBER|false|8|5|8|30|UnAssigned|UnAssigned^");
        m_window = std::make_unique<ViewController>(m_services->app);
        m_window->show();
        QCoreApplication::processEvents();
    }

    void cleanup()
    {
        // The window was built on the services' app, so it goes first.
        m_window.reset();
        m_services.reset();
        // The palette belongs to the application and would otherwise carry over into the next
        // test.
        QApplication::setPalette(Appearance::palette(false));
    }

    void calendarExportNamesThePackageAndWritesNoFile()
    {
        const auto ics = home() / "tasks.ics";
        alerts().nextFileName = QString::fromStdString(ics.string());
        trigger("exportTasks");
        QCOMPARE(alerts().notices.size(), 1);
        QVERIFY2(alerts().notices.last().contains("iCalendar export needs libical3: apt install libical3"),
                 qPrintable(alerts().notices.last()));
        QVERIFY(!std::filesystem::exists(ics));
    }

    void calendarImportNamesThePackageAndLeavesTheList()
    {
        const auto ics = home() / "in.ics";
        // The calendar holds one to-do, so there is something to import and an unchanged list
        // means the import was refused.
        tamsel::testing::writeBytes(ics, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nUID:A\r\nSUMMARY:New\r\n"
                                         "END:VTODO\r\nEND:VCALENDAR\r\n");
        const std::string before = tamsel::testing::readBytes(listPath());
        alerts().nextFileName = QString::fromStdString(ics.string());
        trigger("importTasks");
        QCOMPARE(alerts().notices.size(), 1);
        QVERIFY2(alerts().notices.last().contains("Nothing was imported"), qPrintable(alerts().notices.last()));
        QVERIFY2(alerts().notices.last().contains("iCalendar import needs libical3: apt install libical3"),
                 qPrintable(alerts().notices.last()));
        QCOMPARE(tamsel::testing::readBytes(listPath()), before);
    }

    void contactScreenNamesThePackageAndMakesNoStore()
    {
        ViewControllerClientMgmt screen(m_services->app);
        screen.show();
        // Retried, since the notice may come from the event loop after show() has returned.
        QTRY_COMPARE(alerts().notices.size(), 1);
        QVERIFY2(alerts().notices[0].contains("The contact store needs libsqlite3-0: apt install libsqlite3-0"),
                 qPrintable(alerts().notices[0]));
        // The screen still opens, with an empty table.
        QCOMPARE(screen.tableView()->model()->rowCount(), 0);
        QVERIFY(!std::filesystem::exists(contacts::PersistentContainer::defaultFile()));
    }
};

TAMSEL_UI_TEST(MissingLibraryScreensTest)
#include "missing_library_screens_test.moc"
