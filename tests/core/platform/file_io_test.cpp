#include "platform/file_io.h"

#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace tamsel;
using tamsel::testing::readBytes;
using tamsel::testing::writeBytes;

namespace {

class FileIoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = tamsel::testing::resetEnvironment().home / "files";
        fs::create_directories(dir);
    }
    void TearDown() override { platform::testing::failNextAtomicWrites(0); }

    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path dir;
};

mode_t modeOf(const fs::path& p)
{
    struct stat st
    {
    };
    ::stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

TEST_F(FileIoTest, ReadDistinguishesMissingUnreadableAndOk)
{
    EXPECT_EQ(platform::readFile(dir / "none").status, platform::ReadStatus::Missing);
    EXPECT_EQ(platform::readFile(dir).status, platform::ReadStatus::Unreadable) << "a folder";
    std::string big(300000, 'x');
    big[123456] = '\0';
    writeBytes(dir / "big", big);
    auto r = platform::readFile(dir / "big");
    EXPECT_EQ(r.status, platform::ReadStatus::Ok);
    EXPECT_EQ(r.data, big);
}

TEST_F(FileIoTest, AtomicWriteCreatesAndReplacesLeavingNoTemporary)
{
    const fs::path file = dir / "list.txt";
    ASSERT_TRUE(platform::writeFileAtomically(file, "first").ok);
    EXPECT_EQ(readBytes(file), "first");
    ASSERT_TRUE(platform::writeFileAtomically(file, "").ok);
    EXPECT_EQ(readBytes(file), "");
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(entries(), (std::vector<std::string>{"list.txt"}));
}

TEST_F(FileIoTest, NewFileGetsTheUmaskModeAndAnExistingOneKeepsItsMode)
{
    const mode_t mask = ::umask(022);
    ::umask(mask);
    const fs::path fresh = dir / "fresh.txt";
    ASSERT_TRUE(platform::writeFileAtomically(fresh, "x").ok);
    EXPECT_EQ(modeOf(fresh), 0666u & ~mask) << "not the temporary file's 0600";

    const fs::path kept = dir / "kept.txt";
    writeBytes(kept, "old");
    ::chmod(kept.c_str(), 0604);
    ASSERT_TRUE(platform::writeFileAtomically(kept, "new").ok);
    EXPECT_EQ(modeOf(kept), 0604u);
}

TEST_F(FileIoTest, SymbolicLinksAreFollowedToTheTarget)
{
    const fs::path target = dir / "real" / "list.txt";
    writeBytes(target, "old");
    ::chmod(target.c_str(), 0600);
    fs::create_symlink("real/list.txt", dir / "relative");
    fs::create_symlink(dir / "relative", dir / "chain");
    ASSERT_TRUE(platform::writeFileAtomically(dir / "chain", "new").ok);
    EXPECT_TRUE(fs::is_symlink(dir / "chain"));
    EXPECT_TRUE(fs::is_symlink(dir / "relative"));
    EXPECT_EQ(readBytes(target), "new");
    EXPECT_EQ(modeOf(target), 0600u);

    // A dangling link gets its target created.
    fs::create_symlink("real/later.txt", dir / "dangling");
    ASSERT_TRUE(platform::writeFileAtomically(dir / "dangling", "made").ok);
    EXPECT_EQ(readBytes(dir / "real" / "later.txt"), "made");
    EXPECT_TRUE(fs::is_symlink(dir / "dangling"));
}

TEST_F(FileIoTest, FailedWriteLeavesTheOldFileByteForByte)
{
    const fs::path file = dir / "list.txt";
    const std::string before(100000, 'a');
    writeBytes(file, before);
    platform::testing::failNextAtomicWrites(1);
    auto w = platform::writeFileAtomically(file, std::string(200000, 'b'));
    EXPECT_FALSE(w.ok);
    EXPECT_NE(w.error.find("No space"), std::string::npos) << w.error;
    EXPECT_EQ(readBytes(file), before);
    EXPECT_EQ(entries(), (std::vector<std::string>{"list.txt"})) << "the temporary is removed";
    EXPECT_TRUE(platform::writeFileAtomically(file, "after").ok) << "only the next write failed";
    EXPECT_EQ(readBytes(file), "after");
}

TEST_F(FileIoTest, WriteIntoAMissingOrReadOnlyFolderFailsCleanly)
{
    EXPECT_FALSE(platform::writeFileAtomically(dir / "no" / "such" / "file", "x").ok);
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root";
    const fs::path locked = dir / "locked";
    fs::create_directories(locked);
    writeBytes(locked / "f", "old");
    ::chmod(locked.c_str(), 0500);
    auto w = platform::writeFileAtomically(locked / "f", "new");
    ::chmod(locked.c_str(), 0700);
    EXPECT_FALSE(w.ok);
    EXPECT_FALSE(w.error.empty());
    EXPECT_EQ(readBytes(locked / "f"), "old");
}

TEST_F(FileIoTest, KeepAsideMovesTheFileToAFreshNameNeverOverwriting)
{
    const fs::path file = dir / "list.txt";
    writeBytes(file, "one");
    auto first = platform::keepAside(file);
    ASSERT_TRUE(first);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(first->parent_path(), dir);
    EXPECT_EQ(first->filename().string().rfind("list.txt.unreadable-", 0), 0u) << *first;
    EXPECT_EQ(readBytes(*first), "one");

    writeBytes(file, "two");
    auto second = platform::keepAside(file);
    ASSERT_TRUE(second);
    EXPECT_NE(*second, *first);
    EXPECT_EQ(readBytes(*first), "one");
    EXPECT_EQ(readBytes(*second), "two");

    std::string error;
    EXPECT_FALSE(platform::keepAside(dir / "missing", &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(FileIoTest, Utf8Validation)
{
    const std::vector<std::pair<std::string, bool>> cases = {
        {"", true},
        {"plain ascii longer than eight bytes", true},
        {"caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80", true},
        {"\xEF\xBB\xBF"
         "bom",
         true},
        {"\xC3", false}, // cut short
        {"\xE6\x97", false},
        {"\x80", false},                 // a lone continuation byte
        {"\xC0\xAF", false},             // overlong "/"
        {"\xE0\x80\xAF", false},         // overlong
        {"\xED\xA0\x80", false},         // a UTF-16 surrogate
        {"\xF4\x90\x80\x80", false},     // above U+10FFFF
        {"\xF8\x88\x80\x80\x80", false}, // five-byte form
        {"Caf\xE9", false},              // Latin-1
        {"12345678\xC3\xA9", true},      // the ASCII fast path ends exactly on a boundary
        {"1234567\xC3", false}};
    for (const auto& [bytes, valid] : cases)
        EXPECT_EQ(platform::isValidUtf8(bytes), valid) << ::testing::PrintToString(bytes);
}

TEST_F(FileIoTest, FileLockExcludesAnotherProcessUntilReleased)
{
    const fs::path file = dir / "list.txt";
    auto lock = std::make_unique<platform::FileLock>(file);
    ASSERT_TRUE(lock->locked());
    EXPECT_TRUE(fs::exists(dir / "list.txt.lock"));

    int pipeFd[2];
    ASSERT_EQ(::pipe(pipeFd), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        platform::FileLock other(file); // blocks until the parent lets go
        const char done = other.locked() ? 'y' : 'n';
        (void)!::write(pipeFd[1], &done, 1);
        ::_exit(0);
    }
    ::close(pipeFd[1]);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, WNOHANG), 0) << "the other process waits for the lock";
    lock.reset();
    char answer = 0;
    ASSERT_EQ(::read(pipeFd[0], &answer, 1), 1);
    EXPECT_EQ(answer, 'y');
    ::waitpid(child, &status, 0);
    ::close(pipeFd[0]);
}

} // namespace
