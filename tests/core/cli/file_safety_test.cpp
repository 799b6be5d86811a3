// SPDX-License-Identifier: GPL-3.0-or-later
// The command line against what other programs and the umask do to its files: a list rewritten in
// place while it is read, the modes of the files it creates, temporaries left by a killed run.

#include "core/cli/cli_runner.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace tamsel::testing {
namespace {

namespace fs = std::filesystem;

// A list of `count` tasks in the writer's form, each with its own key.
std::string listOf(std::size_t count, const std::string& name)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        char key[40];
        std::snprintf(key, sizeof key, "00000000-0000-4000-8000-%012zu", i);
        text += "1/5/24|" + name + " " + std::to_string(i) +
                "|a description of some length|1.0|1.0|1.0|1.0|1/6/24|0|0|" + "Open|Normal|" + key +
                "|false|8|0|17|0|UnAssigned|UnAssigned^";
    }
    return text;
}

mode_t modeOf(const fs::path& path)
{
    struct stat st
    {
    };
    if (::stat(path.c_str(), &st) != 0)
        return 07777;
    return st.st_mode & 07777;
}

class FileSafetyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetEnvironment();
        file = environment().documents / "tamsellist.txt";
    }
    fs::path file;
};

// `cp backup.txt tamsellist.txt` as users restore a backup: the file is cut to nothing and written
// again, in place, while a listing maps it. The listing shows tasks of one version only (all of it,
// or the part written when it looked) or says it could not read one; it never dies by a signal.
TEST_F(FileSafetyTest, AListRewrittenInPlaceWhileListedIsNeverACrash)
{
    const std::string names[] = {"Long", "Short"};
    const std::size_t counts[] = {30000, 4000};
    const std::string versions[] = {listOf(counts[0], names[0]), listOf(counts[1], names[1])};
    writeBytes(file, versions[0]);

    std::atomic<bool> stop{false};
    std::atomic<int> rewrites{0};
    std::thread rewriter([&] {
        for (int n = 1; !stop; ++n) {
            const std::string& text = versions[n % 2];
            const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
            ::close(fd);
            ++rewrites;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });

    int listed = 0, refused = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int run = 0; run < 40 && std::chrono::steady_clock::now() < until; ++run) {
        const CliResult r = runCli({"--file", file.string(), "list", "--view", "6"});
        ASSERT_NE(r.status, -1) << "tamsel-cli list was ended by a signal after " << rewrites << " rewrites";
        if (r.status != 0) {
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.err.find("kept rewriting it in place while it was read; try again"), std::string::npos)
                << r.err;
            ++refused;
            continue;
        }
        ++listed;
        const std::vector<std::string> lines = outputLines(r.out);
        if (lines.empty())
            continue;
        const int version = lines[0].find("\t" + names[0] + " ") != std::string::npos ? 0 : 1;
        EXPECT_LE(lines.size(), counts[version]);
        const std::string name = "\t" + names[version] + " ";
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.find(name) != std::string::npos; }),
                  static_cast<std::ptrdiff_t>(lines.size()))
            << "a listing mixed two versions";
    }
    stop = true;
    rewriter.join();
    EXPECT_GT(rewrites, 10) << "the list was hardly rewritten while it was listed";
    RecordProperty("listings", listed);
    RecordProperty("refused", refused);
    RecordProperty("rewrites", rewrites.load());
}

// Files of private data are the user's alone whatever the umask, and so are the folders made for
// them; the task list keeps the mode of the file it replaces.
TEST_F(FileSafetyTest, FilesAreCreatedWithTheirModesUnderUmaskZero)
{
    const fs::path home = environment().home;
    // Made by the commands themselves.
    fs::remove_all(home / ".local");
    fs::remove_all(home / ".config");
    writeBytes(file, listOf(3, "Task"));
    ::chmod(file.c_str(), 0640);

    const mode_t previous = ::umask(0);
    const std::vector<std::vector<std::string>> commands = {
        {"add", "--name", "Whole path"}, // the list replaced, the row path's note written
        {"add", "--name", "Row path"},   // one row added to the noted list
        {"config", "set", "twilioSID", "AC0123"},
        {"contacts", "add", "--name", "Acme", "--phone", "+15551230001"},
        {"cloud", "push"},
    };
    for (const auto& args : commands) {
        const CliResult r = runCli(args);
        EXPECT_EQ(r.status, 0) << args[0] << ": " << r.err;
    }
    ::umask(previous);

    struct Expected
    {
        fs::path path;
        mode_t mode;
    };
    const fs::path data = home / ".local/share/tamsel", config = home / ".config/tamsel";
    const Expected table[] = {
        {file, 0640},
        {home / ".local", 0700},
        {home / ".local/share", 0700},
        {data, 0700},
        {home / ".config", 0700},
        {config, 0700},
        {config / "settings.json", 0600},
        {data / "contacts.sqlite", 0600},
        {data / "cloud.sqlite", 0600},
        {data / "journal.jsonl", 0600},
        {data / "task-list-form", 0600},
    };
    for (const Expected& e : table)
        EXPECT_EQ(modeOf(e.path), e.mode) << e.path << " is " << std::oct << modeOf(e.path);
    EXPECT_EQ(outputLines(runCli({"list"}).out).size(), 5u);
}

// A run killed while it wrote the note of the list's form leaves its temporary behind; the next
// run that writes the note removes such leftovers, and only those of runs that are gone.
TEST_F(FileSafetyTest, TemporaryNotesLeftByKilledRunsAreRemoved)
{
    const fs::path data = environment().dataDir;
    // A process id that no process has now: a child that has ended and been reaped.
    const pid_t gone = startProgram("/bin/true", {});
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
    const std::vector<std::string> left = {"task-list-form." + std::to_string(gone), ".task-list-form.tmp-a1B2c3"};
    const std::vector<std::string> kept = {"task-list-form." + std::to_string(::getpid()), // a live run's
                                           "task-list-form.old", "task-list-form"};
    for (const auto& name : left)
        writeBytes(data / name, "partial note");
    for (const auto& name : kept)
        writeBytes(data / name, "not a temporary of a run that is gone");
    for (const auto& name : left)
        fs::last_write_time(data / name, old);

    writeBytes(file, listOf(2, "Task"));
    const CliResult r = runCli({"add", "--name", "Another"});
    ASSERT_EQ(r.status, 0) << r.err;

    for (const auto& name : left)
        EXPECT_FALSE(fs::exists(data / name)) << name;
    for (const auto& name : kept)
        EXPECT_TRUE(fs::exists(data / name)) << name;
    EXPECT_NE(readBytes(data / "task-list-form"), "not a temporary of a run that is gone") << "the note was written";
}

} // namespace
} // namespace tamsel::testing
