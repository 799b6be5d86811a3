// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMenu>
#include <QString>
#include <QUrl>

#include <functional>

namespace tamsel::ui {

struct AppServices;

/// The sharing menu of a screen, shown at the control that asked for it. `forText` offers a text
/// the three usual ways (Copy, E-mail, Save to File); other screens add their own items with
/// `addShareItem` (an image: Copy Image, Save Image, ...).
class ShareMenu : public QMenu
{
    Q_OBJECT
public:
    explicit ShareMenu(QWidget* parent = nullptr);

    /// A menu for a text: "Copy" puts it on the clipboard, "E-mail" opens a mailto: link with the
    /// subject and the text as body, "Save to File..." writes it to a file the user picks.
    /// The e-mail goes through the services' URL opener, the file picker and errors through their alerts.
    static ShareMenu* forText(AppServices& services, const QString& text, const QString& subject, QWidget* parent);

    QAction* addShareItem(const QString& title, const QString& objectName, std::function<void()> run);

    /// Opens below the anchor, aligned with its left edge, without blocking; the menu deletes
    /// itself once closed.
    void popupAt(QWidget* anchor);

    /// The mailto: address carrying a subject and a body (line feeds as CRLF, everything encoded).
    static QUrl mailtoUrl(const QString& subject, const QString& body);

    /// The most recent menu opened by `popupAt`, while it exists (for tests and accessibility tools).
    static ShareMenu* current();
};

} // namespace tamsel::ui
