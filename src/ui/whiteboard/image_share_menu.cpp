// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/whiteboard/image_share_menu.h"

#include "platform/file_io.h"
#include "platform/log.h"
#include "ui/util/alerts.h"
#include "whiteboard/board_file.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>

namespace tamsel::ui {

// Offers copy, save and e-mail for one image held as PNG bytes. E-mail is added only when the mail
// program is found and there is a file to attach, while copy and save stay listed but disabled
// without bytes. Copy and save work from the bytes, e-mail from the file's path, so that file must
// still be there when the mail program reads it. The menu keeps a reference to the alerts, which
// must outlive it.
ImageShareMenu::ImageShareMenu(Items items, Alerts& alerts, QWidget* parent)
    : QMenu(parent), m_items(std::move(items)), m_alerts(alerts)
{
    setObjectName("imageShareMenu");
    setAttribute(Qt::WA_DeleteOnClose);

    QAction* copy = addAction(tr("Copy Image"), this, &ImageShareMenu::copyImage);
    copy->setObjectName("copyImageAction");
    QAction* save = addAction(tr("Save Image…"), this, &ImageShareMenu::saveImage);
    save->setObjectName("saveImageAction");
    if (!emailProgram().isEmpty() && !m_items.imageFile.isEmpty()) {
        QAction* mail = addAction(tr("E-mail…"), this, &ImageShareMenu::emailImage);
        mail->setObjectName("emailImageAction");
    }
    const bool haveImage = !m_items.png.isEmpty();
    copy->setEnabled(haveImage);
    save->setEnabled(haveImage);
}

QString ImageShareMenu::emailProgram()
{
    return QStandardPaths::findExecutable("xdg-email");
}

void ImageShareMenu::copyImage()
{
    QImage image;
    image.loadFromData(m_items.png, "PNG");
    // Carries the decoded image for programs that paste pictures and the unchanged PNG bytes
    // beside it. The clipboard takes ownership of the object.
    auto* data = new QMimeData;
    data->setImageData(image);
    data->setData("image/png", m_items.png);
    QApplication::clipboard()->setMimeData(data);
    TAMSEL_TRACE("Whiteboard copied");
}

void ImageShareMenu::saveImage()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // The system may name a pictures folder that does not exist; the home folder then stands in.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    QString file =
        m_alerts.saveFileName(tr("Save Image"), QDir(folder).filePath("Whiteboard.png"), tr("PNG image (*.png)"));
    if (file.isEmpty())
        return;
    if (QFileInfo(file).suffix().isEmpty())
        file += ".png";
    // The size is passed along because PNG data contains zero bytes, at which a plain C string
    // would end.
    platform::WriteResult written = platform::writeFileAtomically(
        file.toStdString(), std::string_view(m_items.png.constData(), static_cast<size_t>(m_items.png.size())));
    if (!written.ok)
        m_alerts.notice(tr("The image could not be saved: %1").arg(QString::fromStdString(written.error)));
}

void ImageShareMenu::emailImage()
{
    const QString program = emailProgram();
    // The slot is public, so it repeats the conditions under which the constructor adds the
    // action.
    if (program.isEmpty() || m_items.imageFile.isEmpty())
        return;
    QStringList arguments;
    for (const std::string& a : whiteboard::emailArguments(m_items.imageFile.toStdString()))
        arguments << QString::fromStdString(a);
    // Success means only that the program started, not that a mail was sent.
    if (!QProcess::startDetached(program, arguments))
        m_alerts.notice(tr("No e-mail program could be started."));
}

} // namespace tamsel::ui
