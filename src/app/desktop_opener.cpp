// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/desktop_opener.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace tamsel {

namespace {

/// Whether the desktop names a handler for the scheme; true when that cannot be found out (no
/// xdg-mime), so that the desktop's opener still gets its chance.
bool desktopHasHandler(const QString& scheme)
{
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("file"))
        return true; // xdg-open falls back to a browser or a file manager for these
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return true;
    QProcess query;
    query.start(xdgMime,
                {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/") + scheme});
    if (!query.waitForFinished(3000)) {
        query.kill();
        query.waitForFinished(500);
        return true;
    }
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace

bool openWithDesktop(const QUrl& url)
{
    // xdg-open reports a missing handler only on its own standard error, after Qt has already said
    // the address was opened; asking first is what lets the window say so.
    if (!desktopHasHandler(url.scheme()))
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace tamsel
