// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the cloud commands tell the user about a run that did not succeed.

#include "cli/command.h"
#include "cloud/cloud_sync.h"

namespace tamsel::cli {

/// Writes to the command's error stream what the run left undone and what to do about it: the
/// cloud not set up, nobody signed in (and how to sign in), why the run stopped, how many tasks
/// were not saved and how many records were not applied.
void explainCloudRun(Context& ctx, const cloud::RunReport& report);

class TaskSession;

/// Deletes the task from the list and, first, from the CalDAV server the settings choose, but only
/// the version last synced: a task another client changed since is refused, with the reason, and
/// stays on both sides. A server out of reach leaves the server's copy to the next sync, which
/// deletes it. Returns the exit status.
int deleteWithCalDav(Context& ctx, TaskSession& session, std::size_t index);

} // namespace tamsel::cli
