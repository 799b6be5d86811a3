#pragma once

// What the cloud commands tell the user about a run that did not succeed.

#include "cli/command.h"
#include "cloud/cloud_sync.h"

namespace tamsel::cli {

/// Writes to the command's error stream what the run left undone and what to do about it: the
/// cloud not set up, nobody signed in (and how to sign in), why the run stopped, how many tasks
/// were not saved and how many records were not applied.
void explainCloudRun(Context& ctx, const cloud::RunReport& report);

} // namespace tamsel::cli
