// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace tamsel::ui {
struct AppServices;
}

namespace tamsel {

/// The folders the web page window's module is looked for in, in order: the program's own folder
/// (a build tree) and the library folder of an installed program.
QStringList webModuleFolders();

/// Opens the web page window, loading its module (and with it Qt WebEngine) the first time. The
/// first folder of `folders` that holds the module is used. When no module can be loaded the user is
/// told through the services' alerts and false is returned.
bool openWebPane(ui::AppServices& services, QWidget* parent, const QStringList& folders = webModuleFolders());

} // namespace tamsel
