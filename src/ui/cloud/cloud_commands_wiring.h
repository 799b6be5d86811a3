#pragma once

namespace tamsel::cloud {

/// Connects the main window's push, pull and delete commands to a cloud sync of the shared store.
void installCloudCommands();

} // namespace tamsel::cloud
