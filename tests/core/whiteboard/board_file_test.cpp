// SPDX-License-Identifier: GPL-3.0-or-later
#include "whiteboard/board_file.h"

#include "model/task_manager.h"
#include "platform/file_io.h"
#include "platform/services.h"
#include "support/log_capture.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <vector>

namespace fs = std::filesystem;
using namespace tamsel;

namespace {

// Checks where the whiteboard image is stored, that a failed save leaves the earlier image intact,
// and what text and arguments are produced for sharing it. The store link comes from the shared
// settings, so the tests change it there and then look at the resulting signature or email
// arguments. The environment is reset before each test, and the signature test needs this because
// it expects the default link first.
class BoardFileTest : public ::testing::Test
{
protected:
    void SetUp() override { env = &tamsel::testing::resetEnvironment(); }
    tamsel::testing::Environment* env = nullptr;
    tamsel::testing::LogCapture log;
};

TEST_F(BoardFileTest, BoardLivesInTheDataFolderWhateverTheWorkingDirectory)
{
    const fs::path before = whiteboard::boardFile();
    const fs::path cwd = fs::current_path();
    // The working directory belongs to the whole process, so it is put back before anything is
    // checked. A relative path would be equal in both calls; only the comparison with dataDir
    // exposes it.
    fs::current_path(env->documents);
    const fs::path after = whiteboard::boardFile();
    fs::current_path(cwd);
    EXPECT_EQ(before, env->dataDir / "tamsellistwhiteboard.png");
    EXPECT_EQ(after, before);
}

TEST_F(BoardFileTest, FailedWriteKeepsThePreviousBoardAndSaysWhy)
{
    ASSERT_TRUE(whiteboard::writeBoardFile("old board"));
    // The failure is armed after the first save, so there is a board to lose. Writing in place
    // would show up as missing or mixed bytes.
    platform::testing::failNextAtomicWrites(1);
    EXPECT_FALSE(whiteboard::writeBoardFile(std::string(1000, 'x')));
    EXPECT_EQ(tamsel::testing::readBytes(whiteboard::boardFile()), "old board");
    const auto lines = log.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().starts_with("caught: ")) << lines.back();
}

TEST_F(BoardFileTest, SignatureCarriesTheStoreLinkFromTheSettings)
{
    EXPECT_EQ(whiteboard::shareSignature(),
              std::string("Sent with Tamsel. Download from the App Store for Mac:\n\n") + kDefaultStoreLink + "\n");
    platform::settings().setString(kStoreLinkKey, "https://example.org/tamsel");
    EXPECT_EQ(whiteboard::shareSignature(),
              "Sent with Tamsel. Download from the App Store for Mac:\n\nhttps://example.org/tamsel\n");
    EXPECT_EQ(whiteboard::shareTitle(), "Whiteboard\n");
}

TEST_F(BoardFileTest, EmailArgumentsKeepEachValueWhole)
{
    // The link and the file name hold spaces, quotes, shell syntax and even an option name, yet
    // each must stay within a single element, without added quoting. The subject lacks the newline
    // that shareTitle ends with.
    platform::settings().setString(kStoreLinkKey, "https://example.org/a b;$(rm -rf ~)");
    const fs::path image = env->dataDir / "my board \"1\" --attach x.png";
    const std::vector<std::string> args = whiteboard::emailArguments(image);
    const std::vector<std::string> expected{"--utf8",
                                            "--subject",
                                            "Whiteboard",
                                            "--body",
                                            "Sent with Tamsel. Download from the App Store for Mac:\n\n"
                                            "https://example.org/a b;$(rm -rf ~)\n",
                                            "--attach",
                                            image.string()};
    EXPECT_EQ(args, expected);
}

} // namespace
