// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QUrl;

namespace tamsel {

/// Opens an address with the desktop's handler for its scheme. False when the desktop has no
/// handler for the scheme (no mail program for a mailto: link, say) or the handler could not be
/// started, so that the screen can tell the user instead of failing without a word.
bool openWithDesktop(const QUrl& url);

} // namespace tamsel
