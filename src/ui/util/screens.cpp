#include "ui/util/screens.h"

#include <map>

namespace tamsel::ui::screens {

namespace {
std::map<std::string, Opener>& registry()
{
    static std::map<std::string, Opener> r;
    return r;
}
} // namespace

void registerOpener(const std::string& name, Opener opener)
{
    registry()[name] = std::move(opener);
}

bool has(const std::string& name)
{
    return registry().count(name) != 0;
}

bool open(const std::string& name, QWidget* parent)
{
    auto it = registry().find(name);
    if (it == registry().end())
        return false;
    it->second(parent);
    return true;
}

} // namespace tamsel::ui::screens
