// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tamsel::platform {

/// A named place between two steps of a write (the journal appended, the list renamed, ...). When
/// the environment's TAMSEL_CRASH_AT names it, the process kills itself there with SIGKILL, as a
/// power cut or an out-of-memory kill would; "name#N" kills at the N-th time the place is passed.
/// Only the crash tests set the variable: the check is one comparison once it has been read.
void crashPoint(const char* name);

} // namespace tamsel::platform
