#include "ui/cloud/cloud_commands_wiring.h"

#include "model/task_manager.h"
#include "ui/main/cloud_commands.h"

namespace tamsel::cloud {

void installCloudCommands()
{
    ui::CloudCommands commands;
    commands.push = [](ui::CloudCommands::Done done) { taskManager().syncToCloud(std::move(done)); };
    commands.pull = [](ui::CloudCommands::Done done) { taskManager().updateFromCloud(std::move(done)); };
    // The delete command does not wait for the cloud, and its outcome is not shown.
    commands.deleteTask = [](const std::string& key) { taskManager().deleteTaskFromCloud(key); };
    ui::setCloudCommands(std::move(commands));
}

} // namespace tamsel::cloud
