#include "ui/cloud/cloud_commands_wiring.h"

#include "cloud/cloud_sync.h"
#include "model/task_manager.h"
#include "ui/main/cloud_commands.h"

#include <memory>

namespace tamsel::cloud {

void installCloudCommands()
{
    // One sync over the window's store, shared by the three commands and released with them.
    auto sync = std::make_shared<CloudSync>(taskManager());
    ui::CloudCommands commands;
    commands.push = [sync](ui::CloudCommands::Done done) { sync->syncToCloud(std::move(done)); };
    commands.pull = [sync](ui::CloudCommands::Done done) { sync->updateFromCloud(std::move(done)); };
    // The delete command does not wait for the cloud, and its outcome is not shown.
    commands.deleteTask = [sync](const std::string& key) { sync->deleteTaskFromCloud(key); };
    ui::setCloudCommands(std::move(commands));
}

} // namespace tamsel::cloud
