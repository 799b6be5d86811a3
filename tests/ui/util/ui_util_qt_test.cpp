/*
 * Exercises small Qt helpers for questions, time pickers, colours, sounds, mail links and notices.
 * Pure conversions are compared by value. The question box and the sound loader depend on the
 * event loop, so their tests queue a key press beforehand or poll until something changes. Each
 * test gets a reset environment and its own log capture, which the sound tests use to tell a
 * missing sound from one that will not open.
 */
#include "ui/util/ui_util_qt.h"

#include "support/log_capture.h"
#include "support/test_environment.h"
#include "ui/recording_alerts.h"
#include "ui/ui_test.h"
#include "ui/util/alerts.h"
#include "ui/util/share_menu.h"
#include "ui/util/sound.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QFile>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QUrlQuery>

#include <limits>
#include <memory>
#include <optional>

using namespace tamsel;
using namespace tamsel::ui;

namespace {
// A silent player whose address serves as the marker: if the slot still returns it, nothing has
// replaced it.
struct MarkedSound : SoundPlayer
{
    void play() override {}
};
} // namespace

class UiUtilQtTest : public QObject
{
    Q_OBJECT

    std::optional<tamsel::testing::LogCapture> m_log;

private slots:
    void init()
    {
        tamsel::testing::resetEnvironment();
        m_log.emplace();
    }

    void cleanup() { m_log.reset(); }

    // The real question box: Return answers with its default button, which is "No" where "Yes"
    // would give up unsaved changes.
    void returnAnswersWithTheQuestionsDefaultButton_data()
    {
        QTest::addColumn<bool>("defaultNo");
        QTest::newRow("Yes by default") << false;
        QTest::newRow("No by default") << true;
    }

    void returnAnswersWithTheQuestionsDefaultButton()
    {
        QFETCH(bool, defaultNo);
        MessageBoxAlerts alerts;
        bool pressed = false;
        // The question blocks in an event loop of its own, so the key press must be queued before
        // asking. The zero timer fires once that loop runs and the box is the active modal widget.
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            // A failure here returns from the lambda only, which is why pressed is checked again
            // after the question.
            QVERIFY(box);
            QTest::keyClick(box, Qt::Key_Return);
            pressed = true;
        });
        const bool yes = defaultNo ? alerts.confirmYesNoDefaultNo("Quit?", "Changes are lost.")
                                   : alerts.confirmYesNo("Quit?", "Changes are lost.");
        QVERIFY(pressed);
        QCOMPARE(yes, !defaultNo);
    }

    void pickerTimeRoundTrips_data()
    {
        QTest::addColumn<qint64>("hour");
        QTest::addColumn<qint64>("minute");
        QTest::addColumn<int>("shownHour");
        QTest::addColumn<int>("shownMinute");
        QTest::newRow("17:00") << qint64(17) << qint64(0) << 17 << 0;
        QTest::newRow("midnight") << qint64(0) << qint64(0) << 0 << 0;
        QTest::newRow("23:59") << qint64(23) << qint64(59) << 23 << 59;
        // Out-of-range parts roll over instead of leaving the picker invalid.
        QTest::newRow("25:00") << qint64(25) << qint64(0) << 1 << 0;
        // 8 * 60 + 75 is 555 minutes, which is 9:15.
        QTest::newRow("8:75") << qint64(8) << qint64(75) << 9 << 15;
        // Minus 60 minutes wraps back from midnight to 1380, which is 23:00, so a plain % with its
        // negative remainder would not do.
        QTest::newRow("-1:00") << qint64(-1) << qint64(0) << 23 << 0;
        // Multiplying this hour by 60 would overflow, so the parts must be reduced first. The hour
        // is 7 modulo 24, giving 420 minutes, and the minute is 352 modulo 1440. Together they
        // make 772, which is 12:52.
        QTest::newRow("huge") << std::numeric_limits<qint64>::max() << std::numeric_limits<qint64>::min() << 12 << 52;
    }

    void pickerTimeRoundTrips()
    {
        QFETCH(qint64, hour);
        QFETCH(qint64, minute);
        QFETCH(int, shownHour);
        QFETCH(int, shownMinute);
        // The cast gives both list elements the same type, which the braced list needs. Both
        // widget classes must behave alike.
        for (QDateTimeEdit* picker : {static_cast<QDateTimeEdit*>(new QTimeEdit), new QDateTimeEdit}) {
            // Deletes the picker even when a failed check returns early.
            std::unique_ptr<QDateTimeEdit> owner(picker);
            // A fixed date keeps the result independent of the day the test runs.
            picker->setDate(QDate(2024, 3, 9));
            setPickerTime(*picker, hour, minute);
            QVERIFY(picker->time().isValid());
            QCOMPARE(pickerHour(*picker), shownHour);
            QCOMPARE(pickerMinute(*picker), shownMinute);
        }
    }

    void confirmYesNoGoesThroughTheAlerts()
    {
        tamsel::testing::RecordingAlerts alerts;
        // Answers are taken from the front: the first question gets no, the second yes.
        alerts.answers = {false, true};
        QVERIFY(!confirmYesNo(alerts, "Are you sure you want to erase the Whiteboard ?", ""));
        QVERIFY(confirmYesNo(alerts, "Again?", "detail"));
        // An empty detail still leaves the "|" separator at the end of the record.
        QCOMPARE(alerts.confirmations,
                 QStringList({"Are you sure you want to erase the Whiteboard ?|", "Again?|detail"}));
    }

    void colorsKeepEightBitValuesExactly()
    {
        const QColor q(67, 128, 255, 255);
        const Color c = fromQColor(q);
        // QCOMPARE lets doubles differ only by about one part in 10^12, so a component that had
        // passed through single precision would fail here.
        QCOMPARE(c.red, 67 / 255.0);
        QCOMPARE(c.green, 128 / 255.0);
        QCOMPARE(c.blue, 1.0);
        QCOMPARE(toQColor(c), q);
        // Out-of-range components from a hand-edited file still give a valid colour.
        QVERIFY(toQColor(Color{1.5, -0.2, 0.5, 2.0}).isValid());
    }

    void prepareSoundWithoutResourceLeavesTheSlot()
    {
        SoundSlot sound;
        sound.setPlayer(std::make_unique<MarkedSound>());
        SoundPlayer* before = sound.player();
        sound.setSource(QStringLiteral(":/sounds/no-such-sound.mp3"));
        sound.prepare();
        // Leaves time for a load that might have been started to finish and show itself in the
        // slot or the log.
        QTest::qWait(50);
        QCOMPARE(sound.player(), before);
        // A source that does not exist is passed over silently, unlike one that exists but cannot
        // be opened.
        QVERIFY(m_log->lines().empty());
    }

    void prepareSoundThatCannotOpenLogsAndKeepsThePlayer()
    {
        SoundSlot sound;
        sound.setPlayer(std::make_unique<MarkedSound>());
        SoundPlayer* before = sound.player();
        // The file exists, so prepare() gets past the missing-source case and fails on the
        // content.
        const auto bogus = tamsel::testing::environment().home / "not-a-sound.wav";
        tamsel::testing::writeBytes(bogus, "this is not audio at all");
        sound.setSource(QString::fromStdString(bogus.string()));
        sound.prepare();
        // Loading finishes later, hence the polling. Exactly one message is expected, and the old
        // player must still be in the slot afterwards.
        QTRY_VERIFY_WITH_TIMEOUT(m_log->countStartingWith("Sound player not available: ") == 1, 10000);
        QCOMPARE(sound.player(), before);
    }

    void prepareSoundLoadsTheDing()
    {
        // Checked first so that a resource left out of the program shows up here and not as a
        // ten-second timeout below.
        QVERIFY(QFile::exists(QStringLiteral(":/sounds/ding.wav")));
        SoundSlot sound;
        sound.setPlayer(std::make_unique<MarkedSound>());
        SoundPlayer* before = sound.player();
        // No setSource() call comes before this, so the slot loads its default source.
        sound.prepare();
        // The resource is a real WAV: the new player takes the slot once it has loaded, and
        // playing it on a machine without sound output leaves the program running. CTest also
        // runs this case with no GStreamer plugin at all, which the sound must not need.
        QTRY_VERIFY_WITH_TIMEOUT(sound.player() != before, 10000);
        sound.player()->play();
        // Keeps events running for a moment so that a late playback error can reach the log before
        // it is checked.
        QTest::qWait(100);
        QVERIFY(!m_log->anyContains("Sound player not available"));
    }

    void mailtoCarriesSubjectAndBodyIntact()
    {
        const QString subject = QStringLiteral("ToDo: R&D = fun?");
        // The characters +, &, =, # and % all have a meaning in a URL, so each must be escaped to
        // survive the trip.
        const QString body = QStringLiteral("Task: a+b&c=d\nLine #2 100%\n");
        const QUrl url = ShareMenu::mailtoUrl(subject, body);
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        QUrlQuery q(url);
        QCOMPARE(q.queryItemValue("subject", QUrl::FullyDecoded), subject);
        // Line breaks in a mailto body are written as CRLF, so each \n is expected back as \r\n.
        QCOMPARE(q.queryItemValue("body", QUrl::FullyDecoded), QString(body).replace("\n", "\r\n"));
        QVERIFY(url.toEncoded().contains("%0D%0A"));
        // A bare "&c=" would start a new query field named c and cut the body off after "a+b".
        QVERIFY(!url.toEncoded().contains("&c="));
    }

    // A blank line splits the message and is dropped. Without one, only a long message is divided,
    // after its first sentence; the last row shows that a short one with two sentences stays
    // whole.
    void noticesShowAHeadlineAndTheDetailBelowIt_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("detail");
        QTest::newRow("short") << "Task already closed"
                               << "Task already closed"
                               << "";
        QTest::newRow("paragraph break") << "No e-mail program is set up.\n\nChoose one in the settings."
                                         << "No e-mail program is set up."
                                         << "Choose one in the settings.";
        QTest::newRow("long, several sentences")
            << "The task list file could not be read, so Tamsel kept it aside as \"x\". Your tasks are still there."
            << "The task list file could not be read, so Tamsel kept it aside as \"x\"."
            << "Your tasks are still there.";
        QTest::newRow("short, two sentences") << "Select a Task. Then move it."
                                              << "Select a Task. Then move it."
                                              << "";
    }
    void noticesShowAHeadlineAndTheDetailBelowIt()
    {
        QFETCH(QString, message);
        QFETCH(QString, headline);
        QFETCH(QString, detail);
        const NoticeText text = splitNotice(message);
        QCOMPARE(text.headline, headline);
        QCOMPARE(text.detail, detail);
    }
};

TAMSEL_UI_TEST(UiUtilQtTest)
#include "ui_util_qt_test.moc"
