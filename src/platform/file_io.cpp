#include "platform/file_io.h"

#include "platform/crash_point.h"
#include "platform/large_block.h"

#include "platform/log.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace fs = std::filesystem;

namespace tamsel::platform {

namespace {
std::atomic<int> g_failWrites{0};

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
    // Read straight into the text, sized from the file with a byte to spare so that the read that
    // finds the end needs no room of its own; a file that grew meanwhile grows the text.
    std::size_t used = 0;
    std::string& data = result.data;
    const std::size_t wanted = st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : 1 << 12;
    data.reserve(wanted);
    // A long task list is read into huge pages where the system offers them: a fresh 4 KiB page
    // costs a fault of its own, which for a list of 100,000 tasks is thousands of them. Advised
    // before the text is sized, since sizing it touches every page.
    adviseHugePages(data.data(), data.capacity());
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
            ::close(fd);
            return result;
        }
        if (n == 0)
            break;
        used += static_cast<size_t>(n);
    }
    data.resize(used);
    ::close(fd);
    result.status = ReadStatus::Ok;
    return result;
}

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
        if (S_ISDIR(st.st_mode)) {
            refuse(ReadStatus::Unreadable, "is a directory");
            return;
        }
        if (isSpecial(st.st_mode)) {
            refuse(ReadStatus::Special, kNotRegular);
            return;
        }
        {
            refuse(ReadStatus::Unreadable, errnoText(err));
            return;
        }
    }
    m_stamp = {true,
               static_cast<std::uint64_t>(st.st_dev),
               static_cast<std::uint64_t>(st.st_ino),
               static_cast<std::int64_t>(st.st_size),
               static_cast<std::int64_t>(st.st_mtim.tv_sec),
               static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
    m_size = static_cast<std::size_t>(st.st_size);
    if (m_size > 0) {
        // Populated at once: the whole file is about to be read, and one call maps it faster than a
        // fault for each page.
        void* p = ::mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (p == MAP_FAILED) {
            const int err = errno;
            ::close(fd);
            m_size = 0;
            {
                refuse(ReadStatus::Unreadable, errnoText(err));
                return;
            }
        }
        m_data = p;
    }
    ::close(fd);
    m_status = ReadStatus::Ok;
}

MappedFile::~MappedFile()
{
    if (m_data)
        ::munmap(m_data, m_size);
}

WriteResult writeFileAtomically(const fs::path& path, std::string_view data)
{
    return writeFileAtomically(path, std::initializer_list<std::string_view>{data});
}

WriteResult writeFileAtomically(const fs::path& path, std::initializer_list<std::string_view> parts)
{
    return writeFileAtomically(path, parts, {});
}

WriteResult writeFileAtomically(const fs::path& path, std::initializer_list<std::string_view> parts,
                                const BeforeReplace& beforeReplace)
{
    std::size_t total = 0;
    for (std::string_view part : parts)
        total += part.size();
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
    ::fchmod(fd, exists ? (st.st_mode & 07777) : defaultFileMode());

    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(tmpl.c_str());
        return WriteResult{false, "cannot write " + target.string() + ": " + errnoText(err)};
    };

    const bool injectFailure = g_failWrites.load() > 0 && g_failWrites.fetch_sub(1) > 0;
    size_t written = 0;
    for (std::string_view data : parts) {
        size_t done = 0;
        while (done < data.size()) {
            size_t chunk = data.size() - done;
            if (injectFailure) {
                if (written >= total / 2)
                    return fail(ENOSPC);
                chunk = std::min(chunk, std::max<size_t>(1, total / 2 - written));
            }
            ssize_t n = ::write(fd, data.data() + done, chunk);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return fail(errno);
            }
            done += static_cast<size_t>(n);
            written += static_cast<size_t>(n);
        }
    }
    if (injectFailure)
        return fail(ENOSPC);
    if (::fsync(fd) != 0)
        return fail(errno);
    struct stat writtenStat
    {
    };
    if (beforeReplace && ::fstat(fd, &writtenStat) != 0)
        return fail(errno);
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(tmpl.c_str());
        return {false, "cannot write " + target.string() + ": " + errnoText(err)};
    }
    crashPoint("list-flushed");
    if (beforeReplace) {
        const FileStamp next{true,
                             static_cast<std::uint64_t>(writtenStat.st_dev),
                             static_cast<std::uint64_t>(writtenStat.st_ino),
                             static_cast<std::int64_t>(writtenStat.st_size),
                             static_cast<std::int64_t>(writtenStat.st_mtim.tv_sec),
                             static_cast<std::int64_t>(writtenStat.st_mtim.tv_nsec)};
        std::string why;
        if (!beforeReplace(next, &why)) {
            ::unlink(tmpl.c_str());
            return {false, "cannot replace " + target.string() + ": " + why};
        }
    }
    crashPoint("before-rename");
    if (::rename(tmpl.c_str(), target.c_str()) != 0) {
        int err = errno;
        ::unlink(tmpl.c_str());
        return {false, "cannot replace " + target.string() + ": " + errnoText(err)};
    }
    crashPoint("replaced");
    int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    removeStaleTemporaries(dir, tempPrefix);
    return {true, {}};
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
} // namespace testing

} // namespace tamsel::platform
