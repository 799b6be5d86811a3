// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/notes/view_controller_notes.h"

#include "platform/file_io.h"
#include "platform/services.h"
#include "support/log_capture.h"
#include "support/test_environment.h"
#include "ui/recording_alerts.h"
#include "ui/ui_test.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <optional>

namespace fs = std::filesystem;
using namespace tamsel;
using tamsel::testing::readBytes;
using tamsel::testing::writeBytes;

// Drives a real notes pad window against a notes file in the test environment's documents folder
// and compares the bytes on disk with what was shown and typed. A typical path writes the file,
// opens a pad, types, closes it and reads the file back. init() gives each run a reset environment
// and new services; cleanup() removes leftover pads before those services go. A failing write or
// the answer to a question has to be arranged before close(), because the closing save and its
// question happen inside that call.
class NotesPadTest : public QObject
{
    Q_OBJECT

    fs::path m_notes;
    // The app handed to showPad() is a member of this object, and its openUrl callback captures
    // the object's address, so this has to outlive the pads.
    std::unique_ptr<tamsel::testing::TestServices> m_services;
    // Points into *m_services, so it is usable only from init() until cleanup() resets the
    // services.
    tamsel::testing::RecordingAlerts* m_alerts = nullptr;
    std::optional<tamsel::testing::LogCapture> m_log;

    // Opens a pad the way the Window menu does and waits until it is on screen.
    ui::ViewControllerNotes* openPad()
    {
        // While a pad is open, showPad() returns that same pad instead of making another.
        auto* pad = ui::ViewControllerNotes::showPad(m_services->app, nullptr);
        // This only warns because QVERIFY expands to a plain return, which a function returning a
        // pointer cannot use.
        if (!QTest::qWaitForWindowExposed(pad))
            qWarning("pad not exposed");
        return pad;
    }

    // Closes the pad as the user does and waits until the window object is gone.
    static void closePad(ui::ViewControllerNotes* pad)
    {
        // QPointer turns null when the object is destroyed. The raw pad pointer must not be used
        // once closePad() has returned.
        QPointer<ui::ViewControllerNotes> guard(pad);
        pad->close();
        // Retrying runs the event loop, which a deletion queued by close() needs. A timeout
        // returns from closePad() only, so the calling test carries on.
        QTRY_VERIFY(guard.isNull());
    }

private slots:
    void init()
    {
        // The reset comes first because TestServices takes its settings, clock and other platform
        // services from what the reset installed.
        auto& env = tamsel::testing::resetEnvironment();
        m_notes = env.documents / "tamselnotes.txt";
        m_services = std::make_unique<tamsel::testing::TestServices>();
        m_alerts = &m_services->alerts;
        // Started last, so the capture begins after the set-up above.
        m_log.emplace();
    }

    // QTest calls this after each test function and data row, even a failed one. topLevelWidgets()
    // returns its list by value, so deleting a pad does not disturb the loop. The services go last
    // because the pads were built on them.
    void cleanup()
    {
        // A failed check leaves its pad open; the next test must get a pad of its own.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* pad = qobject_cast<ui::ViewControllerNotes*>(w))
                delete pad;
        // Disarms a write failure that a test set up but did not use, which would otherwise hit a
        // save in the next test.
        platform::testing::failNextAtomicWrites(0);
        m_log.reset();
        m_services.reset();
    }

    void firstStartOpensEmptyAndClosingWithinTheIntervalSaves()
    {
        auto* pad = openPad();
        QVERIFY(pad->textEdit()->toPlainText().isEmpty());
        // A missing notes file leaves an "Error" entry in the log but raises no notice, as the
        // last check of this test confirms.
        QVERIFY(m_log->contains("Error"));
        // Opening a pad must not create the file by itself.
        QVERIFY(!fs::exists(m_notes));
        QVERIFY(pad->timer()->isActive());
        // The interval is 30 seconds and the test closes the pad long before that, so the text on
        // disk comes from the closing save and not from the timer.
        QCOMPARE(pad->timer()->interval(), 30'000);

        QTest::keyClicks(pad->textEdit(), "Call the plumber");
        closePad(pad);
        QCOMPARE(readBytes(m_notes), std::string("Call the plumber"));
        QVERIFY(m_alerts->notices.isEmpty());
    }

    void fileContentRoundTrips_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("accents") << QByteArray("Crème brûlée\nÆrøskøbing — naïve café\n");
        QTest::newRow("emoji") << QByteArray("Launch 🚀\nFamily 👩‍👩‍👧 flag 🇳🇴\n");
        QTest::newRow("tabs and spaces") << QByteArray("\tindented\n  two spaces\n\nblank above");
        // C2 A0 is U+00A0 in UTF-8. QPlainTextEdit::toPlainText() turns that character into an
        // ordinary space, so a pad that saved from that text would fail this row.
        QTest::newRow("no-break space") << QByteArray("10\xC2\xA0km");
        QTest::newRow("windows line breaks") << QByteArray("first\r\nsecond\r\n");
        // Three kinds of break in one file: the pad shows the five lines a to e, and each break
        // must come back as it was. Remembering one style for the whole file would not be enough.
        QTest::newRow("mixed line breaks") << QByteArray("a\r\nb\nc\r\nd\re");
    }

    // Nothing is typed, so opening and closing must leave the bytes as they were. The expected
    // text replaces \r\n before a lone \r; in the other order each \r\n would become two breaks.
    void fileContentRoundTrips()
    {
        QFETCH(QByteArray, content);
        writeBytes(m_notes, content.toStdString());
        auto* pad = openPad();
        // The pad shows lines; the breaks between them go back to the file as they came.
        QCOMPARE(pad->plainText(), QString::fromUtf8(content).replace("\r\n", "\n").replace('\r', '\n'));
        closePad(pad);
        QCOMPARE(QByteArray::fromStdString(readBytes(m_notes)), content);
    }

    // Empty text counts as a change to save: the old notes must give way to a file of zero length,
    // which is neither kept as it was nor removed.
    void erasingEverythingLeavesAnEmptyFile()
    {
        writeBytes(m_notes, "old notes\nmore\n");
        auto* pad = openPad();
        pad->textEdit()->setFocus();
        QTest::keyClick(pad->textEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(pad->textEdit(), Qt::Key_Delete);
        QVERIFY(pad->textEdit()->toPlainText().isEmpty());
        closePad(pad);
        QVERIFY(fs::exists(m_notes));
        QCOMPARE(fs::file_size(m_notes), std::uintmax_t(0));

        // closePad() has destroyed the first pad, so the pointer is set anew. The second opening
        // shows that an empty file reads back as an empty pad.
        pad = openPad();
        QVERIFY(pad->textEdit()->toPlainText().isEmpty());
        QVERIFY(!m_log->lines().empty());
        closePad(pad);
    }

    void autosaveRunsWhileShownAndStopsWhenTheWindowGoes()
    {
        auto* pad = openPad();
        // 40 ms instead of 30 seconds lets the test see autosaves quickly.
        pad->setAutosaveInterval(40);
        pad->timer()->start();
        QTest::keyClicks(pad->textEdit(), "draft");
        // The pad is still open, so only the autosave can have written this. Retrying also allows
        // for a tick that saved part of the word first.
        QTRY_COMPARE(readBytes(m_notes), std::string("draft"));
        QVERIFY(m_log->contains("Saved File"));

        QPointer<QTimer> timer(pad->timer());
        pad->hide();
        // Checked without a retry: the timer must have stopped by the time hide() returns.
        QVERIFY(!timer->isActive());
        QCOMPARE(readBytes(m_notes), std::string("draft"));
        // Whatever happens to the file now, the hidden pad does not write it again.
        writeBytes(m_notes, "changed elsewhere");
        // Counted after hide(), so a save made while hiding belongs to the baseline.
        const std::size_t saves = m_log->count("Saved File");
        // 200 ms is five intervals of 40 ms, enough for a timer that was still running to
        // overwrite the file.
        QTest::qWait(200);
        QCOMPARE(readBytes(m_notes), std::string("changed elsewhere"));
        QCOMPARE(m_log->count("Saved File"), saves);
        // Destroying a hidden pad must not save either.
        delete pad;
        QCOMPARE(readBytes(m_notes), std::string("changed elsewhere"));
    }

    void failedClosingSaveLetsTheUserKeepThePadOpen_data()
    {
        QTest::addColumn<bool>("closeAnyway");
        QTest::newRow("keep open") << false;
        QTest::newRow("close anyway") << true;
    }

    void failedClosingSaveLetsTheUserKeepThePadOpen()
    {
        QFETCH(bool, closeAnyway);
        writeBytes(m_notes, "saved before");
        auto* pad = openPad();
        QTest::keyClicks(pad->textEdit(), " and typed since");
        QPointer<ui::ViewControllerNotes> guard(pad);

        // Armed after opening and typing, so the closing save is the write that fails. The count
        // of one lets the later save in the "keep open" row succeed.
        platform::testing::failNextAtomicWrites(1);
        // Exactly one answer is queued. RecordingAlerts says yes once the queue is empty, so the
        // count of confirmations below matters.
        m_alerts->answers = {closeAnyway};
        pad->close();
        QCOMPARE(m_alerts->confirmations.size(), 1);
        QVERIFY2(m_alerts->confirmations.first().contains(QString::fromStdString(m_notes.string())),
                 qPrintable(m_alerts->confirmations.first()));
        // A failed atomic write leaves the earlier content whole.
        QCOMPARE(readBytes(m_notes), std::string("saved before"));
        if (closeAnyway) {
            QTRY_VERIFY(guard.isNull());
            QCOMPARE(readBytes(m_notes), std::string("saved before"));
            return;
        }
        QVERIFY(pad->isVisible());
        // A pad kept open must go on autosaving, or text typed after the failure would wait for
        // the next close.
        QVERIFY(pad->timer()->isActive());
        closePad(pad); // the disk has room again
        QCOMPARE(readBytes(m_notes), std::string("saved before and typed since"));
        QCOMPARE(m_alerts->confirmations.size(), 1);
    }

    void invalidUtf8FileIsKeptAsideAndTheUserIsTold()
    {
        // The literal is split because a hex escape takes in every hex digit that follows: "\xE9e"
        // would be read as one escape. FF and FE cannot occur in UTF-8 at all.
        const std::string bytes = "Cr\xE8me br\xFBl\xE9"
                                  "e \xFF\xFE end";
        writeBytes(m_notes, bytes);
        auto* pad = openPad();
        QVERIFY(pad->textEdit()->toPlainText().isEmpty());
        QTRY_COMPARE(m_alerts->notices.size(), 1);

        fs::path kept;
        // The folder should hold just the notes file and the copy put aside, so whatever is not
        // m_notes is taken as the copy.
        for (const auto& entry : fs::directory_iterator(m_notes.parent_path()))
            if (entry.path() != m_notes)
                kept = entry.path();
        QVERIFY(!kept.empty());
        QVERIFY2(m_alerts->notices.first().contains(QString::fromStdString(kept.string())),
                 qPrintable(m_alerts->notices.first()));
        QCOMPARE(readBytes(kept), bytes);

        QTest::keyClicks(pad->textEdit(), "fresh start");
        closePad(pad);
        QCOMPARE(readBytes(m_notes), std::string("fresh start"));
        // Saving new text under the original name must leave the copy alone.
        QCOMPARE(readBytes(kept), bytes);
    }

    void opensScrolledToTheEnd()
    {
        std::string text;
        for (int i = 1; i <= 400; ++i)
            text += "line " + std::to_string(i) + "\n";
        text += "the newest line";
        writeBytes(m_notes, text);
        auto* pad = openPad();
        QScrollBar* bar = pad->textEdit()->verticalScrollBar();
        // The scroll range is known only after layout, so this waits until the 401 lines overflow
        // the view before comparing positions.
        QTRY_VERIFY(bar->maximum() > 0);
        QTRY_COMPARE(bar->value(), bar->maximum());
        // characterCount() includes the final paragraph separator, so the last cursor position is
        // one less: "ab" counts 3 and ends at 2.
        QCOMPARE(pad->textEdit()->textCursor().position(), pad->textEdit()->document()->characterCount() - 1);
        closePad(pad);
    }

    void textColourFollowsTheAppearance_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<QColor>("expected");
        QTest::addColumn<QString>("switchedTo");
        QTest::addColumn<QColor>("expectedAfterSwitch");
        // The empty style stands for a light desktop.
        QTest::newRow("light to dark") << QString() << QColor(Qt::black) << QString("Dark") << QColor(Qt::white);
        QTest::newRow("dark to light") << QString("Dark") << QColor(Qt::white) << QString("Light") << QColor(Qt::black);
    }

    void textColourFollowsTheAppearance()
    {
        QFETCH(QString, style);
        QFETCH(QColor, expected);
        QFETCH(QString, switchedTo);
        QFETCH(QColor, expectedAfterSwitch);
        platform::settings().setString("AppleInterfaceStyle", style.toStdString());
        auto* pad = openPad();
        QPalette palette = pad->textEdit()->palette();
        QCOMPARE(palette.color(QPalette::Text), expected);
        // Lightness runs from 0 to 255. Black text therefore needs a background of at least 129,
        // and white text one of at most 126.
        QVERIFY2(qAbs(palette.color(QPalette::Base).lightness() - palette.color(QPalette::Text).lightness()) > 128,
                 "text stays readable on its background");

        platform::settings().setString("AppleInterfaceStyle", switchedTo.toStdString());
        platform::notifications().post(platform::kAppearanceChangedNotification);
        // palette() was copied before the switch, so it is fetched again. No event loop turn comes
        // between, so the pad must recolour while the notification is being posted.
        palette = pad->textEdit()->palette();
        QCOMPARE(palette.color(QPalette::Text), expectedAfterSwitch);
        QVERIFY(qAbs(palette.color(QPalette::Base).lightness() - palette.color(QPalette::Text).lightness()) > 128);
        closePad(pad);
    }

    void reopeningGivesTheOpenPadOrAFreshOneAfterClosing()
    {
        auto* first = openPad();
        QCOMPARE(ui::ViewControllerNotes::showPad(m_services->app, nullptr), first);
        QTest::keyClicks(first->textEdit(), "kept");

        // Reopened before the closed pad is gone: a new pad that reads what the old one saved.
        QPointer<ui::ViewControllerNotes> old(first);
        first->close();
        // Called without running the event loop after close(), so the closing pad may still exist;
        // showPad() must not hand it out again.
        auto* second = ui::ViewControllerNotes::showPad(m_services->app, nullptr);
        QVERIFY(second != first);
        QCOMPARE(second->plainText(), QString("kept"));
        QTRY_VERIFY(old.isNull());
        // The old pad's late destruction must leave its successor on screen.
        QVERIFY(second->isVisible());
        closePad(second);
    }
};

#include "notes_pad_test.moc"
TAMSEL_UI_TEST(NotesPadTest)
