// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/util/share_menu.h"

#include "platform/file_io.h"
#include "platform/paths.h"
#include "ui/app_services.h"
#include "ui/util/alerts.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QPointer>
#include <QRegularExpression>

namespace tamsel::ui {

namespace {
// The QPointer becomes null when the menu deletes itself after closing, so `current` then returns
// null instead of a dangling pointer.
QPointer<ShareMenu>& currentMenu()
{
    static QPointer<ShareMenu> m;
    return m;
}

/// A file name made from the subject, without characters file systems refuse.
QString suggestedFileName(const QString& subject)
{
    QString base = subject;
    base.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]")), QStringLiteral(" "));
    base = base.simplified();
    if (base.isEmpty())
        base = QStringLiteral("Task");
    return base.left(80) + QStringLiteral(".txt");
}
} // namespace

ShareMenu::ShareMenu(QWidget* parent) : QMenu(parent)
{
    setObjectName(QStringLiteral("shareMenu"));
    setAttribute(Qt::WA_DeleteOnClose);
}

// The handlers run after this function has returned, so they hold their own copies of the texts;
// `services` is held by reference and must outlive the menu.
ShareMenu* ShareMenu::forText(AppServices& services, const QString& text, const QString& subject, QWidget* parent)
{
    auto* menu = new ShareMenu(parent);
    menu->setAccessibleName(tr("Share"));
    menu->addShareItem(tr("Copy"), QStringLiteral("shareCopy"), [text] { QApplication::clipboard()->setText(text); });
    menu->addShareItem(tr("E-mail"), QStringLiteral("shareEmail"), [&services, text, subject] {
        if (!services.openUrl(mailtoUrl(subject, text)))
            services.alerts.notice(tr("No e-mail program is set up on this computer.\n\nChoose one in your "
                                      "desktop's settings for default applications, or use Copy and paste the "
                                      "task into a message."));
    });
    menu->addShareItem(tr("Save to File..."), QStringLiteral("shareSaveToFile"), [&services, text, subject] {
        const auto docs = platform::documentsDir();
        const QString folder = docs ? QString::fromStdString(docs->string()) : QDir::homePath();
        const QString path =
            services.alerts.saveFileName(tr("Save Task"), QDir(folder).filePath(suggestedFileName(subject)),
                                         tr("Text files (*.txt);;All files (*)"));
        // An empty path means that no file was chosen, so nothing is written and no notice
        // appears.
        if (path.isEmpty())
            return;
        const platform::WriteResult r = platform::writeFileAtomically(path.toStdString(), text.toStdString());
        if (!r.ok)
            services.alerts.notice(tr("The file could not be saved: %1").arg(QString::fromStdString(r.error)));
    });
    return menu;
}

// `run` must hold a callable, as an empty std::function throws when the item is chosen. The
// connection owns it and ends with the menu.
QAction* ShareMenu::addShareItem(const QString& title, const QString& objectName, std::function<void()> run)
{
    QAction* action = addAction(title);
    action->setObjectName(objectName);
    connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    return action;
}

void ShareMenu::popupAt(QWidget* anchor)
{
    currentMenu() = this;
    if (!anchor) {
        popup(QCursor::pos());
        return;
    }
    // The point (0, height) is the anchor's bottom left corner, turned into the screen coordinates
    // that `popup` expects.
    popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

QUrl ShareMenu::mailtoUrl(const QString& subject, const QString& body)
{
    QString crlf = body;
    // Existing CRLFs are reduced to LF first; otherwise the second step would turn them into CR CR
    // LF. "a\r\nb\nc" becomes "a\r\nb\r\nc".
    crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // Encoding keeps a subject such as "R&D" in one piece, as "R%26D"; a bare "&" would begin the
    // next field.
    QByteArray encoded =
        "mailto:?subject=" + QUrl::toPercentEncoding(subject) + "&body=" + QUrl::toPercentEncoding(crlf);
    // The text is already percent-encoded, so it is parsed as such.
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

ShareMenu* ShareMenu::current()
{
    return currentMenu().data();
}

} // namespace tamsel::ui
