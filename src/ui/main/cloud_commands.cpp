/*
 * Holds the process's one set of cloud operations, empty until setCloudCommands replaces it whole.
 */
#include "ui/main/cloud_commands.h"

namespace tamsel::ui {

namespace {
CloudCommands& commands()
{
    static CloudCommands c;
    return c;
}
} // namespace

const CloudCommands& cloudCommands()
{
    return commands();
}

void setCloudCommands(CloudCommands c)
{
    commands() = std::move(c);
}

} // namespace tamsel::ui
