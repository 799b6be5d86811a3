// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/util/screens.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QScreen>
#include <QShortcut>

#include <algorithm>

namespace tamsel::ui {

namespace {

bool hasShortcut(const QWidget& window, const QKeySequence& keys)
{
    const QList<QAction*> actions = window.findChildren<QAction*>();
    return std::any_of(actions.begin(), actions.end(), [&](const QAction* a) { return a->shortcuts().contains(keys); });
}

} // namespace

QList<QKeySequence> closeKeys()
{
    // Ctrl+W whatever the desktop's key scheme, and the scheme's own close keys beside it.
    QList<QKeySequence> keys{QKeySequence(Qt::CTRL | Qt::Key_W)};
    for (const QKeySequence& k : QKeySequence::keyBindings(QKeySequence::Close))
        if (!keys.contains(k))
            keys << k;
    return keys;
}

void addCloseKeys(QWidget& window)
{
    // Windows that close with Ctrl+W through an action of their own (the notes pad, the whiteboard,
    // the web page) are editors, where Escape stays with the editing; every other secondary window
    // is a dialog, closed with Escape as well.
    if (hasShortcut(window, QKeySequence(Qt::CTRL | Qt::Key_W)))
        return;
    QList<QKeySequence> keys = closeKeys();
    keys << QKeySequence(Qt::Key_Escape);
    for (const QKeySequence& k : keys) {
        auto* shortcut = new QShortcut(k, &window);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, &window, &QWidget::close);
    }
}

void placeOverParent(QWidget& window)
{
    // Centred on the window it was opened from, and wholly on that window's screen: left to the
    // window manager, a window with a parent may open in a corner, partly off screen.
    const QWidget* parent = window.parentWidget() ? window.parentWidget()->window() : QApplication::activeWindow();
    QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // The new window has no frame yet: it will get one like its parent's.
    const QSize frame = parent ? parent->frameGeometry().size() - parent->size() : QSize(0, 0);
    // The layout grows a window to its minimum size when it is shown: place it at that size.
    const QSize size = window.size().expandedTo(window.minimumSizeHint()).boundedTo(available.size() - frame);
    if (size != window.size())
        window.resize(size);
    QRect place(QPoint(), size + frame);
    place.moveCenter(parent ? parent->frameGeometry().center() : available.center());
    place.moveLeft(std::clamp(place.left(), available.left(), available.right() + 1 - place.width()));
    place.moveTop(std::clamp(place.top(), available.top(), available.bottom() + 1 - place.height()));
    window.move(place.topLeft());
}

void raiseWindow(QWidget& window)
{
    window.show();
    window.raise();
    window.activateWindow();
}

void ScreenRegistry::registerOpener(const std::string& name, Opener opener)
{
    m_openers[name] = std::move(opener);
}

bool ScreenRegistry::has(const std::string& name) const
{
    return m_openers.count(name) != 0;
}

bool ScreenRegistry::open(const std::string& name, QWidget* parent) const
{
    auto it = m_openers.find(name);
    if (it == m_openers.end())
        return false;
    it->second(parent);
    return true;
}

QWidget* ScreenRegistry::showWindow(const std::string& name, const std::function<QWidget*()>& make)
{
    OpenWindow& open = m_windows[name];
    // A closed window that deletes itself is only deleted once control returns to the event loop
    // (Qt clears its delete-on-close flag as it schedules that); opening the screen before then makes
    // a new window rather than hand out the one on its way out.
    const bool closing = open.window && open.deletesItself && open.window->isHidden();
    if (!open.window || closing) {
        open.window = make();
        open.deletesItself = open.window->testAttribute(Qt::WA_DeleteOnClose);
        addCloseKeys(*open.window);
        placeOverParent(*open.window);
    }
    raiseWindow(*open.window);
    return open.window;
}

} // namespace tamsel::ui
