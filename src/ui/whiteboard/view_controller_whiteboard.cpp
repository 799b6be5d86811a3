// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/whiteboard/view_controller_whiteboard.h"

#include "platform/file_io.h"
#include "platform/log.h"
#include "ui/app_services.h"
#include "ui/util/alerts.h"
#include "ui/util/screens.h"
#include "whiteboard/board_file.h"
#include "whiteboard/drawing_state.h"
#include "ui/whiteboard/color_well.h"
#include "ui/whiteboard/image_share_menu.h"
#include "ui/whiteboard/board_line.h"

#include <QAction>
#include <QBuffer>
#include <QCloseEvent>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>
#include <QToolButton>

namespace tamsel::ui {

namespace {
// Runs the whiteboard window: a label with the saved image, a drawing layer above it and a band of
// tools below. A finished stroke calls commitStroke, which grabs label and layer together as a
// PNG, writes the board file, reads it back into the label and then empties the layer. Revert
// reloads that file, and share saves before it hands the bytes to a menu. Pen and line mode live
// in the drawing state of AppServices, which each new layer is given. Closing, quitting and
// destruction all lead to finalSave, which saves once per showing.
constexpr int kBoardWidth = 960;
// The band's height is added here and taken off again in drawingArea, so the drawing area is 960
// by 640.
constexpr int kBoardHeight = 640 + whiteboard::kToolBandHeight;

QColor toQColor(const Color& c)
{
    return QColor::fromRgbF(static_cast<float>(c.red), static_cast<float>(c.green), static_cast<float>(c.blue),
                            static_cast<float>(c.alpha));
}

Color fromQColor(const QColor& c)
{
    return {c.redF(), c.greenF(), c.blueF(), c.alphaF()};
}

// The tool band: a light strip with a hairline along its top edge, so it reads as apart from the board.
class ToolBand : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0xf3, 0xf3, 0xf3));
        painter.setPen(QColor(0xd4, 0xd4, 0xd4));
        painter.drawLine(0, 0, width(), 0);
    }
};

QPushButton* toolButton(const QString& objectName, const QString& text, const QString& toolTip, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setToolTip(toolTip);
    // Tab still reaches the button, but a click on it does not move the keyboard focus.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}
} // namespace

ViewControllerWhiteboard::ViewControllerWhiteboard(AppServices& services, QWidget* parent)
    : QWidget(parent, Qt::Window), m_services(services)
{
    setObjectName("whiteboardWindow");
    setWindowTitle(tr("Whiteboard"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Has to come before the children are placed: drawingArea and the band take their geometry
    // from the window's size.
    setFixedSize(kBoardWidth, kBoardHeight);
    // The board is always white paper with light tools, whatever the desktop's appearance.
    QPalette light = style()->standardPalette();
    light.setColor(QPalette::Window, Qt::white);
    setPalette(light);
    setAutoFillBackground(true);

    const QRect area = drawingArea();
    m_whiteboard = new QLabel(this);
    m_whiteboard->setObjectName("whiteboard");
    m_whiteboard->setGeometry(area);
    // On a screen with a pixel ratio of 2 the saved image is 1920 by 1280 pixels; scaling fits it
    // back into 960 by 640.
    m_whiteboard->setScaledContents(true);
    m_whiteboard->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* band = new ToolBand(this);
    band->setObjectName("toolBand");
    // QRect::bottom() is the last row inside the area, 639 here, so the band starts at 640.
    band->setGeometry(0, area.bottom() + 1, width(), whiteboard::kToolBandHeight);
    auto* tools = new QHBoxLayout(band);
    tools->setContentsMargins(16, 10, 16, 10);
    tools->setSpacing(10);

    m_color = new ColorWell(band);
    m_color->setObjectName("color");
    connect(m_color, &ColorWell::colorChosen, this, &ViewControllerWhiteboard::selectColor);
    // The two tools that show an icon only have keys of their own: Alt+C the colour, Alt+L the line.
    m_color->setShortcut(QKeySequence(Qt::ALT | Qt::Key_C));

    m_eraserButton = toolButton("eraserButton", tr("&Eraser"), tr("Erase by painting white"), band);
    connect(m_eraserButton, &QPushButton::clicked, this, &ViewControllerWhiteboard::eraser);

    m_lineButton = new QToolButton(band);
    m_lineButton->setObjectName("lineButton");
    m_lineButton->setIcon(QIcon(":/icons/AppLineCurveIcon.svg"));
    m_lineButton->setIconSize(QSize(22, 22));
    m_lineButton->setFixedSize(40, 32);
    m_lineButton->setToolTip(tr("DRAW"));
    m_lineButton->setShortcut(QKeySequence(Qt::ALT | Qt::Key_L));
    // An icon-only button: screen readers announce the tool by this name and its mode by the
    // description, which follows the tooltip.
    m_lineButton->setAccessibleName(tr("Line mode"));
    m_lineButton->setAccessibleDescription(m_lineButton->toolTip());
    connect(m_lineButton, &QToolButton::clicked, this, &ViewControllerWhiteboard::drawLine);

    m_revertButton = toolButton("revertButton", tr("&Revert"), tr("Show the board as last saved"), band);
    connect(m_revertButton, &QPushButton::clicked, this, &ViewControllerWhiteboard::revertToImage);
    m_deleteButton = toolButton("deleteButton", tr("Erase &Board…"), tr("Clear the whole board"), band);
    connect(m_deleteButton, &QPushButton::clicked, this, &ViewControllerWhiteboard::deleteImage);
    m_shareButton = toolButton("shareButton", tr("&Share…"), tr("Share the board as an image"), band);
    connect(m_shareButton, &QPushButton::clicked, this, &ViewControllerWhiteboard::shareImage);

    tools->addWidget(m_color);
    tools->addWidget(m_eraserButton);
    tools->addWidget(m_lineButton);
    tools->addStretch(1);
    tools->addWidget(m_revertButton);
    tools->addWidget(m_deleteButton);
    tools->addWidget(m_shareButton);

    auto* closeAction = new QAction(tr("Close"), this);
    closeAction->setShortcuts(closeKeys());
    connect(closeAction, &QAction::triggered, this, &QWidget::close);
    addAction(closeAction);

    createDrawingLayer();
    // Setting the colour from code emits nothing, so selectColor does not run and the drawing
    // state stays as it is.
    m_color->setColor(toQColor(m_services.drawing.strokeColor));

    // With this window as the context, the connection goes away when the window is destroyed.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { finalSave(); });
}

ViewControllerWhiteboard::~ViewControllerWhiteboard()
{
    // Quitting with the board open destroys it without a close; its drawing is still saved.
    finalSave();
}

ViewControllerWhiteboard* ViewControllerWhiteboard::showBoard(AppServices& services, QWidget* parent)
{
    return services.screens.showWindow<ViewControllerWhiteboard>(
        screen::kWhiteboard, [&] { return new ViewControllerWhiteboard(services, parent); });
}

ImageShareMenu* ViewControllerWhiteboard::shareMenu() const
{
    return m_shareMenu.data();
}

QRect ViewControllerWhiteboard::drawingArea() const
{
    return QRect(0, 0, width(), height() - whiteboard::kToolBandHeight);
}

// Also used while the window is open, where a new child stays hidden until it is shown and has to
// be raised above the label. The cursor comes from m_layerCursor, so the mode's cursor survives a
// change of layer.
void ViewControllerWhiteboard::createDrawingLayer()
{
    m_layer = new Line(m_services.drawing, this);
    m_layer->setGeometry(drawingArea());
    m_layer->parentVC = this;
    m_layer->setCursor(m_layerCursor);
    m_layer->show();
    m_layer->raise();
}

void ViewControllerWhiteboard::replaceDrawingLayer()
{
    if (m_layer) {
        // Hidden at once, because deleteLater waits for the event loop and a grab before then
        // would still paint the old stroke.
        m_layer->hide();
        m_layer->deleteLater();
        m_layer = nullptr;
    }
    createDrawingLayer();
}

void ViewControllerWhiteboard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window shown again must be able to save again at its next close.
    m_savedOnClose = false;
    showBoardFile();
}

void ViewControllerWhiteboard::closeEvent(QCloseEvent* event)
{
    finalSave();
    closeColorPanel();
    QWidget::closeEvent(event);
}

void ViewControllerWhiteboard::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    closeColorPanel();
}

// Reached from the close, from aboutToQuit and from the destructor; the first one saves and the
// flag stops the others. In the destructor the label and layer can still be grabbed, since QWidget
// deletes its children only after that body has run. Without an application object no widget can
// be rendered, so nothing is saved then.
void ViewControllerWhiteboard::finalSave()
{
    if (m_savedOnClose || !QCoreApplication::instance())
        return;
    m_savedOnClose = true;
    saveWhiteboardImage();
}

void ViewControllerWhiteboard::closeColorPanel()
{
    // Only an active well closes the shared panel. A close followed by a hide calls this twice,
    // and the second call finds the well inactive.
    if (m_color && m_color->isActive()) {
        ColorWell::sharedColorPanel()->close();
        m_color->deactivate();
    }
}

// Returns the PNG even when writing it failed, and nothing only when no picture could be made.
// Callers that need to know about the file pass `written`, which is false on each path but a
// successful write.
QByteArray ViewControllerWhiteboard::saveWhiteboardImage(bool* written)
{
    if (written)
        *written = false;
    // The drawing area only: the white board, the saved image and the stroke on top of it.
    const QImage snapshot = grab(drawingArea()).toImage();
    if (snapshot.isNull())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!snapshot.save(&buffer, "PNG") || png.isEmpty())
        return {};
    const bool ok = whiteboard::writeBoardFile(std::string_view(png.constData(), static_cast<size_t>(png.size())));
    if (written)
        *written = ok;
    return png;
}

// A file that is missing, unreadable or not a PNG leaves the image null, and the board is then
// shown blank.
void ViewControllerWhiteboard::showBoardFile()
{
    platform::ReadResult read = platform::readFile(whiteboard::boardFile());
    QImage image;
    if (read.status == platform::ReadStatus::Ok)
        image.loadFromData(reinterpret_cast<const uchar*>(read.data.data()), static_cast<int>(read.data.size()), "PNG");
    if (image.isNull())
        m_whiteboard->clear();
    else
        m_whiteboard->setPixmap(QPixmap::fromImage(image));
}

void ViewControllerWhiteboard::commitStroke()
{
    bool written = false;
    saveWhiteboardImage(&written);
    // Puts the saved stroke into the label before the layer lets go of it below.
    showBoardFile();
    // Once saved, the stroke is part of the board image. Left on the drawing layer it would be drawn
    // a second time over its own image, on screen and in every later save, darkening its soft edge.
    // A stroke whose save failed stays on the layer, so it is still shown and goes into the next save.
    if (written && m_layer) {
        m_layer->myPath = QPainterPath();
        m_layer->update();
    }
}

// Clears only what is shown. The board file keeps its content until the next save, which is what
// lets revertToImage bring the board back.
void ViewControllerWhiteboard::clearWhiteboard()
{
    m_whiteboard->clear();
    TAMSEL_TRACE("Subviews: " << children().size());
    replaceDrawingLayer();
}

void ViewControllerWhiteboard::selectColor()
{
    TAMSEL_TRACE("Select Color");
    // The well stores the chosen colour before it emits the signal, so its colour is already the
    // new one here.
    whiteboard::selectStrokeColor(m_services.drawing, fromQColor(m_color->color()));
    closeColorPanel();
    TAMSEL_TRACE("Select Color " << m_color->color().name(QColor::HexArgb).toStdString());
}

void ViewControllerWhiteboard::eraser()
{
    // Emits no colorChosen, so selectColor does not run and the drawing state is changed only by
    // selectEraser.
    m_color->setColor(Qt::white);
    whiteboard::selectEraser(m_services.drawing);
}

void ViewControllerWhiteboard::drawLine()
{
    TAMSEL_TRACE("Line Pressed");
    // Looks at the mode before toggling it, so each branch sets the icon, texts and cursor of the
    // mode being entered. The cursor is kept in a member for later layers as well as set on the
    // present one.
    if (!m_services.drawing.straightLineMode) {
        m_layerCursor = QCursor(Qt::CrossCursor);
        whiteboard::toggleStraightLineMode(m_services.drawing);
        m_lineButton->setIcon(QIcon(":/icons/AppLineIcon.svg"));
        m_lineButton->setToolTip(tr("STRAIGHT LINE"));
        m_lineButton->setAccessibleDescription(m_lineButton->toolTip());
    } else {
        m_layerCursor = QCursor(Qt::ArrowCursor);
        whiteboard::toggleStraightLineMode(m_services.drawing);
        m_lineButton->setIcon(QIcon(":/icons/AppLineCurveIcon.svg"));
        m_lineButton->setToolTip(tr("DRAW"));
        m_lineButton->setAccessibleDescription(m_lineButton->toolTip());
    }
    if (m_layer)
        m_layer->setCursor(m_layerCursor);
}

// Strokes are saved as they are finished, so this does not take back a saved stroke. It drops a
// stroke whose save failed and undoes an erased board that has not been saved yet. The clearing
// comes first, as it would otherwise remove the image just loaded.
void ViewControllerWhiteboard::revertToImage()
{
    clearWhiteboard();
    TAMSEL_TRACE("Revert Image");
    showBoardFile();
}

void ViewControllerWhiteboard::deleteImage()
{
    if (!m_services.alerts.confirmYesNo(tr("Are you sure you want to erase the Whiteboard ?"), QString()))
        return;
    TAMSEL_TRACE("Ok Pressed!");
    TAMSEL_TRACE("Delete Image");
    // The empty board reaches the file with the next save, by a stroke, a share or the close;
    // until then Revert still shows the old one.
    clearWhiteboard();
}

void ViewControllerWhiteboard::shareImage()
{
    // The share carries the board exactly as it is now: render and save first, and share those
    // bytes, never an older file.
    bool written = false;
    QByteArray png = saveWhiteboardImage(&written);
    closeColorPanel();

    QString imageFile = QString::fromStdString(whiteboard::boardFile().string());
    // With no picture made, the bytes come from the board file, which imageFile already names. If
    // that cannot be read either, png stays empty and the menu disables copy and save.
    if (png.isEmpty()) {
        platform::ReadResult read = platform::readFile(whiteboard::boardFile());
        if (read.status == platform::ReadStatus::Ok)
            png = QByteArray::fromStdString(read.data);
    } else if (!written) {
        // The board file could not be replaced; attachments use a fresh copy elsewhere instead.
        const QString temp =
            QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).filePath("Tamsel Whiteboard.png");
        // If this copy fails too, the path is cleared and the menu leaves out E-mail, so a file
        // that differs from png is not attached.
        if (platform::writeFileAtomically(temp.toStdString(), std::string_view(png.constData(), png.size())).ok)
            imageFile = temp;
        else
            imageFile.clear();
    }

    ImageShareMenu::Items items;
    items.title = QString::fromStdString(whiteboard::shareTitle());
    items.png = png;
    items.imageFile = imageFile;
    items.signature = QString::fromStdString(whiteboard::shareSignature());

    // Made without a parent: the window deletes itself on close, and a child menu would go with
    // it.
    m_shareMenu = new ImageShareMenu(items, m_services.alerts);
    // popup returns at once, so the window closes while the menu is open. The position is worked
    // out first, while the button still exists.
    m_shareMenu->popup(m_shareButton->mapToGlobal(QPoint(0, m_shareButton->height())));
    close();
}

} // namespace tamsel::ui
