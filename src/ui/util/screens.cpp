#include "ui/util/screens.h"

namespace tamsel::ui {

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
    }
    raiseWindow(*open.window);
    return open.window;
}

} // namespace tamsel::ui
