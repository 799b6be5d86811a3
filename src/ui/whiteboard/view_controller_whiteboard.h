// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QWidget>

class QLabel;
class QToolButton;
class QPushButton;

namespace tamsel::ui {

struct AppServices;

class ColorWell;
class ImageShareMenu;

/// The whiteboard: a white board in a fixed-size window. Below, the image view `whiteboard` shows
/// the board as last saved; above it, the transparent drawing layer (`Line`) draws the stroke in
/// progress. Every finished stroke saves a snapshot of the drawing area as the board file, which the
/// image view then shows. A band along the bottom holds the tools and is never drawn on or saved.
class ViewControllerWhiteboard : public QWidget
{
    Q_OBJECT
public:
    class Line;

    explicit ViewControllerWhiteboard(AppServices& services, QWidget* parent = nullptr);
    ~ViewControllerWhiteboard() override;

    /// Opens the board, or brings the open one to the front (one board at a time, since every board
    /// writes the same file).
    static ViewControllerWhiteboard* showBoard(AppServices& services, QWidget* parent);

    /// The drawing area in the window's coordinates: the whole width, the height less the tool band.
    QRect drawingArea() const;
    Line* drawingLayer() const { return m_layer; }
    QLabel* imageView() const { return m_whiteboard; }
    ColorWell* colorWell() const { return m_color; }
    QToolButton* lineButton() const { return m_lineButton; }
    /// The share menu of the last share, while it is open.
    ImageShareMenu* shareMenu() const;

    /// Renders the drawing area and writes it as the board file. Returns the PNG bytes that were
    /// rendered (also when writing failed, so a share still gets the board as it is on screen);
    /// empty when nothing could be rendered. `written` tells whether the file now holds them.
    QByteArray saveWhiteboardImage(bool* written = nullptr);
    /// The image view shows the board file (blank when there is none).
    void showBoardFile();
    /// Empties the image view and replaces the drawing layer with a fresh, empty one.
    void clearWhiteboard();
    void replaceDrawingLayer();
    /// The drawing layer's commit at the end of a stroke: save, then show the saved board, which
    /// now holds the stroke, in place of the layer's own drawing of it.
    void commitStroke();

public slots:
    void selectColor();
    void eraser();
    void drawLine();
    void revertToImage();
    void deleteImage();
    void shareImage();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void createDrawingLayer();
    void closeColorPanel();
    void finalSave();

    AppServices& m_services;
    QLabel* m_whiteboard = nullptr;
    ColorWell* m_color = nullptr;
    QToolButton* m_lineButton = nullptr;
    QPushButton* m_eraserButton = nullptr;
    QPushButton* m_revertButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QPushButton* m_shareButton = nullptr;
    Line* m_layer = nullptr;
    QCursor m_layerCursor{Qt::ArrowCursor};
    QPointer<ImageShareMenu> m_shareMenu;
    /// Nothing to save until the board has been shown; set again once the closing save is done.
    bool m_savedOnClose = true;
};

} // namespace tamsel::ui
