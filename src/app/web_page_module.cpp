// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/web_page_module.h"

#include "platform/log.h"
#include "ui/app_services.h"
#include "ui/util/alerts.h"
#include "ui/web/web_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QOpenGLContext>

#include <map>

// Qt's own process-wide share context, which Qt WebEngine and the widgets' OpenGL compositing share
// textures through (QtGui exports it; the declaration is in a private header).
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace tamsel {

namespace {

using OpenPane = void (*)(ui::AppServices&, QWidget*);

// Qt WebEngine shares its pictures with the widgets through Qt's process-wide OpenGL context, which
// Qt::AA_ShareOpenGLContexts would make as the application object is built. That would load the
// whole OpenGL stack (tens of MiB with a software renderer) into a program whose main window draws
// without it; the context is made here instead, before the engine is loaded, and the widgets draw
// without OpenGL until then.
void prepareSharedOpenGL()
{
    if (qt_gl_global_share_context())
        return;
    auto* context = new QOpenGLContext(qApp);
    if (context->create())
        qt_gl_set_global_share_context(context);
    else
        delete context; // the engine then draws in software
}

OpenPane loadModule(const QStringList& folders, QString& error)
{
    // A module once loaded stays loaded for the rest of the run (the engine cannot be unloaded).
    static std::map<QString, OpenPane> loaded;
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(QStringLiteral(TAMSEL_WEB_MODULE_FILE));
        if (auto it = loaded.find(path); it != loaded.end())
            return it->second;
        if (!QFileInfo::exists(path))
            continue;
        prepareSharedOpenGL();
        QLibrary library(path);
        library.setLoadHints(QLibrary::PreventUnloadHint);
        if (auto entry = reinterpret_cast<OpenPane>(library.resolve(kWebPaneEntryName))) {
            TAMSEL_TRACE("Web page module loaded from " << path.toStdString());
            loaded.emplace(path, entry);
            return entry;
        }
        error = library.errorString();
        return nullptr;
    }
    error = QStringLiteral("%1 was not found in %2")
                .arg(QStringLiteral(TAMSEL_WEB_MODULE_FILE), folders.join(QStringLiteral(", ")));
    return nullptr;
}

} // namespace

QStringList webModuleFolders()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    return {programFolder,
            QDir::cleanPath(programFolder + QLatin1Char('/') + QStringLiteral(TAMSEL_WEB_MODULE_FROM_BIN))};
}

bool openWebPane(ui::AppServices& services, QWidget* parent, const QStringList& folders)
{
    QString error;
    if (OpenPane open = loadModule(folders, error)) {
        open(services, parent);
        return true;
    }
    platform::logLine("Error: the web page window could not be loaded: " + error.toStdString());
    services.alerts.notice(QStringLiteral("The web page window could not be opened.\n"
                                          "Its part of Tamsel could not be loaded (%1). Reinstalling Tamsel "
                                          "may mend it.")
                               .arg(error));
    return false;
}

} // namespace tamsel
