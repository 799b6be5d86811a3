#pragma once

namespace tamsel::cloud {

/// Connects the main window's push, pull and delete commands to the store's cloud operations.
void installCloudCommands();

} // namespace tamsel::cloud
