// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/whiteboard/view_controller_whiteboard.h"

#include "platform/file_io.h"
#include "support/test_environment.h"
#include "ui/recording_alerts.h"
#include "ui/ui_test.h"
#include "whiteboard/board_file.h"
#include "whiteboard/drawing_state.h"
#include "ui/whiteboard/color_well.h"
#include "ui/whiteboard/image_share_menu.h"
#include "ui/whiteboard/board_line.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;
using namespace tamsel;
using Board = ui::ViewControllerWhiteboard;

namespace {
// Colours are compared exactly, so the sampled points lie well inside or well outside a stroke and
// not on its blended edge.
const QColor kWhite(Qt::white);
const QColor kBlack(Qt::black);
const QColor kRed(255, 0, 0);
} // namespace

// Draws on the whiteboard with mouse events and checks three things against each other: what is on
// screen, the saved PNG, and the tool settings kept in the services. A finished stroke saves the
// board, and so does closing it, which is why many tests read the file straight after a drag.
// Tools live in the services and not in the window, so they outlast a closed board. Sizes and
// points are in pixels of the drawing area, which starts at the window's top left corner and ends
// above a band of tools.
class WhiteboardTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<tamsel::testing::TestServices> m_services;
    // Points into the services, so it is valid only from init to cleanup.
    tamsel::testing::RecordingAlerts* m_alerts = nullptr;

    Board* openBoard()
    {
        Board* board = Board::showBoard(m_services->app, nullptr);
        // Only a warning, as QVERIFY returns without a value and cannot be used in a function that
        // returns one.
        if (!QTest::qWaitForWindowExposed(board))
            qWarning("board not exposed");
        return board;
    }

    // The board deletes itself after closing, perhaps not until the event loop runs, so the guard
    // is polled. The caller's pointer is dead afterwards.
    static void closeBoard(Board* board)
    {
        QPointer<Board> guard(board);
        board->close();
        QTRY_VERIFY(guard.isNull());
    }

    // A stroke as the user draws it: press, move through the points, release at the last one.
    static void drag(Board* board, const QList<QPoint>& points)
    {
        // Events go to the layer and not to the board, so points are in the layer's coordinates.
        // The list needs at least one point.
        QWidget* layer = board->drawingLayer();
        QTest::mousePress(layer, Qt::LeftButton, {}, points.first());
        for (qsizetype i = 1; i < points.size(); ++i)
            QTest::mouseMove(layer, points[i]);
        QTest::mouseRelease(layer, Qt::LeftButton, {}, points.last());
    }

    static QImage savedBoard()
    {
        platform::ReadResult read = platform::readFile(whiteboard::boardFile());
        QImage image;
        image.loadFromData(QByteArray::fromStdString(read.data), "PNG");
        // Images from the file and from the screen are brought to the same format, so that they
        // can be compared as a whole with ==.
        return image.convertToFormat(QImage::Format_RGB32);
    }

    static QImage onScreen(Board* board)
    {
        return board->grab(board->drawingArea()).toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Building a colour from a pixel value ignores its alpha, so the result is opaque and can
    // equal the constants above.
    static QColor at(const QImage& image, int x, int y) { return QColor(image.pixel(x, y)); }

    // An image without pixels passes as well, so check the size of a saved image beside it.
    static bool allWhite(const QImage& image)
    {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255))
                    return false;
        return true;
    }

    // Picks a colour the way the user does: click the well, choose in the panel, press OK.
    static void chooseColour(Board* board, const QColor& colour)
    {
        QTest::mouseClick(board->colorWell(), Qt::LeftButton);
        // One panel serves the colour wells, so it is reached through the class and not through
        // the board.
        QColorDialog* panel = ui::ColorWell::sharedColorPanel();
        QVERIFY(panel->isVisible());
        panel->setCurrentColor(colour);
        panel->accept();
    }

private slots:
    void init()
    {
        tamsel::testing::resetEnvironment();
        m_services = std::make_unique<tamsel::testing::TestServices>();
        m_alerts = &m_services->alerts;
    }

    void cleanup()
    {
        // A test that fails returns before it closes its windows; what it left behind is deleted
        // here so the next test starts without it.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<Board*>(w) || qobject_cast<ui::ImageShareMenu*>(w))
                delete w;
        }
        // The shared panel outlives the tests, so it is hidden, not deleted.
        ui::ColorWell::sharedColorPanel()->hide();
        // Takes back write failures that were armed and not used up, which would otherwise hit the
        // saves of the next test.
        platform::testing::failNextAtomicWrites(0);
        // Last, because the boards deleted above were built on the app inside the services.
        m_services.reset();
    }

    void strokeSavesExactlyTheDrawingArea()
    {
        Board* board = openBoard();
        QCOMPARE(board->minimumSize(), board->maximumSize());
        // The bottom 60 pixels belong to the tools and are not part of the image.
        QCOMPARE(board->drawingArea(), QRect(0, 0, board->width(), board->height() - 60));
        // Opening a board writes nothing; the first stroke creates the file.
        QVERIFY(!fs::exists(whiteboard::boardFile()));

        drag(board, {{100, 100}, {200, 100}, {300, 100}});
        QImage saved = savedBoard();
        QCOMPARE(saved.size(), board->drawingArea().size());
        QCOMPARE(at(saved, 150, 100), kBlack);
        // One pixel off the centre line and one before the end, still inside a stroke five wide.
        // The next point, six below the line, is outside it.
        QCOMPARE(at(saved, 299, 101), kBlack);
        QCOMPARE(at(saved, 200, 106), kWhite);
        QCOMPARE(at(saved, 60, 100), kWhite);
        QVERIFY(!board->imageView()->pixmap().isNull());

        // A stroke dragged down into the tool band: drawn up to the board's edge, never beyond.
        drag(board, {{500, 560}, {500, 600}, {500, board->height() - 20}});
        saved = savedBoard();
        QCOMPARE(saved.height(), board->height() - 60);
        // Row 639, the last of the image, is still reached by the stroke.
        QCOMPARE(at(saved, 500, saved.height() - 1), kBlack);
        const QImage band = board->grab(QRect(0, board->height() - 60, board->width(), 60)).toImage();
        // Row 30 of the band is row 670 of the board, right on the path of the drag.
        QVERIFY(QColor(band.pixel(500, 30)) != kBlack);
        closeBoard(board);
    }

    void savesWithNoDrawingBetweenAreIdenticalAndShowWhatIsSaved()
    {
        Board* board = openBoard();
        // A slanting stroke: its edge is antialiased, so drawing it twice would darken it.
        drag(board, {{100, 100}, {220, 170}, {340, 260}});
        const QImage first = savedBoard();
        // Saves again with nothing drawn in between. If the stroke were laid over its own saved
        // picture, its soft edge would come out darker and the images would differ.
        QVERIFY(board->saveWhiteboardImage().size() > 0);
        const QImage second = savedBoard();
        QCOMPARE(second.size(), first.size());
        QVERIFY(second == first);
        QVERIFY(onScreen(board) == second);
        closeBoard(board);
        // Closing saves once more, which must not change the picture either.
        QVERIFY(savedBoard() == first);
    }

    void clickWithoutDraggingSavesAnUnchangedBoard()
    {
        Board* board = openBoard();
        // Press and release without a move still count as a finished stroke: the file is written
        // at full size, with no dot in it.
        QTest::mouseClick(board->drawingLayer(), Qt::LeftButton, {}, QPoint(50, 50));
        QImage saved = savedBoard();
        QCOMPARE(saved.size(), board->drawingArea().size());
        QVERIFY(allWhite(saved));
        closeBoard(board);
    }

    void eraserThenColourDrawsFiveWideInThatColour()
    {
        Board* board = openBoard();
        drag(board, {{100, 100}, {300, 100}});

        QTest::mouseClick(board->findChild<QPushButton*>("eraserButton"), Qt::LeftButton);
        QCOMPARE(board->colorWell()->color(), kWhite);
        // The eraser is a white pen ten wide, so colour and width change together.
        QCOMPARE(m_services->drawing.strokeWidth, 10.0);
        drag(board, {{200, 50}, {200, 150}});
        QImage saved = savedBoard();
        QCOMPARE(at(saved, 200, 100), kWhite);
        // Four pixels left of the eraser's centre line: inside a stroke ten wide, which reaches
        // five, but outside one five wide, which reaches two and a half. The point at 190 is ten
        // away and keeps the black.
        QCOMPARE(at(saved, 196, 100), kWhite); // ten wide
        QCOMPARE(at(saved, 190, 100), kBlack);

        // Picking a colour also has to end erasing, so the width goes back from 10 to 5.
        chooseColour(board, kRed);
        QVERIFY(!ui::ColorWell::sharedColorPanel()->isVisible());
        QVERIFY(!board->colorWell()->isActive());
        QCOMPARE(board->colorWell()->color(), kRed);
        QCOMPARE(m_services->drawing.strokeWidth, 5.0);
        drag(board, {{100, 300}, {300, 300}});
        saved = savedBoard();
        QCOMPARE(at(saved, 200, 300), kRed);
        QCOMPARE(at(saved, 200, 301), kRed);
        // Four below the centre line, this would be red if the eraser's width had stayed.
        QCOMPARE(at(saved, 200, 304), kWhite); // five wide, not ten
        closeBoard(board);
    }

    void drawingAndToolsSurviveClosingAndReopening()
    {
        Board* board = openBoard();
        drag(board, {{100, 100}, {300, 100}});
        QTest::mouseClick(board->findChild<QPushButton*>("eraserButton"), Qt::LeftButton);
        // Waits until the old window is gone, so the next call has to make a new one.
        closeBoard(board);

        board = openBoard();
        QCOMPARE(board->colorWell()->color(), kWhite);
        // The new window has drawn nothing, so this black comes from the saved file.
        QCOMPARE(at(onScreen(board), 200, 100), kBlack);
        drag(board, {{200, 50}, {200, 150}});
        const QImage saved = savedBoard();
        // The eraser's width came back with its colour: at five wide this point would still be
        // black.
        QCOMPARE(at(saved, 196, 100), kWhite);
        QCOMPARE(at(saved, 190, 100), kBlack);
        closeBoard(board);
    }

    void strokeKeepsItsColourWhenAnotherToolIsChosen()
    {
        Board* board = openBoard();
        drag(board, {{100, 100}, {300, 100}});
        QTest::mouseClick(board->findChild<QPushButton*>("eraserButton"), Qt::LeftButton);
        // Makes the layer paint again while the eraser is chosen. A stroke painted in the current
        // tool's colour and not its own would now turn white.
        board->drawingLayer()->repaint();
        QCOMPARE(at(onScreen(board), 200, 100), kBlack);
        closeBoard(board);
        QCOMPARE(at(savedBoard(), 200, 100), kBlack);
    }

    void eraseAsksFirstAndRevertBringsTheDrawingBack_data()
    {
        // Qt Test runs the test once for each row, with init and cleanup around each run.
        QTest::addColumn<bool>("answer");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }

    void eraseAsksFirstAndRevertBringsTheDrawingBack()
    {
        QFETCH(bool, answer);
        Board* board = openBoard();
        drag(board, {{100, 100}, {300, 100}});
        // The raw bytes are kept, so that even saving the same picture in another encoding would
        // be noticed.
        const std::string before = tamsel::testing::readBytes(whiteboard::boardFile());
        QWidget* layerBefore = board->drawingLayer();

        // Queued before the click, since the question is asked and answered while the click is
        // being handled.
        m_alerts->answers = {answer};
        QTest::mouseClick(board->findChild<QPushButton*>("deleteButton"), Qt::LeftButton);
        QCOMPARE(m_alerts->confirmations, QStringList{"Are you sure you want to erase the Whiteboard ?|"});
        // Erasing clears the screen only and leaves the file alone, whatever the answer. Revert
        // depends on this, as the file is where it finds the drawing.
        QCOMPARE(tamsel::testing::readBytes(whiteboard::boardFile()), before);
        if (answer) {
            QVERIFY(board->imageView()->pixmap().isNull());
            // Erasing puts a new layer in place of the old one, so a pointer taken earlier must
            // not be used after it. Here it is only compared.
            QVERIFY(board->drawingLayer() != layerBefore);
            QVERIFY(allWhite(onScreen(board)));
        } else {
            QCOMPARE(board->drawingLayer(), layerBefore);
            QCOMPARE(at(onScreen(board), 200, 100), kBlack);
        }

        QTest::mouseClick(board->findChild<QPushButton*>("revertButton"), Qt::LeftButton);
        // After "no" the drawing was still there, and revert must not disturb it.
        QCOMPARE(at(onScreen(board), 200, 100), kBlack);
        QCOMPARE(tamsel::testing::readBytes(whiteboard::boardFile()), before);
        closeBoard(board);
    }

    void eraseThenCloseWritesAWhiteBoard()
    {
        Board* board = openBoard();
        drag(board, {{100, 100}, {300, 100}});
        // No answer is queued here; the test counts on the recorded alerts saying yes by
        // themselves.
        QTest::mouseClick(board->findChild<QPushButton*>("deleteButton"), Qt::LeftButton);
        // The click left the old drawing in the file, so it is the save on closing that writes the
        // white board.
        closeBoard(board);
        const QImage saved = savedBoard();
        QCOMPARE(saved.size(), QSize(960, 640));
        QVERIFY(allWhite(saved));
    }

    void lineButtonSwitchesModeCursorAndLook()
    {
        Board* board = openBoard();
        QToolButton* button = board->lineButton();
        const QImage curve = QIcon(":/icons/AppLineCurveIcon.svg").pixmap(22).toImage();
        const QImage line = QIcon(":/icons/AppLineIcon.svg").pixmap(22).toImage();
        // Without the icons the comparisons below would match one empty image with another and
        // prove nothing.
        QVERIFY(!curve.isNull() && !line.isNull() && curve != line);
        QCOMPARE(button->toolTip(), QString("DRAW"));
        QCOMPARE(button->icon().pixmap(22).toImage(), curve);

        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(m_services->drawing.straightLineMode);
        QCOMPARE(button->toolTip(), QString("STRAIGHT LINE"));
        // Taken once and asked again after the second click, so it has to report the current mode,
        // not the one it was created in.
        QAccessibleInterface* announced = QAccessible::queryAccessibleInterface(button);
        QVERIFY(announced);
        // The name says what the button is and stays the same; the mode goes into the description.
        QCOMPARE(announced->text(QAccessible::Name), QString("Line mode"));
        QCOMPARE(announced->text(QAccessible::Description), QString("STRAIGHT LINE"));
        QCOMPARE(button->icon().pixmap(22).toImage(), line);
        // The cursor belongs to the drawing layer, so it changes over the drawing and not over the
        // tools.
        QCOMPARE(board->drawingLayer()->cursor().shape(), Qt::CrossCursor);

        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!m_services->drawing.straightLineMode);
        QCOMPARE(button->toolTip(), QString("DRAW"));
        QCOMPARE(button->icon().pixmap(22).toImage(), curve);
        QCOMPARE(board->drawingLayer()->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(announced->text(QAccessible::Description), QString("DRAW"));
        closeBoard(board);
    }

    void shareSavesFirstAndOffersTheFreshImage_data()
    {
        // Counts the saves that fail in a row. With 1 only the stroke's save fails and sharing
        // writes the file; with 2 sharing fails as well and the save on closing is the first to
        // succeed.
        QTest::addColumn<int>("failedWrites");
        QTest::newRow("last stroke's save failed") << 1;
        QTest::newRow("share's save fails too") << 2;
    }

    void shareSavesFirstAndOffersTheFreshImage()
    {
        QFETCH(int, failedWrites);
        Board* board = openBoard();
        // Armed after the board is open and before the stroke, so that the stroke's save is the
        // first to fail.
        platform::testing::failNextAtomicWrites(failedWrites);
        drag(board, {{100, 100}, {300, 100}});
        QVERIFY(!fs::exists(whiteboard::boardFile())); // the stroke did not reach the file

        QPointer<Board> guard(board);
        QTest::mouseClick(board->findChild<QPushButton*>("shareButton"), Qt::LeftButton);
        // Taken from the board before it goes; the menu lives on after the window, so it needs a
        // guard of its own.
        QPointer<ui::ImageShareMenu> menu = board->shareMenu();
        QVERIFY(menu);
        QTRY_VERIFY(guard.isNull()); // the window closes once the menu is up

        const ui::ImageShareMenu::Items& items = menu->items();
        QCOMPARE(items.title, QString("Whiteboard\n"));
        QVERIFY(items.signature.startsWith("Sent with Tamsel. Download from the App Store for Mac:\n\n"));
        QImage shared;
        // With two failures there was no saved board when the menu was built, so the picture has
        // to come from the drawing and not from the file.
        QVERIFY(shared.loadFromData(items.png, "PNG"));
        QCOMPARE(QColor(shared.pixel(200, 100)), kBlack);
        QVERIFY(!items.imageFile.isEmpty());
        // The menu also offers the picture as a file of its own, with the same bytes as those it
        // holds in memory.
        QCOMPARE(QByteArray::fromStdString(tamsel::testing::readBytes(items.imageFile.toStdString())), items.png);
        // Closing saved the board as well.
        QCOMPARE(at(savedBoard(), 200, 100), kBlack);

        QStringList actions;
        for (QAction* a : menu->actions())
            actions << a->text();
        QStringList expected{"Copy Image", "Save Image…"};
        // The e-mail entry depends on the machine the test runs on, so the expected list does too.
        if (!ui::ImageShareMenu::emailProgram().isEmpty())
            expected << "E-mail…";
        QCOMPARE(actions, expected);

        // Given without an extension on purpose: the menu has to add ".png", which the check below
        // reads.
        const fs::path target = tamsel::testing::environment().documents / "board copy";
        m_alerts->nextFileName = QString::fromStdString(target.string());
        menu->findChild<QAction*>("saveImageAction")->trigger();
        QCOMPARE(QByteArray::fromStdString(tamsel::testing::readBytes(target.string() + ".png")), items.png);

        // The board is long closed by now, so copying has to work from what the menu holds itself.
        menu->findChild<QAction*>("copyImageAction")->trigger();
        const QImage copied = QApplication::clipboard()->image();
        QCOMPARE(copied.size(), shared.size());
        QCOMPARE(QColor(copied.pixel(200, 100)), kBlack);
        menu->close();
    }
};

#include "whiteboard_test.moc"
TAMSEL_UI_TEST(WhiteboardTest)
