// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QMenu>
#include <QString>

namespace tamsel::ui {

class Alerts;

/// The share menu of an image: Copy Image, Save Image… and, where the desktop has `xdg-email`,
/// E-mail… with the image attached. It owns copies of everything it shares, so it outlives the
/// window that opened it, and deletes itself when it closes.
class ImageShareMenu : public QMenu
{
    Q_OBJECT
public:
    struct Items
    {
        QString title;     ///< the title line
        QByteArray png;    ///< the image as PNG bytes
        QString imageFile; ///< a file holding exactly those bytes (for attachments); may be empty
        QString signature; ///< the closing text with the store link
    };

    /// The file picker and the errors go through `alerts`.
    ImageShareMenu(Items items, Alerts& alerts, QWidget* parent = nullptr);

    const Items& items() const { return m_items; }

    /// The program that sends mail with attachments, or empty when the desktop has none.
    static QString emailProgram();

public slots:
    void copyImage();
    void saveImage();
    void emailImage();

private:
    Items m_items;
    Alerts& m_alerts;
};

} // namespace tamsel::ui
