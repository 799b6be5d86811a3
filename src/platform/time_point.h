// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tamsel {

/// An absolute instant: seconds since 1970-01-01 00:00:00 UTC, with sub-second resolution.
/// Calendar questions about it are asked of `platform::calendar()`.
using TimePoint = double;

} // namespace tamsel
