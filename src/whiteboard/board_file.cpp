// SPDX-License-Identifier: GPL-3.0-or-later
#include "whiteboard/board_file.h"

#include "model/task_manager.h"
#include "platform/file_io.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/services.h"

namespace tamsel::whiteboard {

// Gives the board image one path, writes it there, and builds the texts for sharing it, which the
// mail arguments reuse as subject and body.
std::filesystem::path boardFile()
{
    return platform::dataDir() / kBoardFileName;
}

bool writeBoardFile(std::string_view png)
{
    platform::WriteResult written = platform::writeFileAtomically(boardFile(), png);
    if (!written.ok) {
        platform::logLine("caught: " + written.error);
        return false;
    }
    return true;
}

std::string shareTitle()
{
    return "Whiteboard\n";
}

std::string shareSignature()
{
    std::string link = platform::settings().getString(kStoreLinkKey);
    // An empty setting gives way to the built-in link.
    if (link.empty())
        link = kDefaultStoreLink;
    return "Sent with Tamsel. Download from the App Store for Mac:\n\n" + link + "\n";
}

std::vector<std::string> emailArguments(const std::filesystem::path& image)
{
    std::string subject = shareTitle();
    // Turns "Whiteboard\n" into "Whiteboard", as a subject is a single line; empty() is tested
    // first because back() on an empty string is undefined.
    if (!subject.empty() && subject.back() == '\n')
        subject.pop_back();
    return {"--utf8", "--subject", subject, "--body", shareSignature(), "--attach", image.string()};
}

} // namespace tamsel::whiteboard
