#include "platform/file_io.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tamsel::platform {

namespace {
std::atomic<int> g_failWrites{0};

std::string errnoText(int err)
{
    return std::strerror(err);
}

// Follows a chain of symbolic links to the file that finally receives the content.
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
} // namespace

ReadResult readFile(const fs::path& path)
{
    ReadResult result;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result.status = errno == ENOENT ? ReadStatus::Missing : ReadStatus::Unreadable;
        result.error = errnoText(errno);
        return result;
    }
    struct stat st
    {
    };
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        result.status = ReadStatus::Unreadable;
        result.error = "is a directory";
        return result;
    }
    if (st.st_size > 0)
        result.data.reserve(static_cast<size_t>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            result.status = ReadStatus::Unreadable;
            result.error = errnoText(errno);
            result.data.clear();
            ::close(fd);
            return result;
        }
        if (n == 0)
            break;
        result.data.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    result.status = ReadStatus::Ok;
    return result;
}

WriteResult writeFileAtomically(const fs::path& path, std::string_view data)
{
    const fs::path target = resolveLinks(path);
    const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    // Built by appending: GCC 12 at -O3 reports a spurious overlap for '"." + string'.
    std::string tempName = ".";
    tempName += target.filename().string();
    tempName += ".tmp-XXXXXX";
    std::string tmpl = (dir / tempName).string();

    int fd = ::mkstemp(tmpl.data());
    if (fd < 0)
        return {false, "cannot create a temporary file in " + dir.string() + ": " + errnoText(errno)};

    struct stat st
    {
    };
    mode_t mode = ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : defaultFileMode();
    ::fchmod(fd, mode);

    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(tmpl.c_str());
        return WriteResult{false, "cannot write " + target.string() + ": " + errnoText(err)};
    };

    const bool injectFailure = g_failWrites.load() > 0 && g_failWrites.fetch_sub(1) > 0;
    size_t written = 0;
    while (written < data.size()) {
        size_t chunk = data.size() - written;
        if (injectFailure) {
            if (written >= data.size() / 2)
                return fail(ENOSPC);
            chunk = std::max<size_t>(1, data.size() / 2);
        }
        ssize_t n = ::write(fd, data.data() + written, chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        written += static_cast<size_t>(n);
    }
    if (injectFailure)
        return fail(ENOSPC);
    if (::fsync(fd) != 0)
        return fail(errno);
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(tmpl.c_str());
        return {false, "cannot write " + target.string() + ": " + errnoText(err)};
    }
    if (::rename(tmpl.c_str(), target.c_str()) != 0) {
        int err = errno;
        ::unlink(tmpl.c_str());
        return {false, "cannot replace " + target.string() + ": " + errnoText(err)};
    }
    int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return {true, {}};
}

std::optional<fs::path> keepAside(const fs::path& path, std::string* error)
{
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
        // Fast path over plain ASCII, eight bytes at a time.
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

FileLock::FileLock(const fs::path& file)
{
    fs::path lockPath = file;
    lockPath += ".lock";
    m_fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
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
