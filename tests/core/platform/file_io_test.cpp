// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_io.h"

#include "support/permission_override.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace tamsel;
using tamsel::testing::readBytes;
using tamsel::testing::writeBytes;

namespace {

// Exercises reading, replacing, setting aside, locking and mapping files against the real file
// system, with links, pipes, sockets and a second process, since much of this behaviour belongs to
// the kernel. The tests share one folder under the test home and list it afterwards to catch
// anything left behind. Hooks make the next write fail or run a change in the middle of the next
// read, so failures and races happen on demand. Derived fixtures add tables of cases that run
// through one shared test body.
class FileIoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = tamsel::testing::resetEnvironment().home / "files";
        fs::create_directories(dir);
    }
    // The count of writes to fail lives outside the fixture, so a test that stops early could hand
    // its pending failure to the next one.
    void TearDown() override { platform::testing::failNextAtomicWrites(0); }

    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        // A directory iterator gives names in no set order; sorting lets tests compare against a
        // fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path dir;
};

// Follows links, so for a link it gives the mode of the target. The mask drops the file type but
// keeps the set-user, set-group and sticky bits. If stat fails, the zeroed struct makes the result
// 0.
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
    // A NUL in the middle catches a reader that treats the content as a C string and stops there.
    big[123456] = '\0';
    writeBytes(dir / "big", big);
    auto r = platform::readFile(dir / "big");
    EXPECT_EQ(r.status, platform::ReadStatus::Ok);
    EXPECT_EQ(r.data, big);
}

// A file of many MiB is read into a buffer offered for huge pages: every byte must land in place,
// the partial pages at both ends included.
TEST_F(FileIoTest, LongFileReadsBackByteForByte)
{
    // The length is 9 MiB plus three pages of 4096 bytes and 57 more, so the last page is partly
    // filled.
    std::string text(9 * 1024 * 1024 + 12345, '\0');
    // The pattern starts three letters further on with every 4096 bytes ("a" at 0, "d" at 4096),
    // so a page that lands in its neighbour's place shows in the comparison.
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>('a' + (i * 7919 + i / 4096) % 26);
    writeBytes(dir / "long", text);
    const auto r = platform::readFile(dir / "long");
    ASSERT_EQ(r.status, platform::ReadStatus::Ok);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both long strings on a mismatch.
    EXPECT_TRUE(r.data == text);
}

TEST_F(FileIoTest, AtomicWriteCreatesAndReplacesLeavingNoTemporary)
{
    const fs::path file = dir / "list.txt";
    ASSERT_TRUE(platform::writeFileAtomically(file, "first").ok);
    EXPECT_EQ(readBytes(file), "first");
    // Empty content is still a write: the file must stay, with zero bytes in it.
    ASSERT_TRUE(platform::writeFileAtomically(file, "").ok);
    EXPECT_EQ(readBytes(file), "");
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(entries(), (std::vector<std::string>{"list.txt"}));
}

TEST_F(FileIoTest, NewFileGetsTheUmaskModeAndAnExistingOneKeepsItsMode)
{
    // The mask can be read only by setting it, so it is set to 022 and put back at once.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    const fs::path fresh = dir / "fresh.txt";
    ASSERT_TRUE(platform::writeFileAtomically(fresh, "x").ok);
    // With a mask of 022 this is 0644.
    EXPECT_EQ(modeOf(fresh), 0666u & ~mask) << "not the temporary file's 0600";

    const fs::path kept = dir / "kept.txt";
    writeBytes(kept, "old");
    ::chmod(kept.c_str(), 0604);
    // 0604 is not what a usual mask would give a new file, so finding it afterwards shows that it
    // was copied from the old one.
    ASSERT_TRUE(platform::writeFileAtomically(kept, "new").ok);
    EXPECT_EQ(modeOf(kept), 0604u);
}

TEST_F(FileIoTest, SymbolicLinksAreFollowedToTheTarget)
{
    const fs::path target = dir / "real" / "list.txt";
    writeBytes(target, "old");
    ::chmod(target.c_str(), 0600);
    // A relative target counts from the folder of the link, not from the working directory, so
    // this one leads to real/list.txt under the test folder.
    fs::create_symlink("real/list.txt", dir / "relative");
    fs::create_symlink(dir / "relative", dir / "chain");
    // Two links have to be followed before the write. Renaming over the name given would turn
    // "chain" into a plain file and leave the target old.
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
    // "No space" is from the system's message for a full disk, the failure the hook imitates; it
    // has to reach the caller.
    EXPECT_NE(w.error.find("No space"), std::string::npos) << w.error;
    EXPECT_EQ(readBytes(file), before);
    EXPECT_EQ(entries(), (std::vector<std::string>{"list.txt"})) << "the temporary is removed";
    EXPECT_TRUE(platform::writeFileAtomically(file, "after").ok) << "only the next write failed";
    EXPECT_EQ(readBytes(file), "after");
}

TEST_F(FileIoTest, WriteIntoAMissingOrReadOnlyFolderFailsCleanly)
{
    EXPECT_FALSE(platform::writeFileAtomically(dir / "no" / "such" / "file", "x").ok);
    tamsel::testing::WithoutPermissionOverride asAUser; // so that permissions stop root too
    // Root may write into any folder, so without this the refusal below would not be tested.
    ASSERT_TRUE(asAUser.active());
    const fs::path locked = dir / "locked";
    fs::create_directories(locked);
    writeBytes(locked / "f", "old");
    ::chmod(locked.c_str(), 0500);
    // Mode 0500 lets the folder be searched but no entry be added or renamed in it. The mode goes
    // back right after the call and before the checks, so the folder can be cleaned up whatever
    // they find.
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
    // rfind with start position 0 matches at the very beginning or not at all, which makes it a
    // test for the prefix.
    EXPECT_EQ(first->filename().string().rfind("list.txt.unreadable-", 0), 0u) << *first;
    EXPECT_EQ(readBytes(*first), "one");

    writeBytes(file, "two");
    // The second call follows almost at once, so a name made from the time in seconds alone could
    // repeat and overwrite the first file.
    auto second = platform::keepAside(file);
    ASSERT_TRUE(second);
    EXPECT_NE(*second, *first);
    EXPECT_EQ(readBytes(*first), "one");
    EXPECT_EQ(readBytes(*second), "two");

    std::string error;
    // An empty result goes with a reason in the optional error argument, which the calls above
    // leave out.
    EXPECT_FALSE(platform::keepAside(dir / "missing", &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(FileIoTest, Utf8Validation)
{
    // The byte order mark is a literal of its own because the "b" of "bom" is a hex digit and
    // would join the escape. The last two cases put a lead byte just after eight ASCII bytes and
    // in the eighth place, where a check of eight bytes at a time ends.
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
    // PrintToString escapes the bytes, so a failing case stays readable even when it is not valid
    // text.
    for (const auto& [bytes, valid] : cases)
        EXPECT_EQ(platform::isValidUtf8(bytes), valid) << ::testing::PrintToString(bytes);
}

// Long runs of ASCII are checked many bytes at a time: a bad or a good sequence at any place in a
// long text, whatever block it falls in or straddles, is still seen.
TEST_F(FileIoTest, Utf8ValidationFindsASequenceAtAnyPlaceInALongText)
{
    const std::string ascii(200, 'a');
    // Stops at 198, the last place where two bytes fit into the 200.
    for (std::size_t at = 0; at + 2 <= ascii.size(); ++at) {
        std::string good = ascii;
        good.replace(at, 2, "\xC3\xA9");
        EXPECT_TRUE(platform::isValidUtf8(good)) << "e-acute at " << at;
        // \xE9 opens a three-byte sequence, but an "a" follows it at each of these places, so the
        // text is invalid.
        std::string latin1 = ascii;
        latin1[at] = '\xE9';
        EXPECT_FALSE(platform::isValidUtf8(latin1)) << "Latin-1 byte at " << at;
        // The text ends on the lead byte itself, with lengths from 1 to 199, so no byte after the
        // end may be read to decide.
        std::string cut = ascii.substr(0, at + 1);
        cut.back() = '\xC3';
        EXPECT_FALSE(platform::isValidUtf8(cut)) << "sequence cut short at the end, at " << at;
    }
}

// The lock is taken through one path and another process asks for it through another; a link and
// the file it names must share one lock, which lies hidden beside the real file.
struct LockPaths
{
    const char* name;
    // Both paths are relative to the test folder.
    const char* held;
    const char* asked;
};

class FileLockTest : public FileIoTest, public ::testing::WithParamInterface<LockPaths>
{
};

TEST_P(FileLockTest, ExcludesAnotherProcessUntilReleasedWhateverPathEachUses)
{
    writeBytes(dir / "list.txt", "tasks");
    fs::create_directories(dir / "elsewhere");
    fs::create_symlink("../list.txt", dir / "elsewhere" / "link");
    // This link leads back to the test folder, so elsewhere/folder/list.txt names the same file
    // through another folder.
    fs::create_directory_symlink(dir, dir / "elsewhere" / "folder");

    // Held by pointer so that it can be released in the middle of the test.
    auto lock = std::make_unique<platform::FileLock>(dir / GetParam().held);
    ASSERT_TRUE(lock->locked());
    EXPECT_TRUE(fs::exists(dir / ".list.txt.lock"));
    EXPECT_FALSE(fs::exists(dir / "list.txt.lock")) << "the lock file is hidden";
    // The two entries are the link and the folder link made above.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "elsewhere"), fs::directory_iterator()), 2)
        << "nothing is added beside the link";

    // Carries the child's one-byte answer, which tells when it got past the lock.
    int pipeFd[2];
    ASSERT_EQ(::pipe(pipeFd), 0);
    const pid_t child = ::fork();
    // The child is a copy of the test program and leaves through _exit, so it does not run the
    // test framework's teardown or exit handlers a second time.
    if (child == 0) {
        platform::FileLock other(dir / GetParam().asked); // blocks until the parent lets go
        const char done = other.locked() ? 'y' : 'n';
        (void)!::write(pipeFd[1], &done, 1);
        ::_exit(0);
    }
    ::close(pipeFd[1]);
    // Gives the child time to reach the lock. Had the lock not held it back, it would most likely
    // have written its answer and ended by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child is still running.
    EXPECT_EQ(::waitpid(child, &status, WNOHANG), 0) << "the other process waits for the lock";
    lock.reset();
    char answer = 0;
    // Blocks until the child has the lock and writes. The parent has closed its own write end, so
    // a child that dies first ends the read with 0 instead of hanging the test.
    ASSERT_EQ(::read(pipeFd[0], &answer, 1), 1);
    EXPECT_EQ(answer, 'y');
    ::waitpid(child, &status, 0);
    ::close(pipeFd[0]);
}

// Each pair reaches list.txt by its two paths, so a lock named after the path as given, not after
// the resolved file, would fail to exclude in the cases with a link.
INSTANTIATE_TEST_SUITE_P(Paths, FileLockTest,
                         ::testing::Values(LockPaths{"SamePath", "list.txt", "list.txt"},
                                           LockPaths{"LinkThenFile", "elsewhere/link", "list.txt"},
                                           LockPaths{"FileThenLink", "list.txt", "elsewhere/link"},
                                           LockPaths{"LinkedFolderThenLink", "elsewhere/folder/list.txt",
                                                     "elsewhere/link"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Devices, pipes and sockets, directly or through a link: never opened, replaced or moved.
struct SpecialNode
{
    const char* name;
    // One of the S_IF constants, compared as it stands with the type bits that lstat reports.
    mode_t type;
    bool throughLink;
};

class SpecialFileTest : public FileIoTest, public ::testing::WithParamInterface<SpecialNode>
{
protected:
    // Makes the node at dir/node and returns the path to use: the node or a link to it.
    fs::path make()
    {
        const fs::path node = dir / "node";
        if (GetParam().type == S_IFCHR) {
            // Making a device node needs a privilege that a test run may lack; the empty path
            // tells the test to skip.
            if (::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                return {};
        } else if (GetParam().type == S_IFIFO) {
            EXPECT_EQ(::mkfifo(node.c_str(), 0666), 0);
        } else {
            // Binding is what creates the node in the folder. The descriptor stays open until
            // TearDown.
            socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // sun_path is a short fixed array, so the copy is bounded and ends with a null.
            std::snprintf(address.sun_path, sizeof address.sun_path, "%s", node.c_str());
            EXPECT_EQ(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << node;
        }
        if (!GetParam().throughLink)
            return node;
        fs::create_symlink("node", dir / "link");
        return dir / "link";
    }
    void TearDown() override
    {
        if (socketFd >= 0)
            ::close(socketFd);
        // This override replaces the base version, which resets the write failures, so it has to
        // be called here.
        FileIoTest::TearDown();
    }
    // Looks at the node itself, not through a link. It gives 0 if the node is gone, which matches
    // none of the types in the table.
    mode_t typeOfNode() const
    {
        struct stat st
        {
        };
        return ::lstat((dir / "node").c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
    }
    // -1 means that no socket was opened, so TearDown has nothing to close.
    int socketFd = -1;
};

TEST_P(SpecialFileTest, IsRefusedWithoutBeingOpenedReplacedOrMoved)
{
    const fs::path path = make();
    if (path.empty())
        GTEST_SKIP() << "making a device node is not permitted here";

    // A pipe opened for reading would wait for a writer for ever; give it one if the read hangs.
    auto read = std::async(std::launch::async, [&] { return platform::readFile(path); });
    // The failure is noted without leaving the test, because the future from std::async waits in
    // its destructor and would hang there as long as the read does.
    if (read.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        ADD_FAILURE() << "reading blocked";
        ::close(::open((dir / "node").c_str(), O_WRONLY | O_NONBLOCK));
    }
    const platform::ReadResult r = read.get();
    EXPECT_EQ(r.status, platform::ReadStatus::Special);
    EXPECT_NE(r.error.find("not a regular file"), std::string::npos) << r.error;

    // A plain rename would succeed here and put a regular file where the device or pipe was, so
    // the type has to be checked before writing.
    const platform::WriteResult w = platform::writeFileAtomically(path, "tasks");
    EXPECT_FALSE(w.ok);
    EXPECT_NE(w.error.find("not a regular file"), std::string::npos) << w.error;

    std::string error;
    EXPECT_FALSE(platform::keepAside(path, &error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;

    // Checked after all three calls: the node still has its type, and a link is still a link.
    EXPECT_EQ(typeOfNode(), GetParam().type);
    EXPECT_EQ(fs::is_symlink(path), GetParam().throughLink);
    for (const std::string& name : entries())
        EXPECT_TRUE(name == "node" || name == "link") << name << " left behind";
}

INSTANTIATE_TEST_SUITE_P(Nodes, SpecialFileTest,
                         ::testing::Values(SpecialNode{"Device", S_IFCHR, false}, SpecialNode{"Pipe", S_IFIFO, false},
                                           SpecialNode{"Socket", S_IFSOCK, false},
                                           SpecialNode{"LinkToDevice", S_IFCHR, true},
                                           SpecialNode{"LinkToPipe", S_IFIFO, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileIoTest, AFileItsOwnerMadeReadOnlyIsNotReplaced)
{
    // None of these modes lets the owner write; in 0464 the group may. Renaming needs rights on
    // the folder alone, so the file's own mode has to be looked at separately.
    for (const mode_t mode : {0444, 0400, 0464}) {
        const fs::path file = dir / "list.txt";
        writeBytes(file, "old");
        ::chmod(file.c_str(), mode);
        const platform::WriteResult w = platform::writeFileAtomically(file, "new");
        EXPECT_FALSE(w.ok) << std::oct << mode;
        EXPECT_NE(w.error.find("read-only"), std::string::npos) << w.error;
        EXPECT_EQ(readBytes(file), "old");
        EXPECT_EQ(modeOf(file), mode);
        EXPECT_EQ(entries(), (std::vector<std::string>{"list.txt"})) << "no temporary left";
        // Removed so that the next round can write its starting content to a new file and not to a
        // read-only one.
        fs::remove(file);
    }
}

TEST_F(FileIoTest, ReplacementKeepsOwnerGroupAndSpecialModeBits)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another user";
    const fs::path file = dir / "list.txt";
    writeBytes(file, "old");
    ASSERT_EQ(::chown(file.c_str(), 4321, 8765), 0);
    ::chmod(file.c_str(), 02664); // set-group bit, which a change of owner clears
    // The replacement is a new file made by root, so finding 4321 and 8765 on it shows that owner
    // and group were carried over and not taken from the process.
    ASSERT_TRUE(platform::writeFileAtomically(file, "new").ok);
    struct stat st
    {
    };
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 8765u);
    EXPECT_EQ(st.st_mode & 07777, 02664u);
    EXPECT_EQ(readBytes(file), "new");
}

TEST_F(FileIoTest, WriteRemovesTemporariesLeftByDeadWritersOnly)
{
    const fs::path file = dir / "list.txt";
    // Five minutes back is old enough to count as abandoned, whereas a temporary made just now is
    // not.
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
    auto temporary = [&](const std::string& name, bool stale) {
        writeBytes(dir / name, "partial");
        if (stale)
            fs::last_write_time(dir / name, old);
    };
    temporary(".list.txt.tmp-dead01", true);
    temporary(".list.txt.tmp-dead02", true);
    temporary(".list.txt.tmp-live01", true);   // a live writer holds it
    temporary(".list.txt.tmp-young1", false);  // just made: its writer may not have locked it yet
    temporary(".other.txt.tmp-dead01", true);  // another file's
    temporary(".list.txt.tmp-longer01", true); // not a name the writer makes
    // flock belongs to the open file, not to the process, so this descriptor stands in for another
    // writer even though the write below runs in the same process.
    const int held = ::open((dir / ".list.txt.tmp-live01").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    platform::testing::failNextAtomicWrites(1);
    EXPECT_FALSE(platform::writeFileAtomically(file, "first").ok);
    EXPECT_TRUE(fs::exists(dir / ".list.txt.tmp-dead01")) << "only a successful write tidies up";

    ASSERT_TRUE(platform::writeFileAtomically(file, "tasks").ok);
    ::close(held);
    // The two dead temporaries are the ones gone. The order is by byte value, which puts names
    // with a leading dot first.
    EXPECT_EQ(entries(), (std::vector<std::string>{".list.txt.tmp-live01", ".list.txt.tmp-longer01",
                                                   ".list.txt.tmp-young1", ".other.txt.tmp-dead01", "list.txt"}));
    EXPECT_EQ(readBytes(file), "tasks");
}

// What other programs may do to a file while it is mapped, and whether the reader learns that its
// bytes are no longer one version of the file.
struct MappedChange
{
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything; the file
    // comes in as the argument.
    void (*change)(const fs::path& file);
    bool rewrittenInPlace;
    std::size_t firstBytesKept; ///< bytes at the start that still read as the original
};

void PrintTo(const MappedChange& change, std::ostream* out)
{
    *out << change.name;
}

// A function of its own that returns void, as ASSERT macros need; the cases call it from their
// lambdas.
void cutTo(const fs::path& file, off_t size)
{
    ASSERT_EQ(::truncate(file.c_str(), size), 0);
}

class MappedFileChangeTest : public FileIoTest, public ::testing::WithParamInterface<MappedChange>
{
};

TEST_P(MappedFileChangeTest, TellsARewriteInPlaceAndNeverFaultsOnACutPage)
{
    const fs::path file = dir / "list.txt";
    const std::string original(64 * 1024 + 100, 'x'); // seventeen pages, the last one partly
    writeBytes(file, original);
    platform::MappedFile mapped(file);
    ASSERT_TRUE(mapped.ok()) << mapped.error();
    EXPECT_FALSE(mapped.rewrittenInPlace());

    GetParam().change(file);

    // Every byte is read, the ones past a cut included: they read as zeros.
    const std::string_view bytes = mapped.bytes();
    // The view keeps the length the file had when it was mapped, whatever has happened to the file
    // since.
    ASSERT_EQ(bytes.size(), original.size());
    // The original is all "x", so the first other byte, be it a zero past a cut or a newly written
    // letter, ends what survived. npos means that no byte differs.
    const std::size_t kept = bytes.find_first_not_of('x');
    EXPECT_EQ(kept == std::string_view::npos ? bytes.size() : kept, GetParam().firstBytesKept);
    // Asked after the bytes were read, so the answer covers changes made before and during the
    // reading.
    EXPECT_EQ(mapped.rewrittenInPlace(), GetParam().rewrittenInPlace);
}

// A rename gives the name to a new file while the mapping stays on the old one, so nothing changes
// and nothing is reported. Cutting to 32 KiB leaves the first eight pages. Growing the file leaves
// the mapped bytes alone, yet it is reported, since the file was written in place.
INSTANTIATE_TEST_SUITE_P(
    Changes, MappedFileChangeTest,
    ::testing::Values(
        MappedChange{"Untouched", [](const fs::path&) {}, false, 64 * 1024 + 100},
        MappedChange{"ReplacedByRenaming",
                     [](const fs::path& f) { ASSERT_TRUE(platform::writeFileAtomically(f, "new version").ok); }, false,
                     64 * 1024 + 100},
        MappedChange{"CutToHalf", [](const fs::path& f) { cutTo(f, 32 * 1024); }, true, 32 * 1024},
        MappedChange{"CutToNothing", [](const fs::path& f) { cutTo(f, 0); }, true, 0},
        MappedChange{"CutAndWrittenAgainShorter",
                     [](const fs::path& f) {
                         cutTo(f, 0);
                         // The new "y" bytes show through the mapping from the first byte on, so
                         // none of the original counts as kept.
                         writeBytes(f, std::string(10000, 'y'));
                     },
                     true, 0},
        MappedChange{"GrownInPlace",
                     [](const fs::path& f) { std::ofstream(f, std::ios::binary | std::ios::app) << "more"; }, true,
                     64 * 1024 + 100},
        MappedChange{"OverwrittenInPlaceWithTheSameSize",
                     [](const fs::path& f) {
                         // Past the file system's timestamp granularity, which some kernels keep at a
                         // few milliseconds.
                         std::this_thread::sleep_for(std::chrono::milliseconds(20));
                         const int fd = ::open(f.c_str(), O_WRONLY);
                         // Writes at the start of the second page, so the first 4096 bytes still
                         // read as "x".
                         ASSERT_EQ(::pwrite(fd, "zz", 2, 4096), 2);
                         ::close(fd);
                     },
                     true, 4096},
        MappedChange{"OverwrittenInPlaceKeepingItsTime", // cp -p
                     [](const fs::path& f) {
                         struct stat before
                         {
                         };
                         ::stat(f.c_str(), &before);
                         std::this_thread::sleep_for(std::chrono::milliseconds(20));
                         const int fd = ::open(f.c_str(), O_WRONLY);
                         ASSERT_EQ(::pwrite(fd, "zz", 2, 8192), 2);
                         // Puts back the access and modification times. The size is unchanged too,
                         // so neither size nor modification time gives the rewrite away; the
                         // status change time still moves, because futimens cannot set it.
                         const timespec times[2] = {before.st_atim, before.st_mtim};
                         ASSERT_EQ(::futimens(fd, times), 0);
                         ::close(fd);
                     },
                     true, 8192}),
    [](const auto& info) { return std::string(info.param.name); });

// The handler that reads cut pages as zeros is for this program's mappings only: any other bus
// error still ends the process, as it would without it.
TEST_F(FileIoTest, ABusErrorOutsideTheProgramsMappingsStillEndsTheProcess)
{
    // In this style the death test runs the test program anew up to the statement, which avoids
    // forking with other threads in an unknown state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path file = dir / "other.bin";
    writeBytes(file, std::string(3 * 4096, 'x'));
    const auto touchCutPageOfAnotherMapping = [&] {
        platform::MappedFile ours(file); // the handler is in place
        const int fd = ::open(file.c_str(), O_RDONLY);
        // Mapped directly with mmap, so the handler has no record of it. volatile keeps the
        // compiler from dropping the read below.
        auto* theirs = static_cast<const volatile char*>(::mmap(nullptr, 3 * 4096, PROT_READ, MAP_SHARED, fd, 0));
        if (::truncate(file.c_str(), 0) != 0)
            std::_Exit(0); // no cut page: not the death looked for
        // The file is now empty, so touching its third page raises SIGBUS. If the read does
        // return, the exit with code 0 does not count as a death and the test fails.
        std::fprintf(stderr, "read %d\n", theirs[2 * 4096]);
        std::_Exit(0);
    };
    EXPECT_DEATH(touchCutPageOfAnotherMapping(), "");
    // Here the signal is sent and not caused by a memory access, so it does not belong to a cut
    // page of the mapping and must not be swallowed.
    const auto sendBusError = [&] {
        platform::MappedFile ours(file);
        ::kill(::getpid(), SIGBUS);
        std::_Exit(0);
    };
    EXPECT_DEATH(sendBusError(), "");
}

// What another program does to a file just as its bytes have been read, and what the read gives.
struct ChangeDuringRead
{
    const char* name;
    // Runs through the hook in the middle of the read, so it may replace or alter the file but not
    // wait for that read to end.
    void (*change)(const fs::path& file);
    std::string expected;
};

void PrintTo(const ChangeDuringRead& change, std::ostream* out)
{
    *out << change.name;
}

class ReadDuringChangeTest : public FileIoTest, public ::testing::WithParamInterface<ChangeDuringRead>
{
};

TEST_P(ReadDuringChangeTest, GivesOneVersionWhole)
{
    const fs::path file = dir / "list.txt";
    // Longer than the replacement, so a mix of the two, or an old tail after new bytes, would show
    // in the comparison.
    writeBytes(file, "first version, longer than the second");
    // The hook puts the change at the moment the bytes have been read, so the race happens in each
    // run and does not depend on timing.
    platform::testing::duringNextRead([&] { GetParam().change(file); });
    const platform::ReadResult r = platform::readFile(file);
    ASSERT_EQ(r.status, platform::ReadStatus::Ok);
    EXPECT_EQ(r.data, GetParam().expected);
}

// After a change in place the result is the file as it stands afterwards: cutting to 5 bytes gives
// "first". After a rename the file already open is still whole, so its old text is right.
INSTANTIATE_TEST_SUITE_P(
    Changes, ReadDuringChangeTest,
    ::testing::Values(
        // The file as it was when read.
        ChangeDuringRead{"None", [](const fs::path&) {}, "first version, longer than the second"},
        // The file read is whole: the new one only took its name.
        ChangeDuringRead{"ReplacedByRenaming",
                         [](const fs::path& f) { ASSERT_TRUE(platform::writeFileAtomically(f, "second").ok); },
                         "first version, longer than the second"},
        // cp backup.txt list.txt: read again.
        ChangeDuringRead{"CopiedOverInPlace", [](const fs::path& f) { writeBytes(f, "second"); }, "second"},
        ChangeDuringRead{"CutShort", [](const fs::path& f) { cutTo(f, 5); }, "first"}),
    [](const auto& info) { return std::string(info.param.name); });

// The handler knows a few dozen mappings at a time; a file mapped beyond that is read instead.
TEST_F(FileIoTest, MoreMappingsThanTheHandlerKnowsStillGiveEveryByte)
{
    const fs::path file = dir / "list.txt";
    const std::string content(3 * 4096 + 7, 'x');
    writeBytes(file, content);
    std::vector<std::unique_ptr<platform::MappedFile>> mappings;
    // The vector keeps all 40 mappings alive together, more than the handler has room for, so the
    // later ones have to get their bytes another way and still report ok.
    for (int i = 0; i < 40; ++i) {
        mappings.push_back(std::make_unique<platform::MappedFile>(file));
        ASSERT_TRUE(mappings.back()->ok()) << i;
        EXPECT_EQ(mappings.back()->bytes(), content) << i;
    }
    // Ends all the mappings at once; a new one must work afterwards.
    mappings.clear();
    platform::MappedFile again(file);
    EXPECT_EQ(again.bytes(), content);
}

TEST_F(FileIoTest, AWriteRefusedBeforeTheRenameLeavesTheOldFileAndNoTemporary)
{
    const fs::path file = dir / "list.txt";
    writeBytes(file, "old");
    platform::WriteOptions options;
    bool asked = false;
    // A non-empty string refuses the replacement and becomes the error of the write; an empty one
    // lets it go ahead.
    options.beforeReplace = [&](const platform::FileStamp&) {
        asked = true;
        return std::string("the source changed");
    };
    const platform::WriteResult w = platform::writeFileAtomically(file, "new", options);
    EXPECT_TRUE(asked);
    EXPECT_FALSE(w.ok);
    EXPECT_EQ(w.error, "the source changed");
    EXPECT_EQ(readBytes(file), "old");
    EXPECT_EQ(entries(), std::vector<std::string>{"list.txt"});

    // The stamp told is the one the new version has once it is the file: the journal names it.
    platform::FileStamp told;
    // This one agrees and keeps the stamp it was given, which is compared below with the file in
    // its place.
    options.beforeReplace = [&](const platform::FileStamp& next) {
        told = next;
        return std::string();
    };
    EXPECT_TRUE(platform::writeFileAtomically(file, "new", options).ok);
    EXPECT_EQ(readBytes(file), "new");
    EXPECT_TRUE(told.exists);
    // Holds only if the rename, and whatever is done to the file after the callback, leaves the
    // stamp as it was told.
    EXPECT_EQ(told, platform::fileStamp(file));
}

// The three ways a private file comes to be, under the widest umask: the folders made for it are
// 0700 and a new file 0600; what exists already keeps its mode and its bytes.
TEST_F(FileIoTest, PrivateFilesAndTheirFoldersAreTheUsersAloneWhateverTheUmask)
{
    // With a mask of 0 nothing is taken off the requested modes, so a file made with 0666 would
    // show. The mask belongs to the whole process and is put back before the checks.
    const mode_t previous = ::umask(0);
    writeBytes(dir / "shared/existing.json", "{\"kept\": true}");
    ::chmod((dir / "shared").c_str(), 0755);
    ::chmod((dir / "shared/existing.json").c_str(), 0644);

    EXPECT_TRUE(platform::makePrivateFolder(dir / "a/b"));
    // Makes both missing folders as well as the file, and all three have to be private.
    EXPECT_TRUE(platform::createPrivateFile(dir / "c/d/contacts.sqlite"));
    // A file that already exists counts as success.
    EXPECT_TRUE(platform::createPrivateFile(dir / "shared/existing.json"));
    platform::WriteOptions privately;
    privately.privateFile = true;
    // The folder "e" does not exist yet. A private write makes it, whereas a plain write into a
    // missing folder fails.
    EXPECT_TRUE(platform::writeFileAtomically(dir / "e/settings.json", "{}", privately).ok);
    // privateFile concerns what is newly made: this file gets new content but keeps 0644, and its
    // folder keeps 0755.
    EXPECT_TRUE(platform::writeFileAtomically(dir / "shared/existing.json", "{}", privately).ok);
    ::umask(previous);

    const std::vector<std::pair<std::string, mode_t>> expected = {
        {"a", 0700},
        {"a/b", 0700},
        {"c", 0700},
        {"c/d", 0700},
        {"c/d/contacts.sqlite", 0600},
        {"e", 0700},
        {"e/settings.json", 0600},
        {"shared", 0755},
        {"shared/existing.json", 0644},
    };
    for (const auto& [name, mode] : expected)
        EXPECT_EQ(modeOf(dir / name), mode) << name << " is " << std::oct << modeOf(dir / name);
    EXPECT_EQ(fs::file_size(dir / "c/d/contacts.sqlite"), 0u);
    EXPECT_EQ(readBytes(dir / "shared/existing.json"), "{}");

    std::string why;
    writeBytes(dir / "plainfile", "x");
    // A folder cannot be made beneath a regular file, so this fails however wide the permissions
    // are, and the reason must be given.
    EXPECT_FALSE(platform::makePrivateFolder(dir / "plainfile/sub", &why));
    EXPECT_FALSE(why.empty());
}

} // namespace
