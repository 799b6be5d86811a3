// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/editor/view_controller_add.h"
#include "ui/editor/view_controller_edit.h"

#include "model/task_file.h"
#include "model/task_manager.h"
#include "platform/services.h"
#include "support/test_environment.h"
#include "ui/editor/task_color_well.h"
#include "ui/recording_alerts.h"
#include "ui/ui_test.h"
#include "ui/util/appearance.h"
#include "ui/util/share_menu.h"
#include "ui/util/ui_util_qt.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>

#include <memory>

using namespace tamsel;
using namespace tamsel::ui;
using tamsel::testing::kTestNow;
using tamsel::testing::RecordingAlerts;

namespace {
// Drives the add and edit task forms through their own widgets and checks what comes out in the
// pickers, the task store, the alerts and the clipboard. Tests of the edit form first store and
// select a task, because that form shows whatever task is selected, and only then open the form.
// Controls are found by object name, changed as a user would change them or set directly, and the
// outcome is read back. Offsets are plain seconds added to a time point, so kDay is 24 * 3600 =
// 86400.
constexpr double kHour = 3600.0;
constexpr double kDay = 24 * kHour;
// Black and white each play two parts below: in light mode the description text is black and the
// add form's default task colour is white, and in dark mode the two swap.
const Color kBlack{0.0, 0.0, 0.0, 1.0};
const Color kWhite{1.0, 1.0, 1.0, 1.0};
const Color kRed{1.0, 0.0, 0.0, 1.0};
} // namespace

// Qt Test runs init() before and cleanup() after every test slot, and again for each row supplied
// by a matching _data slot. All of them share one object of this class, so a member that init()
// does not reset would carry its value into the next test or row.
class TaskFormsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<tamsel::testing::TestServices> m_services;
    // Points into m_services and owns nothing, so it is valid only from init() until cleanup()
    // resets the services.
    RecordingAlerts* m_alerts = nullptr;
    // Counts reload notifications since init(). Saving through a form is expected to raise it by
    // exactly one.
    int m_reloads = 0;
    platform::NotificationCenter::Token m_reloadObserver = 0;

    // Finds a control anywhere below the form by object name and type; a control of the right name
    // but another type counts as missing. A missing control ends the whole run through qFatal,
    // which is why callers use the result without a null check.
    template <typename T> static T* child(QWidget* form, const char* name)
    {
        T* w = form->findChild<T*>(QString::fromLatin1(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }

    /// A stored task, selected, as the main window leaves the store before opening the edit form.
    void selectStoredTask(TimePoint date, TimePoint due, const Color& color = kRed)
    {
        // The values are picked so that a save or a reset that loses one shows up: the hidden flag
        // is true, the times are 14:00 to 15:30, and the priority is number 2, "High". The status
        // is number 0, "Open". The first argument is left empty and the key to look up is the one
        // addTask returns.
        const std::string key = m_services->tasks.addTask("", date, "Invoice Globex", "December hours", color, due, 0,
                                                          2, "Open", "High", true, 14, 0, 15, 30, "Globex", "Dana");
        // Called for its side effect: it makes the new task the one selectedTask() returns, which
        // the edit form reads.
        m_services->tasks.findTask(key);
    }

    // Builds and shows a form. Any kind other than "add" gives the edit form, which needs a
    // selected task beforehand.
    std::unique_ptr<TaskForm> makeForm(const QString& kind)
    {
        std::unique_ptr<TaskForm> form;
        if (kind == QLatin1String("add"))
            form = std::make_unique<ViewControllerAdd>(m_services->app);
        else
            form = std::make_unique<ViewControllerEdit>(m_services->app);
        // The unique_ptr owns the form. If closing also deleted it, the tests that call
        // isVisible() after a submit would touch a dead object and the pointer would delete it a
        // second time.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->show();
        return form;
    }

    /// A task starting and due on the 10th of January, selected for the edit form.
    const TimePoint kTenth = fromQDateTime(QDateTime(QDate(2024, 1, 10), QTime(9, 0)));

    /// The edit form's due date with the focus and its two day digits selected, as a user dragging
    /// over them leaves it, for a task starting and due on the 10th.
    QDateTimeEdit* startTypingTheDueDay(QWidget* form)
    {
        auto* due = child<QDateTimeEdit>(form, "dtTaskDueDate");
        due->setFocus();
        // Focus arrives through the event loop, so it has to be waited for. A timeout only logs a
        // warning and the test carries on, which makes that message the first thing to look for
        // when a typing test fails.
        if (!QTest::qWaitFor([due] { return due->hasFocus(); }))
            qWarning("the due date did not take the focus");
        // Sections count from zero: 0 is the weekday, 1 the month, 2 the day, 3 the year.
        due->setCurrentSectionIndex(2); // "ddd, MMM d, yyyy": the day of the month
        // Each Shift+Right extends the selection by one character, so two of them cover both
        // digits of "10" and the next digit typed replaces the pair.
        QTest::keyClick(due, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(due, Qt::Key_Right, Qt::ShiftModifier);
        return due;
    }

    // Reads a picker as a TimePoint, so that it can be compared directly with kTestNow plus an
    // offset.
    static TimePoint pickerValue(QWidget* form, const char* name)
    {
        return fromQDateTime(child<QDateTimeEdit>(form, name)->dateTime());
    }

private slots:
    void init()
    {
        // The environment is reset before the services are built, so that they start from the
        // clean state and not from what the previous test left.
        tamsel::testing::resetEnvironment();
        m_services = std::make_unique<tamsel::testing::TestServices>();
        m_alerts = &m_services->alerts;
        m_reloads = 0;
        // The observer captures this and must be removed in cleanup(); otherwise each further test
        // would add another observer and one reload would be counted several times.
        m_reloadObserver =
            platform::notifications().addObserver(platform::kReloadNotification, [this] { ++m_reloads; });
    }

    void cleanup()
    {
        platform::notifications().removeObserver(m_reloadObserver);
        m_services.reset();
        // The palette belongs to the application and outlives m_services. A test may end in dark
        // mode, as the "add, dark" row does, so the light palette is put back for the next one.
        QApplication::setPalette(Appearance::palette(false));
    }

    void addFormOpensWithDefaultsAndAddsThem()
    {
        // The default times follow the task added last.
        m_services->tasks.addTask("", kTestNow, "Earlier", "", kWhite, kTestNow, 0, 0, "Open", "Low", false, 9, 30, 12,
                                  15, "", "");
        auto form = makeForm("add");
        QCOMPARE(child<QLineEdit>(form.get(), "txtTaskName")->text(), QString());
        QCOMPARE(pickerValue(form.get(), "dtTaskDate"), kTestNow);
        QCOMPARE(pickerValue(form.get(), "dtTaskDueDate"), kTestNow);
        QCOMPARE(child<QTimeEdit>(form.get(), "startTime")->time(), QTime(9, 30));
        QCOMPARE(child<QTimeEdit>(form.get(), "endTime")->time(), QTime(12, 15));
        QCOMPARE(child<TaskColorWell>(form.get(), "color")->color(), kWhite);

        QTest::mouseClick(child<QPushButton>(form.get(), "btnAddTask"), Qt::LeftButton);
        // One reload although two tasks were added: storing the earlier task directly raises no
        // notification, only the form's submit does.
        QCOMPARE(m_reloads, 1);
        QVERIFY(!form->isVisible());
        // New tasks go to the end of the list, so back() is the one the form added. The reference
        // points into the list and must not be used after another task is added.
        const task& added = m_services->tasks.tasks.back();
        QCOMPARE(added.key.size(), std::size_t(36));
        QCOMPARE(added.name, std::string());
        QCOMPARE(added.desc, std::string());
        QCOMPARE(added.client, std::string());
        QCOMPARE(added.teamMember, std::string());
        QCOMPARE(added.date, kTestNow);
        QCOMPARE(added.due, kTestNow);
        QCOMPARE(added.status, 0);
        QCOMPARE(added.statusName, std::string("Open"));
        QCOMPARE(added.priority, 0);
        QCOMPARE(added.priorityName, std::string("Low"));
        QCOMPARE(added.color, kWhite);
        QVERIFY(!added.hidden);
        QCOMPARE(std::vector<std::int64_t>({added.startHour, added.startMin, added.endHour, added.endMin}),
                 std::vector<std::int64_t>({9, 30, 12, 15}));
    }

    void addFormTakesWhatTheUserEntered()
    {
        auto form = makeForm("add");
        QTest::keyClicks(child<QLineEdit>(form.get(), "txtTaskName"), "Call back");
        child<QPlainTextEdit>(form.get(), "txtTaskDescription")->setPlainText("Line one\nline two");
        // The index in the list doubles as the stored number: index 1 is status 1, "Closed", and
        // index 2 of the priorities is "High".
        child<QComboBox>(form.get(), "inTaskStatus")->setCurrentIndex(1);
        child<QComboBox>(form.get(), "inTaskPriority")->setCurrentIndex(2);
        setPickerTime(*child<QTimeEdit>(form.get(), "startTime"), 7, 45);
        // This name is in no list, so the test also shows that the client box accepts free text
        // and that the text is stored unchanged.
        QTest::keyClicks(child<QComboBox>(form.get(), "client"), "Someone New");
        child<TaskColorWell>(form.get(), "color")->choose(kRed);
        QTest::mouseClick(child<QPushButton>(form.get(), "btnAddTask"), Qt::LeftButton);

        const task& added = m_services->tasks.tasks.back();
        QCOMPARE(added.name, std::string("Call back"));
        QCOMPARE(added.desc, std::string("Line one\nline two"));
        QCOMPARE(added.status, 1);
        QCOMPARE(added.statusName, std::string("Closed"));
        QCOMPARE(added.priorityName, std::string("High"));
        QCOMPARE(added.startHour, 7);
        QCOMPARE(added.startMin, 45);
        QCOMPARE(added.client, std::string("Someone New"));
        QCOMPARE(added.color, kRed);
        // The next form proposes the times just used.
        auto next = makeForm("add");
        QCOMPARE(child<QTimeEdit>(next.get(), "startTime")->time(), QTime(7, 45));
    }

    void quickAddFillsTheFieldsAndSaysWhatItUnderstood()
    {
        // Now is Friday 5 January 2024, 15:30.
        auto form = makeForm("add");
        auto* quick = child<QLineEdit>(form.get(), "txtQuickAdd");
        // The quick add field must receive the focus by itself when the form opens. It may already
        // have it, or get it only once pending events have run.
        QVERIFY(quick->hasFocus() || QTest::qWaitFor([quick] { return quick->hasFocus(); }));
        // No key confirms the text here, yet the checks that follow find the fields filled, so the
        // line is interpreted while it is being typed. The words left over after the day, time, @
        // and + parts become the task name.
        QTest::keyClicks(quick, "Call Acme tomorrow 9:30 @Bob +Acme");
        QCOMPARE(child<QLineEdit>(form.get(), "txtTaskName")->text(), QStringLiteral("Call Acme"));
        const platform::Calendar& cal = m_services->app.calendar;
        // Only the days are compared, because the time goes into the start time field. Tomorrow,
        // counted from Friday the 5th, is the 6th, and both the start and the due date move to it.
        QCOMPARE(cal.dayNumber(pickerValue(form.get(), "dtTaskDate")), cal.dayNumber(cal.make(2024, 1, 6)));
        QCOMPARE(cal.dayNumber(pickerValue(form.get(), "dtTaskDueDate")), cal.dayNumber(cal.make(2024, 1, 6)));
        QCOMPARE(child<QTimeEdit>(form.get(), "startTime")->time(), QTime(9, 30));
        QCOMPARE(child<QComboBox>(form.get(), "teamMember")->currentText(), QStringLiteral("Bob"));
        QCOMPARE(child<QComboBox>(form.get(), "client")->currentText(), QStringLiteral("Acme"));
        QCOMPARE(child<QLabel>(form.get(), "lblQuickAddUnderstood")->text(),
                 QStringLiteral("Understood: “Call Acme”, Saturday 1/6/24, 9:30, team member Bob, client Acme"));
        // Taking the day out again gives the form's own day back.
        for (int i = 0; i < 25; ++i)
            QTest::keyClick(quick, Qt::Key_Backspace);
        QCOMPARE(quick->text(), QStringLiteral("Call Acme"));
        QCOMPARE(cal.dayNumber(pickerValue(form.get(), "dtTaskDate")), cal.dayNumber(kTestNow));
        // A value that came from the quick line is withdrawn when its word is deleted, so the
        // client is empty again.
        QCOMPARE(child<QComboBox>(form.get(), "client")->currentText(), QString());
        // Today is itself a Friday, and "fri" means the next one, 5 + 7 = 12 January, as the
        // stored date shows below. The range 2pm-4pm sets both times, 14:00 and 16:00, and Return
        // submits the form.
        QTest::keyClicks(quick, " fri 2pm-4pm");
        QTest::keyClick(quick, Qt::Key_Return);
        QVERIFY(!form->isVisible());
        const task& added = m_services->tasks.tasks.back();
        QCOMPARE(added.name, std::string("Call Acme"));
        QCOMPARE(cal.fileDate(added.date), std::string("1/12/24"));
        QCOMPARE(std::vector<std::int64_t>({added.startHour, added.startMin, added.endHour, added.endMin}),
                 std::vector<std::int64_t>({14, 0, 16, 0}));
    }

    void twoAddedTasksGetDifferentKeys()
    {
        // Both forms are submitted with untouched defaults, so the keys cannot differ merely
        // because the entered data differs.
        for (int i = 0; i < 2; ++i) {
            auto form = makeForm("add");
            QTest::mouseClick(child<QPushButton>(form.get(), "btnAddTask"), Qt::LeftButton);
        }
        QCOMPARE(m_services->tasks.tasks.size(), std::size_t(2));
        QVERIFY(m_services->tasks.tasks[0].key != m_services->tasks.tasks[1].key);
    }

    // Each row moves one picker by an offset while the other stays at 15:30 today. An empty
    // refusal means that the new value must be accepted.
    void dateChecks_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("picker");
        QTest::addColumn<double>("offset"); // from the tests' "now", 15:30
        QTest::addColumn<QString>("refusal");

        const QString dueRefused = QStringLiteral("Select a Due Date after Start Date");
        const QString startRefused = QStringLiteral("Select a Start Date prior to Due Date");
        // The add form compares days: an earlier hour on the same day is fine.
        QTest::newRow("add: due yesterday") << "add"
                                            << "dtTaskDueDate" << -kDay << dueRefused;
        // Two hours back is 13:30 on the same day, which the add form accepts. The edit row with
        // the same offset is refused, because 13:30 lies before the 15:30 start.
        QTest::newRow("add: due earlier today") << "add"
                                                << "dtTaskDueDate" << -2 * kHour << QString();
        QTest::newRow("add: start tomorrow") << "add"
                                             << "dtTaskDate" << kDay << startRefused;
        QTest::newRow("add: start later today") << "add"
                                                << "dtTaskDate" << 3 * kHour << QString();
        QTest::newRow("add: due tomorrow") << "add"
                                           << "dtTaskDueDate" << kDay << QString();
        // The edit form compares instants.
        QTest::newRow("edit: due earlier today") << "edit"
                                                 << "dtTaskDueDate" << -2 * kHour << dueRefused;
        QTest::newRow("edit: start later today") << "edit"
                                                 << "dtTaskDate" << 3 * kHour << startRefused;
        QTest::newRow("edit: due a minute later") << "edit"
                                                  << "dtTaskDueDate" << 60.0 << QString();
        QTest::newRow("edit: start yesterday") << "edit"
                                               << "dtTaskDate" << -kDay << QString();
    }

    void dateChecks()
    {
        QFETCH(QString, form);
        QFETCH(QString, picker);
        QFETCH(double, offset);
        QFETCH(QString, refusal);
        // Start and due are stored as the same moment, the one the add form opens with, so a
        // single set of offsets and expected values serves both forms.
        if (form == QLatin1String("edit"))
            selectStoredTask(kTestNow, kTestNow);
        auto f = makeForm(form);
        auto* p = child<QDateTimeEdit>(f.get(), picker.toLatin1().constData());
        const bool start = picker == QLatin1String("dtTaskDate");
        // Setting the value from code, with no typing in progress, has the rule applied at once,
        // so the result can be checked on the next line. Typed dates are judged later, as the last
        // two tests show.
        p->setDateTime(toQDateTime(kTestNow + offset));
        if (refusal.isEmpty()) {
            QVERIFY(m_alerts->notices.isEmpty());
            QCOMPARE(fromQDateTime(p->dateTime()), kTestNow + offset);
            // An accepted value also becomes the remembered one, which is what a later refusal
            // falls back to.
            QCOMPARE(start ? f->previousDate() : f->previousDueDate(), kTestNow + offset);
        } else {
            QCOMPARE(m_alerts->notices, QStringList({refusal}));
            // Back to the moment the form opened with (the add form) or the stored date (the edit form).
            QCOMPARE(fromQDateTime(p->dateTime()), kTestNow);
            QCOMPARE(start ? f->previousDate() : f->previousDueDate(), kTestNow);
        }
    }

    void refusedDateGoesBackToTheLastAcceptedOne()
    {
        auto form = makeForm("add");
        auto* due = child<QDateTimeEdit>(form.get(), "dtTaskDueDate");
        due->setDateTime(toQDateTime(kTestNow + 3 * kDay));
        // Three days before now is earlier than the start date, so this is refused and the picker
        // returns to now plus three days, not to the value it opened with.
        due->setDateTime(toQDateTime(kTestNow - 3 * kDay));
        // Exactly one notice: putting the old date back must not set off the rule a second time.
        QCOMPARE(m_alerts->notices.size(), 1);
        QCOMPARE(fromQDateTime(due->dateTime()), kTestNow + 3 * kDay);
    }

    void colorWellRefusesTheDescriptionColour_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("form");
        QTest::newRow("add, light") << false << "add";
        QTest::newRow("add, dark") << true << "add";
        QTest::newRow("edit, light") << false << "edit";
    }

    void colorWellRefusesTheDescriptionColour()
    {
        QFETCH(bool, dark);
        QFETCH(QString, form);
        // The mode is set before the form is built, so this covers the colours a form opens with;
        // changing the mode under open forms has its own test.
        m_services->appearance.setMode(dark ? AppearanceMode::Dark : AppearanceMode::Light);
        // The stored grey differs from the text colour and from red, so neither the refusal nor
        // the return to red can pass by coincidence.
        if (form == QLatin1String("edit"))
            selectStoredTask(kTestNow, kTestNow, Color{0.5, 0.5, 0.5, 1.0});
        auto f = makeForm(form);
        auto* well = child<TaskColorWell>(f.get(), "color");
        const Color textColor = dark ? kWhite : kBlack;
        QCOMPARE(f->descriptionColor(), textColor);
        QCOMPARE(child<QPlainTextEdit>(f.get(), "txtTaskDescription")->palette().color(QPalette::Text),
                 toQColor(textColor));

        // An accepted colour comes first, so that the refusal after it has something recognisable
        // to return to.
        well->choose(kRed);
        QCOMPARE(well->color(), kRed);
        QCOMPARE(f->acceptedColor(), kRed);
        // The text colour would make the description unreadable on its background. It is turned
        // down silently: the well goes back to red and no notice appears, unlike a refused date.
        well->choose(textColor);
        QCOMPARE(well->color(), kRed);
        QCOMPARE(f->acceptedColor(), kRed);
        QVERIFY(m_alerts->notices.isEmpty());
        // A colour only near the text colour is a colour like any other.
        const Color nearly{textColor.red == 0.0 ? 0.01 : 0.99, textColor.green, textColor.blue, 1.0};
        well->choose(nearly);
        QCOMPARE(well->color(), nearly);
    }

    void addResetEmptiesMainFieldsButKeepsTimesAndPeople()
    {
        auto form = makeForm("add");
        QTest::keyClicks(child<QLineEdit>(form.get(), "txtTaskName"), "Draft");
        child<QPlainTextEdit>(form.get(), "txtTaskDescription")->setPlainText("notes");
        child<QComboBox>(form.get(), "inTaskStatus")->setCurrentIndex(1);
        // Later than the start, so it is accepted and remembered. The last check relies on that
        // remembered value still being there after the reset.
        child<QDateTimeEdit>(form.get(), "dtTaskDueDate")->setDateTime(toQDateTime(kTestNow + 2 * kDay));
        setPickerTime(*child<QTimeEdit>(form.get(), "endTime"), 19, 0);
        child<QComboBox>(form.get(), "client")->setEditText("Acme");
        child<TaskColorWell>(form.get(), "color")->choose(kRed);

        QTest::mouseClick(child<QPushButton>(form.get(), "resetButton"), Qt::LeftButton);
        QCOMPARE(child<QLineEdit>(form.get(), "txtTaskName")->text(), QString());
        QCOMPARE(child<QPlainTextEdit>(form.get(), "txtTaskDescription")->toPlainText(), QString());
        QCOMPARE(child<QComboBox>(form.get(), "inTaskStatus")->currentIndex(), 0);
        QCOMPARE(pickerValue(form.get(), "dtTaskDueDate"), kTestNow);
        QCOMPARE(child<TaskColorWell>(form.get(), "color")->color(), kWhite);
        // The end time and the client are left as entered, while the name, description, status,
        // due date and colour return to their defaults.
        QCOMPARE(child<QTimeEdit>(form.get(), "endTime")->time(), QTime(19, 0));
        QCOMPARE(child<QComboBox>(form.get(), "client")->currentText(), QStringLiteral("Acme"));
        // The remembered due date is not reset.
        QCOMPARE(form->previousDueDate(), kTestNow + 2 * kDay);
    }

    void editFormShowsTheSelectedTask()
    {
        selectStoredTask(kTestNow - kDay, kTestNow + kDay);
        auto form = makeForm("edit");
        QCOMPARE(child<QLineEdit>(form.get(), "txtTaskName")->text(), QStringLiteral("Invoice Globex"));
        QCOMPARE(child<QPlainTextEdit>(form.get(), "txtTaskDescription")->toPlainText(),
                 QStringLiteral("December hours"));
        QCOMPARE(pickerValue(form.get(), "dtTaskDate"), kTestNow - kDay);
        QCOMPARE(pickerValue(form.get(), "dtTaskDueDate"), kTestNow + kDay);
        QCOMPARE(child<QComboBox>(form.get(), "inTaskPriority")->currentText(), QStringLiteral("High"));
        QCOMPARE(child<QTimeEdit>(form.get(), "startTime")->time(), QTime(14, 0));
        QCOMPARE(child<QTimeEdit>(form.get(), "endTime")->time(), QTime(15, 30));
        // A client that is in no list still shows as typed.
        QCOMPARE(child<QComboBox>(form.get(), "client")->currentText(), QStringLiteral("Globex"));
        QCOMPARE(child<QLineEdit>(form.get(), "key")->text(), qs(m_services->tasks.selectedTask().key));
        QCOMPARE(child<TaskColorWell>(form.get(), "color")->color(), kRed);
    }

    void editSaveKeepsKeyAndHiddenFlag()
    {
        selectStoredTask(kTestNow, kTestNow);
        const std::string key = m_services->tasks.selectedTask().key;
        auto form = makeForm("edit");
        auto* name = child<QLineEdit>(form.get(), "txtTaskName");
        name->clear();
        QTest::keyClicks(name, "Invoice Initech");
        // Overwrites the displayed key to show that saving does not take the key from this field;
        // the stored task must keep the one it had.
        child<QLineEdit>(form.get(), "key")->setText("TYPED-OVER");
        QTest::mouseClick(child<QPushButton>(form.get(), "btnEditTask"), Qt::LeftButton);

        QCOMPARE(m_reloads, 1);
        QVERIFY(!form->isVisible());
        // The selection survives the save, so selectedTask() returns the edited task. Its hidden
        // flag was stored as true and has to come through unchanged.
        const task t = m_services->tasks.selectedTask();
        QCOMPARE(t.name, std::string("Invoice Initech"));
        QCOMPARE(t.key, key);
        QVERIFY(t.hidden);
        QCOMPARE(t.client, std::string("Globex"));
        QCOMPARE(t.color, kRed);
    }

    void editResetRestoresStatusAndNameButNotTimesOrClient()
    {
        selectStoredTask(kTestNow, kTestNow);
        auto form = makeForm("edit");
        child<QLineEdit>(form.get(), "txtTaskName")->setText("Changed");
        child<QComboBox>(form.get(), "inTaskStatus")->setCurrentIndex(1);
        setPickerTime(*child<QTimeEdit>(form.get(), "startTime"), 6, 15);
        child<QComboBox>(form.get(), "client")->setEditText("Initech");
        child<TaskColorWell>(form.get(), "color")->choose(Color{0.1, 0.2, 0.3, 1.0});

        // Reset brings back the name, status and colour of the stored task. The start time of 6:15
        // and the client "Initech" stay, as the checks below spell out.
        QTest::mouseClick(child<QPushButton>(form.get(), "resetButton"), Qt::LeftButton);
        QCOMPARE(child<QLineEdit>(form.get(), "txtTaskName")->text(), QStringLiteral("Invoice Globex"));
        QCOMPARE(child<QComboBox>(form.get(), "inTaskStatus")->currentIndex(), 0);
        QCOMPARE(child<TaskColorWell>(form.get(), "color")->color(), kRed);
        QCOMPARE(child<QTimeEdit>(form.get(), "startTime")->time(), QTime(6, 15));
        QCOMPARE(child<QComboBox>(form.get(), "client")->currentText(), QStringLiteral("Initech"));
        QVERIFY(m_alerts->notices.isEmpty());
    }

    void editShareSavesFirstAndStaysOpen()
    {
        selectStoredTask(kTestNow, kTestNow);
        auto form = makeForm("edit");
        child<QLineEdit>(form.get(), "txtTaskName")->setText("Shared name");
        QTest::mouseClick(child<QPushButton>(form.get(), "shareButton"), Qt::LeftButton);
        // The reload and the new name in the store show that the save happened as part of the
        // click, so what is shared is the edited text and not the earlier one.
        QCOMPARE(m_reloads, 1);
        QCOMPARE(m_services->tasks.selectedTask().name, std::string("Shared name"));
        QVERIFY(form->isVisible());
        ShareMenu* menu = ShareMenu::current();
        QVERIFY(menu);
        // The menu is a child of the form, so it has to be finished with before the form goes out
        // of scope.
        QCOMPARE(menu->parentWidget(), form.get());
        menu->findChild<QAction*>("shareCopy")->trigger();
        QVERIFY(QApplication::clipboard()->text().startsWith("ToDo\n\nTask: Shared name\n"));
        menu->close();
    }

    void appearanceChangeInvertsEditWellAndResetsAddWell()
    {
        const Color stored{0.2, 0.4, 1.0, 0.5};
        selectStoredTask(kTestNow, kTestNow, stored);
        auto edit = makeForm("edit");
        auto add = makeForm("add");
        // A colour the user chose does not survive a change of mode in the add form: its well goes
        // to black in dark mode and then to white, never back to this red.
        child<TaskColorWell>(add.get(), "color")->choose(kRed);

        m_services->appearance.setMode(AppearanceMode::Dark);
        // The edit well carries a stored colour, so it is inverted rather than reset. Switching
        // back to light has to give the stored colour again.
        QCOMPARE(child<TaskColorWell>(edit.get(), "color")->color(), stored.inverted());
        QCOMPARE(child<TaskColorWell>(add.get(), "color")->color(), kBlack);
        QCOMPARE(edit->descriptionColor(), kWhite);
        QCOMPARE(add->descriptionColor(), kWhite);

        m_services->appearance.setMode(AppearanceMode::Light);
        QCOMPARE(child<TaskColorWell>(edit.get(), "color")->color(), stored);
        QCOMPARE(child<TaskColorWell>(add.get(), "color")->color(), kWhite);
        QCOMPARE(edit->descriptionColor(), kBlack);
    }

    void anEditKeepsEveryFieldTheUserLeftByteForByte_data()
    {
        // Rows another program wrote: names and numbers the lists do not hold, a status number the
        // list has under another name.
        QTest::addColumn<QString>("row");
        QTest::newRow("custom status and priority")
            << "01/08/24|Quarterly report|Compile figures|1.0|0.5|0.25|1.0|01/12/24|0|7|Waiting|Urgent!|KEY-Q|"
               "false|9|0|12|30|Acme Corp|Dana^";
        QTest::newRow("negative numbers")
            << "01/08/24|Quarterly report|Compile figures|0.2|0.4|1.0|0.5|01/12/24|-1|-1|||KEY-Q|false|9|0|12|30|"
               "UnAssigned|UnAssigned^";
        // In the forms' own lists status 1 is "Closed" and priority 2 is "High"; here the same
        // numbers come with "Done" and "Top". Looking the names up by number on saving would alter
        // the row.
        QTest::newRow("listed numbers under other names")
            << "01/08/24|Quarterly report|Compile figures|1.0|0.5|0.25|1.0|01/12/24|1|2|Done|Top|KEY-Q|false|9|0|"
               "12|30|Acme Corp|Dana^";
    }
    void anEditKeepsEveryFieldTheUserLeftByteForByte()
    {
        QFETCH(QString, row);
        const auto path = tamsel::testing::environment().documents / "tamsellist.txt";
        tamsel::testing::writeBytes(path, row.toStdString());
        TaskFile file(path);
        file.loadTaskFile(file.readTaskFile(), m_services->tasks);
        // The file is written once before the edit, so that the baseline is in the writer's own
        // formatting. Without this step, differences in how numbers are written would look like
        // changes made by the form.
        QVERIFY(file.writeTaskFile(m_services->tasks));
        const std::string before = tamsel::testing::readBytes(path);
        // findTask gives a negative result when the key is unknown, and on success it also selects
        // the task for the edit form.
        QVERIFY(m_services->tasks.findTask("KEY-Q") >= 0);
        const task stored = m_services->tasks.selectedTask();

        auto form = makeForm("edit");
        QCOMPARE(child<QComboBox>(form.get(), "inTaskStatus")->currentText(),
                 QString::fromStdString(stored.statusName));
        QCOMPARE(child<QComboBox>(form.get(), "inTaskPriority")->currentText(),
                 QString::fromStdString(stored.priorityName));
        auto* name = child<QLineEdit>(form.get(), "txtTaskName");
        // With everything selected, the typed text replaces the old name instead of being added to
        // it.
        name->selectAll();
        QTest::keyClicks(name, "Quarterly report, revised");
        QTest::mouseClick(child<QPushButton>(form.get(), "btnEditTask"), Qt::LeftButton);
        QVERIFY(file.writeTaskFile(m_services->tasks));

        std::string expected = before;
        const std::string oldName = "|Quarterly report|";
        // The bars on both sides tie the match to the whole name field. If the name were absent,
        // find would return npos and replace would throw, so a broken baseline cannot pass
        // unnoticed.
        expected.replace(expected.find(oldName), oldName.size(), "|Quarterly report, revised|");
        QCOMPARE(tamsel::testing::readBytes(path), expected);
    }

    void aTypedStatusIsKeptWithTheListsNumber()
    {
        selectStoredTask(kTestNow, kTestNow + kDay);
        auto form = makeForm("edit");
        auto* status = child<QComboBox>(form.get(), "inTaskStatus");
        status->lineEdit()->selectAll();
        // This name is in no list, so no number belongs to it. It is stored as typed, together
        // with the number 0 that the task already had.
        QTest::keyClicks(status->lineEdit(), "Waiting for parts");
        QTest::mouseClick(child<QPushButton>(form.get(), "btnEditTask"), Qt::LeftButton);
        const task edited = m_services->tasks.selectedTask();
        QCOMPARE(edited.statusName, std::string("Waiting for parts"));
        QCOMPARE(edited.status, 0);
        // The priority was not touched and must not change along with the status.
        QCOMPARE(edited.priorityName, std::string("High"));
    }

    void aTwoDigitDayCanBeTyped()
    {
        // Typing "25" into the due date's day passes through the 2nd, before the start on the 10th,
        // which must not be judged until the field is left.
        selectStoredTask(kTenth, kTenth);
        auto form = makeForm("edit");
        QDateTimeEdit* due = startTypingTheDueDay(form.get());
        QTest::keyClick(due, Qt::Key_2);
        // Confirms that the picker really passes through 2 January. If it did not, the absence of
        // a notice below would prove nothing.
        QCOMPARE(due->date(), QDate(2024, 1, 2)); // the moment the old rule fired
        QTest::keyClick(due, Qt::Key_5);
        QVERIFY(m_alerts->notices.isEmpty());
        // Tab leaves the field, and that is when the date is judged. The 25th is after the start
        // on the 10th, so it stands.
        QTest::keyClick(due, Qt::Key_Tab);
        QVERIFY(m_alerts->notices.isEmpty());
        QCOMPARE(due->date(), QDate(2024, 1, 25));
    }

    void aTypedDateIsJudgedWhenTheFormIsSubmitted()
    {
        // A due date before the start, typed and submitted without leaving the field: refused with
        // the rule's notice, the old date put back, and the form stays open.
        selectStoredTask(kTenth, kTenth);
        auto form = makeForm("edit");
        QDateTimeEdit* due = startTypingTheDueDay(form.get());
        QTest::keyClicks(due, "05");
        QVERIFY(m_alerts->notices.isEmpty());
        // Calling the handler directly leaves the focus in the date field, so the pending date has
        // to be judged by the submit itself; clicking the button could move the focus first. The
        // cast is valid because makeForm built the edit form.
        static_cast<ViewControllerEdit*>(form.get())->btnEditTask_Click();
        QCOMPARE(m_alerts->notices, QStringList{"Select a Due Date after Start Date"});
        QCOMPARE(due->date(), QDate(2024, 1, 10));
        QVERIFY(form->isVisible());
        // The refusal stops the save as well: the stored due date is still the 10th.
        QCOMPARE(m_services->tasks.selectedTask().due, kTenth);
    }
};

TAMSEL_UI_TEST(TaskFormsTest)
#include "task_forms_test.moc"
