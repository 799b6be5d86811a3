#pragma once

#include <functional>
#include <string>

namespace tamsel::ui {

/// The cloud operations the main window's push, pull and delete commands run. The application's
/// wiring installs them once the cloud is configured; while a command is missing its control is
/// disabled (and a delete deletes locally only).
struct CloudCommands
{
    /// Called on the main thread with the outcome of a push or a pull.
    using Done = std::function<void(bool ok)>;
    /// Pushes every task; calls `done` on the main thread when the outcome is known.
    std::function<void(Done done)> push;
    /// Pulls every cloud record into the store (posting "reload" and "update" as it goes); calls
    /// `done` on the main thread at the end.
    std::function<void(Done done)> pull;
    /// Starts deleting the cloud records of a task; its outcome is not shown.
    std::function<void(const std::string& key)> deleteTask;
};

const CloudCommands& cloudCommands();
void setCloudCommands(CloudCommands commands);

} // namespace tamsel::ui
