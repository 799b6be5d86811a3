// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

namespace tamsel::platform {

/// Milliseconds since the kernel started this process (before the dynamic linker ran), for trace
/// lines that tell how long start-up took as the user saw it. Nothing where /proc cannot say.
/// The kernel counts the start in clock ticks, so the figure is good to about 10 ms.
std::optional<double> millisecondsSinceProcessStart();

} // namespace tamsel::platform
