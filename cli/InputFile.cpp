#include "InputFile.h"

#include "CommandError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const std::string &name, int error)
{
    throw CommandError(ExitUsage, name + ": " + std::strerror(error));
}

} // namespace

InputFile::InputFile(const std::string &name)
{
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fail(name, errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        fail(name, error);
    }
    if (S_ISDIR(info.st_mode)) {
        ::close(fd);
        fail(name, EISDIR);
    }
    if (S_ISREG(info.st_mode) && info.st_size > 0) {
        m_mapSize = static_cast<std::size_t>(info.st_size);
        m_map = ::mmap(nullptr, m_mapSize, PROT_READ, MAP_PRIVATE, fd, 0);
        const int error = errno;
        ::close(fd);
        if (m_map == MAP_FAILED) {
            m_map = nullptr;
            fail(name, error);
        }
        m_bytes = {static_cast<const char *>(m_map), m_mapSize};
        return;
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            fail(name, error);
        }
        if (n == 0)
            break;
        m_read.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    m_bytes = m_read;
}

InputFile::~InputFile()
{
    if (m_map)
        ::munmap(m_map, m_mapSize);
}
