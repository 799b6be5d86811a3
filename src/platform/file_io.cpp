// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_io.h"

#include "platform/crash_point.h"
#include "platform/large_block.h"

#include "platform/log.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <mutex>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace fs = std::filesystem;

namespace tamsel::platform {

namespace {
std::atomic<int> g_failWrites{0};
std::atomic<bool> g_duringReadSet{false};
std::mutex g_duringReadMutex;
std::function<void()> g_duringRead;

void runDuringRead()
{
    if (!g_duringReadSet.load(std::memory_order_relaxed))
        return;
    std::function<void()> action;
    {
        std::lock_guard lock(g_duringReadMutex);
        action.swap(g_duringRead);
        g_duringReadSet = false;
    }
    if (action)
        action();
}

std::string errnoText(int err)
{
    return std::strerror(err);
}

mode_t defaultFileMode()
{
    static const mode_t mode = [] {
        // umask can only be read by setting it; done once, before any thread of ours writes files.
        mode_t mask = ::umask(022);
        ::umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}

bool isSpecial(mode_t mode)
{
    return S_ISCHR(mode) || S_ISBLK(mode) || S_ISFIFO(mode) || S_ISSOCK(mode);
}

constexpr const char* kNotRegular = "is not a regular file (a device, pipe or socket)";

// A temporary untouched for this long, and not locked, belongs to a writer that died. The age keeps
// a temporary made an instant ago, before its writer could lock it, out of reach.
constexpr std::time_t kStaleAfterSeconds = 10;

// Removes the temporaries named `prefix` + six characters (mkstemp's) in `dir` that no live writer
// holds: a writer holds an flock on its temporary from creation until it is renamed or removed.
void removeStaleTemporaries(const fs::path& dir, const std::string& prefix)
{
    DIR* folder = ::opendir(dir.c_str());
    if (!folder)
        return;
    const int dirFd = ::dirfd(folder);
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held
        {
        };
        struct stat named
        {
        };
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && now - held.st_mtime >= kStaleAfterSeconds &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_ino == held.st_ino && named.st_dev == held.st_dev)
            ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(folder);
}
} // namespace

fs::path resolveLinks(const fs::path& path)
{
    fs::path current = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(current, ec)))
            return current;
        fs::path target = fs::read_symlink(current, ec);
        if (ec)
            return current;
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    return current;
}

namespace {
// The file opened as `was` has been written to or cut short since: its size or modification time
// differ, or its change time does while it kept its links. A program that sets the modification
// time back after writing (cp -p) cannot set the change time back; replacing the file by renaming
// moves the change time too, as the old file loses its name, but leaves its bytes as they were.
bool rewrittenSince(std::int64_t size, const timespec& mtime, const timespec& ctime, std::uint64_t links,
                    const struct stat& now)
{
    const bool sameLinks = static_cast<std::uint64_t>(now.st_nlink) == links;
    return static_cast<std::int64_t>(now.st_size) != size || now.st_mtim.tv_sec != mtime.tv_sec ||
           now.st_mtim.tv_nsec != mtime.tv_nsec ||
           (sameLinks && (now.st_ctim.tv_sec != ctime.tv_sec || now.st_ctim.tv_nsec != ctime.tv_nsec));
}

bool rewrittenSince(const struct stat& was, const struct stat& now)
{
    return rewrittenSince(static_cast<std::int64_t>(was.st_size), was.st_mtim, was.st_ctim,
                          static_cast<std::uint64_t>(was.st_nlink), now);
}

// Reads the open file `st` describes from where it stands to its end into `result`; false, with
// `result` Unreadable, on a read error.
bool readWhole(int fd, const struct stat& st, ReadResult& result)
{
    // Read straight into the text, sized from the file with a byte to spare so that the read that
    // finds the end needs no room of its own; a file that grew meanwhile grows the text.
    std::size_t used = 0;
    std::string& data = result.data;
    const std::size_t wanted = st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : 1 << 12;
    if (data.capacity() < wanted) {
        std::string().swap(data);
        data.reserve(wanted);
        // A long task list is read into huge pages where the system offers them: a fresh 4 KiB page
        // costs a fault of its own, which for a list of 100,000 tasks is thousands of them. Advised
        // before the text is sized, since sizing it touches every page.
        adviseHugePages(data.data(), data.capacity());
    }
    data.resize(wanted);
    for (;;) {
        if (used == data.size())
            data.resize(data.size() * 2);
        ssize_t n = ::read(fd, data.data() + used, data.size() - used);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            result.status = ReadStatus::Unreadable;
            result.error = errnoText(errno);
            data.clear();
            return false;
        }
        if (n == 0)
            break;
        used += static_cast<size_t>(n);
    }
    data.resize(used);
    result.status = ReadStatus::Ok;
    return true;
}
} // namespace

ReadResult readFile(const fs::path& path)
{
    ReadResult result;
    auto refuse = [&result](ReadStatus status, std::string why) {
        result.status = status;
        result.error = std::move(why);
        return result;
    };
    struct stat st
    {
    };
    // Looked at before opening: opening a device can act on it, and opening a pipe waits for a writer.
    if (::stat(path.c_str(), &st) != 0)
        return refuse(errno == ENOENT ? ReadStatus::Missing : ReadStatus::Unreadable, errnoText(errno));
    if (isSpecial(st.st_mode))
        return refuse(ReadStatus::Special, kNotRegular);
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return refuse(errno == ENOENT ? ReadStatus::Missing : ReadStatus::Unreadable, errnoText(errno));
    // The name may have been pointed elsewhere since; what counts is what was opened.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = errno;
        ::close(fd);
        if (S_ISDIR(st.st_mode))
            return refuse(ReadStatus::Unreadable, "is a directory");
        if (isSpecial(st.st_mode))
            return refuse(ReadStatus::Special, kNotRegular);
        return refuse(ReadStatus::Unreadable, errnoText(err));
    }
    // A program that rewrites the file in place (cp over it) while it is read gives a mix of its
    // versions: the file is read again, a few times at most, until one read sees no change.
    constexpr int kTries = 4;
    for (int attempt = 1;; ++attempt) {
        if (!readWhole(fd, st, result))
            break;
        runDuringRead();
        struct stat now
        {
        };
        if (attempt == kTries || ::fstat(fd, &now) != 0 || !rewrittenSince(st, now))
            break;
        ::usleep(static_cast<useconds_t>(attempt) * 20000);
        if (::fstat(fd, &st) != 0 || ::lseek(fd, 0, SEEK_SET) != 0)
            break;
    }
    ::close(fd);
    return result;
}

namespace {
// The mappings alive now, for the SIGBUS handler, which may read nothing but lock-free atomics.
// A mapping takes a free slot and gives it back before it is unmapped.
struct MappingSlot
{
    std::atomic<bool> taken{false};
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::uintptr_t> end{0};
    std::atomic<bool> cut{false};
};
constexpr int kMappingSlots = 32;
MappingSlot g_mappings[kMappingSlots];
std::uintptr_t g_pageSize = 4096;
struct sigaction g_previousBusAction
{
};

// A page of a file mapping past the file's end (the file was cut short after it was mapped) faults
// with SIGBUS. When the page lies in one of our mappings, the mapping from that page on is replaced
// by zero pages and the read goes on; the mapping's owner learns of it from the slot. Any other
// SIGBUS goes where it would have gone without this handler.
void onBusError(int signal, siginfo_t* info, void* context)
{
    const int savedErrno = errno;
    const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
    if (info->si_code == BUS_ADRERR) {
        for (MappingSlot& slot : g_mappings) {
            const std::uintptr_t begin = slot.begin.load(std::memory_order_acquire);
            const std::uintptr_t end = slot.end.load(std::memory_order_acquire);
            if (begin == 0 || at < begin || at >= end)
                continue;
            const std::uintptr_t page = at & ~(g_pageSize - 1);
            // The system call itself: the library's mmap may be wrapped (by a sanitizer) in code that is
            // not meant to run in a signal handler.
            const long mapped =
                ::syscall(SYS_mmap, page, end - page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0L);
            if (mapped == static_cast<long>(page)) {
                slot.cut.store(true, std::memory_order_release);
                errno = savedErrno;
                return;
            }
            break;
        }
    }
    // Sent by a program (kill) rather than raised by a fault: si_code is then not positive.
    const bool sent = info->si_code <= 0;
    if ((g_previousBusAction.sa_flags & SA_SIGINFO) && g_previousBusAction.sa_sigaction) {
        g_previousBusAction.sa_sigaction(signal, info, context);
    } else if (!(g_previousBusAction.sa_flags & SA_SIGINFO) && g_previousBusAction.sa_handler != SIG_DFL &&
               g_previousBusAction.sa_handler != SIG_IGN) {
        g_previousBusAction.sa_handler(signal);
    } else if (!(sent && g_previousBusAction.sa_handler == SIG_IGN)) {
        // Returning runs a faulting access again, which now ends the process as it would have; a
        // signal that was sent is sent again, to be delivered once the handler returns.
        struct sigaction fallback
        {
        };
        fallback.sa_handler = SIG_DFL;
        ::sigemptyset(&fallback.sa_mask);
        ::sigaction(SIGBUS, &fallback, nullptr);
        if (sent)
            ::raise(SIGBUS);
    }
    errno = savedErrno;
}

void installBusErrorHandler()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        g_pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        struct sigaction action
        {
        };
        action.sa_sigaction = onBusError;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        ::sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &g_previousBusAction);
    });
}

int takeMappingSlot(const void* data, std::size_t size)
{
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    for (int i = 0; i < kMappingSlots; ++i) {
        bool free = false;
        if (!g_mappings[i].taken.compare_exchange_strong(free, true, std::memory_order_acquire))
            continue;
        // The end before the begin: a handler that sees the begin sees the end that goes with it.
        g_mappings[i].cut.store(false, std::memory_order_relaxed);
        g_mappings[i].end.store(begin + (size + g_pageSize - 1) / g_pageSize * g_pageSize, std::memory_order_release);
        g_mappings[i].begin.store(begin, std::memory_order_release);
        return i;
    }
    return -1;
}

void releaseMappingSlot(int i)
{
    g_mappings[i].begin.store(0, std::memory_order_release);
    g_mappings[i].taken.store(false, std::memory_order_release);
}
} // namespace

MappedFile::MappedFile(const fs::path& path)
{
    auto refuse = [this](ReadStatus status, std::string why) {
        m_status = status;
        m_error = std::move(why);
    };
    struct stat st
    {
    };
    // As readFile: looked at before opening, which could act on a device or wait for a pipe.
    if (::stat(path.c_str(), &st) != 0) {
        refuse(errno == ENOENT ? ReadStatus::Missing : ReadStatus::Unreadable, errnoText(errno));
        return;
    }
    if (isSpecial(st.st_mode)) {
        refuse(ReadStatus::Special, kNotRegular);
        return;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        refuse(errno == ENOENT ? ReadStatus::Missing : ReadStatus::Unreadable, errnoText(errno));
        return;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = errno;
        ::close(fd);
        if (S_ISDIR(st.st_mode))
            refuse(ReadStatus::Unreadable, "is a directory");
        else if (isSpecial(st.st_mode))
            refuse(ReadStatus::Special, kNotRegular);
        else
            refuse(ReadStatus::Unreadable, errnoText(err));
        return;
    }
    // Kept open: `rewrittenInPlace` asks this file, not whatever has its name by then.
    m_fd = fd;
    m_stamp = {true,
               static_cast<std::uint64_t>(st.st_dev),
               static_cast<std::uint64_t>(st.st_ino),
               static_cast<std::int64_t>(st.st_size),
               static_cast<std::int64_t>(st.st_mtim.tv_sec),
               static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
    m_ctime = st.st_ctim;
    m_links = static_cast<std::uint64_t>(st.st_nlink);
    m_size = static_cast<std::size_t>(st.st_size);
    if (m_size > 0) {
        installBusErrorHandler();
        // Populated at once: the whole file is about to be read, and one call maps it faster than a
        // fault for each page.
        void* p = ::mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (p == MAP_FAILED) {
            m_size = 0;
            refuse(ReadStatus::Unreadable, errnoText(errno));
            return;
        }
        m_slot = takeMappingSlot(p, m_size);
        if (m_slot >= 0) {
            m_data = p;
        } else {
            // No way to catch a cut of this mapping: read the bytes instead.
            ::munmap(p, m_size);
            m_size = 0;
            ReadResult read = readFile(path);
            if (read.status != ReadStatus::Ok) {
                refuse(read.status, read.error);
                return;
            }
            m_copy = std::move(read.data);
        }
    }
    m_status = ReadStatus::Ok;
}

MappedFile::~MappedFile()
{
    if (m_data) {
        releaseMappingSlot(m_slot);
        ::munmap(m_data, m_size);
    }
    if (m_fd >= 0)
        ::close(m_fd);
}

bool MappedFile::rewrittenInPlace() const
{
    if (m_status != ReadStatus::Ok)
        return false;
    if (m_data && g_mappings[m_slot].cut.load(std::memory_order_acquire))
        return true;
    struct stat st
    {
    };
    if (::fstat(m_fd, &st) != 0)
        return true;
    const timespec mtime{static_cast<std::time_t>(m_stamp.mtimeSec), static_cast<long>(m_stamp.mtimeNsec)};
    return rewrittenSince(m_stamp.size, mtime, m_ctime, m_links, st);
}

namespace {
WriteResult writeAtomically(const fs::path& path, const WriteContent& content, const WriteOptions& options,
                            std::optional<std::size_t> total);
} // namespace

WriteResult writeFileAtomically(const fs::path& path, std::string_view data, const WriteOptions& options)
{
    return writeFileAtomically(path, std::initializer_list<std::string_view>{data}, options);
}

WriteResult writeFileAtomically(const fs::path& path, std::initializer_list<std::string_view> parts,
                                const WriteOptions& options)
{
    std::size_t total = 0;
    for (std::string_view part : parts)
        total += part.size();
    return writeAtomically(
        path,
        [parts](const AppendPiece& append) {
            for (std::string_view part : parts)
                if (!append(part))
                    return;
        },
        options, total);
}

WriteResult writeFileAtomically(const fs::path& path, const WriteContent& content, const WriteOptions& options)
{
    return writeAtomically(path, content, options, std::nullopt);
}

namespace {

// `total`: the content's size when known beforehand. An injected failure stops the write half way
// through it, or half way through the first piece when the size is not known.
WriteResult writeAtomically(const fs::path& path, const WriteContent& content, const WriteOptions& options,
                            std::optional<std::size_t> total)
{
    const fs::path target = resolveLinks(path);
    struct stat st
    {
    };
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode))
        return {false,
                "cannot replace " + target.string() + ": it " + (S_ISDIR(st.st_mode) ? "is a directory" : kNotRegular)};
    if (exists && (st.st_mode & S_IWUSR) == 0)
        return {false, "cannot replace " + target.string() +
                           ": the file is read-only (its owner took away write permission); make it writable to "
                           "save changes to it"};
    const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    if (options.privateFile && !exists) {
        std::string why;
        if (!makePrivateFolder(dir, &why))
            return {false, "cannot create the folder " + dir.string() + ": " + why};
    }
    // Built by appending: GCC 12 at -O3 reports a spurious overlap for '"." + string'.
    std::string tempPrefix = ".";
    tempPrefix += target.filename().string();
    tempPrefix += ".tmp-";
    std::string tmpl = (dir / (tempPrefix + "XXXXXX")).string();

    int fd = ::mkstemp(tmpl.data());
    if (fd < 0)
        return {false, "cannot create a temporary file in " + dir.string() + ": " + errnoText(errno)};
    // Held until the temporary is closed, so that no other writer takes it for one left by a crash.
    ::flock(fd, LOCK_EX | LOCK_NB);

    // Owner and group first: changing them clears the set-user and set-group bits the mode restores.
    // Only root may give the file away; others may still keep its group when they belong to it, and
    // otherwise the file becomes theirs, as any file they create.
    if (exists && ::fchown(fd, st.st_uid, st.st_gid) != 0 && ::fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0)
        TAMSEL_TRACE("owner and group of " << target.string() << " could not be kept");
    ::fchmod(fd, exists ? (st.st_mode & 07777) : options.privateFile ? 0600 : defaultFileMode());

    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(tmpl.c_str());
        return WriteResult{false, "cannot write " + target.string() + ": " + errnoText(err)};
    };

    const bool injectFailure = g_failWrites.load() > 0 && g_failWrites.fetch_sub(1) > 0;
    size_t written = 0;
    int writeError = 0;
    const AppendPiece append = [&](std::string_view data) {
        if (writeError != 0)
            return false;
        if (injectFailure && !total)
            total = written + data.size();
        size_t done = 0;
        while (done < data.size()) {
            size_t chunk = data.size() - done;
            if (injectFailure) {
                if (written >= *total / 2) {
                    writeError = ENOSPC;
                    return false;
                }
                chunk = std::min(chunk, std::max<size_t>(1, *total / 2 - written));
            }
            ssize_t n = ::write(fd, data.data() + done, chunk);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                writeError = errno;
                return false;
            }
            done += static_cast<size_t>(n);
            written += static_cast<size_t>(n);
        }
        return true;
    };
    content(append);
    if (writeError != 0)
        return fail(writeError);
    if (injectFailure)
        return fail(ENOSPC);
    if (options.durable && ::fsync(fd) != 0)
        return fail(errno);
    crashPoint("list-flushed");
    if (options.beforeReplace) {
        struct stat written
        {
        };
        if (::fstat(fd, &written) != 0)
            return fail(errno);
        const FileStamp next{true,
                             static_cast<std::uint64_t>(written.st_dev),
                             static_cast<std::uint64_t>(written.st_ino),
                             static_cast<std::int64_t>(written.st_size),
                             static_cast<std::int64_t>(written.st_mtim.tv_sec),
                             static_cast<std::int64_t>(written.st_mtim.tv_nsec)};
        if (std::string why = options.beforeReplace(next); !why.empty()) {
            ::close(fd);
            ::unlink(tmpl.c_str());
            return {false, std::move(why)};
        }
    }
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(tmpl.c_str());
        return {false, "cannot write " + target.string() + ": " + errnoText(err)};
    }
    crashPoint("before-rename");
    if (::rename(tmpl.c_str(), target.c_str()) != 0) {
        int err = errno;
        ::unlink(tmpl.c_str());
        return {false, "cannot replace " + target.string() + ": " + errnoText(err)};
    }
    crashPoint("replaced");
    if (options.durable) {
        int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd >= 0) {
            ::fsync(dirFd);
            ::close(dirFd);
        }
    }
    removeStaleTemporaries(dir, tempPrefix);
    return {true, {}};
}

} // namespace

bool makePrivateFolder(const fs::path& dir, std::string* error)
{
    if (dir.empty())
        return true;
    struct stat st
    {
    };
    if (::stat(dir.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return true;
        if (error)
            *error = "it is not a folder";
        return false;
    }
    if (dir.has_parent_path() && dir.parent_path() != dir && !makePrivateFolder(dir.parent_path(), error))
        return false;
    if (::mkdir(dir.c_str(), 0700) != 0) {
        const int err = errno;
        if (err == EEXIST && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return true; // made by another program meanwhile
        if (error)
            *error = errnoText(err);
        return false;
    }
    // The umask may have taken the owner's own bits away.
    ::chmod(dir.c_str(), 0700);
    return true;
}

bool createPrivateFile(const fs::path& file, std::string* error)
{
    struct stat st
    {
    };
    if (::lstat(file.c_str(), &st) == 0)
        return true;
    if (file.has_parent_path() && !makePrivateFolder(file.parent_path(), error))
        return false;
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int err = errno;
        if (err == EEXIST)
            return true; // made by another program meanwhile, as it chose
        if (error)
            *error = errnoText(err);
        return false;
    }
    ::fchmod(fd, 0600);
    ::close(fd);
    return true;
}

std::optional<fs::path> keepAside(const fs::path& path, std::string* error)
{
    struct stat st
    {
    };
    if (::stat(path.c_str(), &st) == 0 && isSpecial(st.st_mode)) {
        if (error)
            *error = kNotRegular;
        return std::nullopt;
    }
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = path.filename().string() + ".unreadable-" + stamp;
    for (int n = 0; n < 1000; ++n) {
        fs::path candidate = path.parent_path() / (n == 0 ? base : base + "-" + std::to_string(n));
        std::error_code ec;
        if (fs::exists(fs::symlink_status(candidate, ec)))
            continue;
        // link + unlink never replaces an existing file, unlike rename.
        if (::link(path.c_str(), candidate.c_str()) == 0) {
            ::unlink(path.c_str());
            return candidate;
        }
        if (errno == EEXIST)
            continue;
        if (::rename(path.c_str(), candidate.c_str()) == 0)
            return candidate;
        if (error)
            *error = errnoText(errno);
        return std::nullopt;
    }
    if (error)
        *error = "no free name beside the file";
    return std::nullopt;
}

bool isValidUtf8(std::string_view s)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        // Fast path over plain ASCII, sixty-four bytes, then eight bytes at a time.
#ifdef __SSE2__
        while (end - p >= 64) {
            const auto* block = reinterpret_cast<const __m128i*>(p);
            const __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(block), _mm_loadu_si128(block + 1)),
                                             _mm_or_si128(_mm_loadu_si128(block + 2), _mm_loadu_si128(block + 3)));
            if (_mm_movemask_epi8(any) != 0)
                break;
            p += 64;
        }
#endif
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            if (word & 0x8080808080808080ULL)
                break;
            p += 8;
        }
        if (p >= end)
            break;
        unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int len;
        std::uint32_t cp;
        if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (end - p < len)
            return false;
        for (int i = 1; i < len; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += len;
    }
    return true;
}

fs::path FileLock::lockPath(const fs::path& file)
{
    const fs::path target = resolveLinks(file);
    std::string name = ".";
    name += target.filename().string();
    name += ".lock";
    return target.parent_path() / name;
}

FileLock::FileLock(const fs::path& file)
{
    m_fd = ::open(lockPath(file).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

FileLock::~FileLock()
{
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
}

namespace testing {
void failNextAtomicWrites(int count)
{
    g_failWrites.store(count);
}

void duringNextRead(std::function<void()> action)
{
    std::lock_guard lock(g_duringReadMutex);
    g_duringRead = std::move(action);
    g_duringReadSet = static_cast<bool>(g_duringRead);
}
} // namespace testing

} // namespace tamsel::platform
