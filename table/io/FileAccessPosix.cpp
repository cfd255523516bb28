#include "io/FileAccess.h"

#include <algorithm>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace table {

namespace {

[[noreturn]] void fail(int error, const std::string &name)
{
    switch (error) {
    case ENOENT:
        FileFailure(FileProblem::NotFound, error, name);
    case EACCES:
    case EPERM:
    case EROFS:
        FileFailure(FileProblem::AccessDenied, error, name);
    case ENOSPC:
    case EDQUOT:
        FileFailure(FileProblem::DiskFull, error, name);
    case ETXTBSY:
        FileFailure(FileProblem::InUse, error, name);
    default:
        FileFailure(FileProblem::Other, error, name);
    }
}

// Opens a regular file to read. O_NONBLOCK: opening a named pipe would
// otherwise wait for a writer before there is a chance to refuse it; it
// changes nothing for a regular file.
int openRegular(const std::string &name, struct stat &info)
{
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        fail(errno, name);
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        fail(error, name);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        FileFailure(FileProblem::NotRegularFile, 0, name);
    }
    return fd;
}

// The mode a new file would get from open(..., 0666).
mode_t defaultFileMode()
{
    // umask() can only be read by setting it, so set it straight back.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

FileStamp stampOf(const struct stat &info)
{
    return {std::uint64_t(info.st_size), std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
            std::uint64_t(info.st_dev), std::uint64_t(info.st_ino)};
}

// A read of a map that may have shrunk: a SIGBUS raised while a thread is
// inside GuardedCopy jumps back out of the copy; any other SIGBUS goes to
// what handled it before, as if we had never been there.
thread_local sigjmp_buf *volatile t_busGuard = nullptr;
struct sigaction g_previousBus {};

void onBus(int signal, siginfo_t *info, void *context)
{
    if (sigjmp_buf *guard = t_busGuard) {
        t_busGuard = nullptr;
        siglongjmp(*guard, 1);
    }
    if (g_previousBus.sa_flags & SA_SIGINFO) {
        g_previousBus.sa_sigaction(signal, info, context);
    } else if (g_previousBus.sa_handler != SIG_DFL && g_previousBus.sa_handler != SIG_IGN) {
        g_previousBus.sa_handler(signal);
    } else {
        // None before us: the faulting access runs again on return and ends
        // the process, as it would have without us.
        ::signal(SIGBUS, SIG_DFL);
    }
}

} // namespace

bool GuardedCopy(char *to, const char *from, std::size_t size)
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        struct sigaction action {};
        action.sa_sigaction = onBus;
        // Not blocked while handled: the jump out does not restore the
        // signal mask, which would cost a system call on every copy.
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &g_previousBus);
    });
    sigjmp_buf jump;
    if (sigsetjmp(jump, 0) != 0)
        return false;
    t_busGuard = &jump;
    std::memcpy(to, from, size);
    t_busGuard = nullptr;
    return true;
}

std::optional<FileStamp> StampOf(const std::string &name)
{
    struct stat info {};
    if (::stat(name.c_str(), &info) != 0)
        return std::nullopt;
    return stampOf(info);
}

void ExpectRegularFile(const std::string &name)
{
    struct stat info {};
    if (::stat(name.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        FileFailure(FileProblem::NotRegularFile, 0, name);
}

FileReader::FileReader(const std::string &name) : m_name(name)
{
    struct stat info {};
    m_file = openRegular(name, info);
    m_size = static_cast<std::size_t>(info.st_size);
}

FileReader::~FileReader()
{
    ::close(int(m_file));
}

std::size_t FileReader::read(char *data, std::size_t size)
{
    for (;;) {
        const ssize_t n = ::read(int(m_file), data, size);
        if (n >= 0)
            return static_cast<std::size_t>(n);
        if (errno != EINTR)
            fail(errno, m_name);
    }
}

MappedFile::MappedFile(const std::string &name)
{
    struct stat info {};
    const int fd = openRegular(name, info);
    m_stamp = stampOf(info);
    if (info.st_size > 0) {
        const std::size_t size = static_cast<std::size_t>(info.st_size);
        void *view = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        const int error = errno;
        if (view == MAP_FAILED) {
            ::close(fd);
            fail(error, name);
        }
        m_view = view;
        m_size = size;
    }
    m_file = fd;
}

MappedFile::~MappedFile()
{
    if (m_view)
        ::munmap(const_cast<void *>(m_view), m_size);
    if (m_file >= 0)
        ::close(int(m_file));
}

std::size_t MappedFile::sizeNow() const
{
    struct stat info {};
    if (::fstat(int(m_file), &info) != 0)
        return 0;
    return std::size_t(info.st_size);
}


bool MayWrite(const std::string &name)
{
    // Opened for writing and closed at once: nothing is written, and the
    // system asks as a write would (root included, by its file-system id).
    const int probe = ::open(name.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (probe >= 0) {
        ::close(probe);
        return true;
    }
    return errno != EACCES && errno != EPERM && errno != EROFS;
}

AtomicFile::AtomicFile(const std::string &name) : m_name(name), m_target(name)
{
    if (char *real = ::realpath(name.c_str(), nullptr)) {
        m_target = real;
        std::free(real);
    }
    if (!MayWrite(m_target))
        fail(EACCES, name);
    m_temp = m_target + ".XXXXXX";
    m_file = ::mkstemp(m_temp.data());
    if (m_file < 0)
        fail(errno, name);
}

AtomicFile::~AtomicFile()
{
    if (m_file >= 0)
        ::close(int(m_file));
    if (!m_committed)
        ::unlink(m_temp.c_str());
}

void AtomicFile::write(std::string_view bytes)
{
    const int fd = int(m_file);
    // The commit ends with fsync, which waits for the disk. Handing the disk
    // each few megabytes as soon as they are written lets it work while the
    // rest is written, instead of all of it in that wait at the end; a large
    // piece (the other lines of a large table) is handed over step by step.
    constexpr std::size_t step = 8u << 20;
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), std::min(bytes.size(), step));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno, m_name);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
        m_written += static_cast<std::size_t>(n);
#if defined(SYNC_FILE_RANGE_WRITE)
        if (m_written - m_handedToDisk >= step) {
            ::sync_file_range(fd, off_t(m_handedToDisk), off_t(m_written - m_handedToDisk),
                              SYNC_FILE_RANGE_WRITE);
            m_handedToDisk = m_written;
        }
#endif
    }
}

void AtomicFile::commit()
{
    const int fd = int(m_file);
    struct stat existing {};
    const bool exists = ::stat(m_target.c_str(), &existing) == 0;
    // The file keeps its owner where we may give it (as root, or the group
    // for a member); failing that, it is ours, as any new file would be.
    if (exists)
        static_cast<void>(::fchown(fd, existing.st_uid, existing.st_gid));
    if (::fchmod(fd, exists ? existing.st_mode & 07777 : defaultFileMode()) != 0 || ::fsync(fd) != 0)
        fail(errno, m_name);
    // close() can report a failed write-back, so it is checked, not left to
    // the destructor.
    m_file = -1;
    if (::close(fd) != 0 || ::rename(m_temp.c_str(), m_target.c_str()) != 0)
        fail(errno, m_name);
    m_committed = true;
}

void AdviseHugePages(const void *data, std::size_t size)
{
    // The reader fills tens of megabytes at a time, and the kernel's work
    // for each fresh 4 KiB page (a fault, a clear, an accounting) costs more
    // than copying the bytes into it; a 2 MiB page costs that once.
#if defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t huge = 2u << 20;
    const auto start = (reinterpret_cast<std::uintptr_t>(data) + huge - 1) & ~(huge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(huge - 1);
    if (end > start)
        ::madvise(reinterpret_cast<void *>(start), end - start, MADV_HUGEPAGE);
#else
    static_cast<void>(data);
    static_cast<void>(size);
#endif
}

} // namespace table
