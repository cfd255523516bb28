#include "TableFile.h"

#include "HexDigits.h"
#include "TableError.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace table {

namespace {

std::optional<int> byteFromDigits(char high, char low)
{
    const auto h = HexDigitValue(std::string_view(&high, 1));
    const auto l = HexDigitValue(std::string_view(&low, 1));
    if (!h || !l)
        return std::nullopt;
    return *h * 16 + *l;
}

// Applies one line. Returns false when the line is not one the table
// understands, so that the caller keeps it as an other line. That includes
// entry and marker lines with bad or missing digits and bookmark lines with
// no ")": dropping them would lose the user's text on the next save.
bool applyLine(std::string_view line, Grid &grid, BookmarkList &bookmarks)
{
    const char first = line[0];
    if (first == '/' || first == '*') {
        const std::size_t at = line.size() > 1 && line[1] == '=' ? 2 : 1;
        if (line.size() < at + 2)
            return false;
        const auto byte = byteFromDigits(line[at], line[at + 1]);
        if (!byte)
            return false;
        grid.setCell(Grid::colOf(*byte), Grid::rowOf(*byte), std::string{'{', first, '}'});
        return true;
    }
    if (first == '(') {
        const std::size_t close = line.find(')', 1);
        if (close == std::string_view::npos)
            return false;
        // Braces, not emplace_back's parentheses: clang 14 (the fuzz build)
        // has no parenthesised aggregate initialisation.
        bookmarks.push_back({std::string(line.substr(1, close - 1)),
                             std::string(line.substr(close + 1))});
        return true;
    }
    if (line.size() >= 3 && line[2] == '=') {
        const auto byte = byteFromDigits(line[0], line[1]);
        if (!byte)
            return false;
        grid.setCell(Grid::colOf(*byte), Grid::rowOf(*byte), line.substr(3));
        return true;
    }
    return false;
}

// Produces the file's text piece by piece into `out` (anything with
// append(const char *, size_t)), so that a save can stream it to the disk
// instead of building a second copy of a large table in memory.
template <typename Out>
void writeTableText(const Grid &grid, std::string_view otherLines,
                    const BookmarkList &bookmarks, Out &out)
{
    const auto put = [&out](std::string_view piece) { out.append(piece.data(), piece.size()); };
    for (int byte = 0; byte < 256; ++byte) {
        const std::string &cell = grid.Cells(Grid::colOf(byte), Grid::rowOf(byte));
        if (cell.empty())
            continue;
        const char high = HexDigitText(static_cast<std::uint8_t>(byte / 16))[0];
        const char low = HexDigitText(static_cast<std::uint8_t>(byte % 16))[0];
        if (cell == "{/}" || cell == "{*}") {
            const char marker[] = {cell[1], '=', high, low, '\r', '\n'};
            put({marker, sizeof marker});
        } else {
            const char key[] = {high, low, '='};
            put({key, sizeof key});
            put(cell);
            put("\r\n");
        }
    }
    put(otherLines);
    for (const Bookmark &bookmark : bookmarks) {
        if (bookmark.content.empty())
            continue;
        put("(");
        put(bookmark.address);
        put(")");
        put(bookmark.content);
        put("\r\n");
    }
}

std::string messageFor(int error)
{
    switch (error) {
    case ENOENT:
        return "File not found";
    case EACCES:
    case EPERM:
    case EROFS:
        return "File access denied";
    case ENOSPC:
    case EDQUOT:
        return "Disk full";
    default:
        return "I/O error " + std::to_string(error);
    }
}

[[noreturn]] void fail(int error, const std::string &name)
{
    throw TableError(messageFor(error), name);
}

void writeAll(int fd, std::string_view text, const std::string &name)
{
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno, name);
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Collects small pieces into one buffer and writes large ones straight
// through, so a save costs few system calls and no copy of the whole text.
class FileWriter
{
public:
    FileWriter(int fd, const std::string &name) : m_fd(fd), m_name(name)
    {
        m_buffer.reserve(Capacity);
    }

    void append(const char *data, std::size_t size)
    {
        if (m_buffer.size() + size > Capacity)
            flush();
        if (size >= Capacity)
            writeAll(m_fd, {data, size}, m_name);
        else
            m_buffer.append(data, size);
    }
    void flush()
    {
        writeAll(m_fd, m_buffer, m_name);
        m_buffer.clear();
    }

private:
    static constexpr std::size_t Capacity = 1 << 20;
    int m_fd;
    const std::string &m_name;
    std::string m_buffer;
};

// The mode a new file would get from open(..., 0666).
mode_t defaultFileMode()
{
    // umask() can only be read by setting it, so set it straight back.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

struct FileDescriptor
{
    explicit FileDescriptor(int fd) : fd(fd) {}
    ~FileDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;

    const int fd;
};

// Owns a temporary file until it has been renamed over the target; removes it
// on every other way out.
class TempFile
{
public:
    explicit TempFile(const std::string &target) : m_path(target + ".XXXXXX")
    {
        m_fd = ::mkstemp(m_path.data());
        if (m_fd < 0)
            fail(errno, target);
    }
    ~TempFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_renamed)
            ::unlink(m_path.c_str());
    }
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;

    int fd() const { return m_fd; }
    const std::string &path() const { return m_path; }

    // close() can report a failed write-back, so it is checked, not left to
    // the destructor.
    int close()
    {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result;
    }
    void setRenamed() { m_renamed = true; }

private:
    std::string m_path;
    int m_fd = -1;
    bool m_renamed = false;
};

// The lines of an open file that start with "(", read with pread so that the
// file position stays where it is. An error here is left for the real read
// to report.
std::size_t countBookmarkLines(int fd, std::string &buffer)
{
    std::size_t count = 0;
    off_t offset = 0;
    bool lineStart = true;
    for (;;) {
        const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return count;
        offset += n;
        const char *p = buffer.data();
        const char *const end = p + n;
        if (lineStart && *p == '(')
            ++count;
        while (const void *lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
            p = static_cast<const char *>(lf) + 1;
            if (p < end && *p == '(')
                ++count;
        }
        lineStart = end[-1] == '\n';
    }
}

} // namespace

void ReadTable(std::string_view text, Grid &grid, std::string &otherLines,
               BookmarkList &bookmarks)
{
    const Grid::Batch batch(grid);
    std::string withoutCr;
    while (!text.empty()) {
        const void *lf = std::memchr(text.data(), '\n', text.size());
        const std::size_t length = lf ? static_cast<const char *>(lf) - text.data() : text.size();
        std::string_view line = text.substr(0, length);
        text.remove_prefix(lf ? length + 1 : length);

        if (lf && !line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // A lone CR is dropped too; rare, so only then is the line copied.
        if (std::memchr(line.data(), '\r', line.size())) {
            withoutCr.clear();
            for (const char c : line)
                if (c != '\r')
                    withoutCr += c;
            line = withoutCr;
        }

        if (line.empty() || line == " ")
            continue;
        if (!applyLine(line, grid, bookmarks)) {
            otherLines += line;
            otherLines += "\r\n";
        }
    }
}

std::string TableText(const Grid &grid, std::string_view otherLines,
                      const BookmarkList &bookmarks)
{
    std::size_t size = otherLines.size();
    for (int byte = 0; byte < 256; ++byte)
        size += grid.Cells(Grid::colOf(byte), Grid::rowOf(byte)).size() + 5;
    for (const Bookmark &bookmark : bookmarks)
        size += bookmark.address.size() + bookmark.content.size() + 4;

    std::string text;
    text.reserve(size);
    writeTableText(grid, otherLines, bookmarks, text);
    return text;
}

void LoadTable(const std::string &name, Grid &grid, std::string &otherLines,
               BookmarkList &bookmarks)
{
    if (name.empty())
        return;
    const Grid::Batch batch(grid);
    const FileDescriptor file(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.fd < 0)
        fail(errno, name);

    constexpr std::size_t chunk = 1 << 20;
    std::string buffer(chunk, '\0');

    // In a large file, other lines and bookmarks may run to millions. Growing
    // their storage step by step would copy it again and again, which costs
    // more than reading the file twice, so room for them is made up front:
    // the whole file's size for the other lines (address space only, the
    // pages left unused are never touched) and the counted bookmark lines.
    struct stat info {};
    if (::fstat(file.fd, &info) == 0 && S_ISREG(info.st_mode)
        && static_cast<std::size_t>(info.st_size) > chunk) {
        otherLines.reserve(otherLines.size() + static_cast<std::size_t>(info.st_size));
        bookmarks.reserve(bookmarks.size() + countBookmarkLines(file.fd, buffer));
    }

    // Read in chunks and hand over the complete lines of each. A LF always
    // ends a line, so cutting after one reads the same as the whole text, and
    // a large file needs no buffer of its own size.
    std::size_t used = 0;
    for (;;) {
        if (used == buffer.size())
            buffer.resize(buffer.size() * 2);   // a line longer than the buffer
        const ssize_t n = ::read(file.fd, buffer.data() + used, buffer.size() - used);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno, name);   // the complete lines read so far stay applied
        }
        if (n == 0)
            break;
        used += static_cast<std::size_t>(n);

        const std::string_view read(buffer.data(), used);
        const std::size_t lastLf = read.rfind('\n');
        if (lastLf == std::string_view::npos)
            continue;
        ReadTable(read.substr(0, lastLf + 1), grid, otherLines, bookmarks);
        used -= lastLf + 1;
        std::memmove(buffer.data(), buffer.data() + lastLf + 1, used);
    }
    ReadTable(std::string_view(buffer.data(), used), grid, otherLines, bookmarks);
}

void SaveTable(const std::string &name, const Grid &grid, std::string_view otherLines,
               const BookmarkList &bookmarks)
{
    // Saving through a symbolic link writes the file it points at; the
    // rename below would otherwise put a plain file in the link's place.
    std::string target = name;
    if (char *real = ::realpath(name.c_str(), nullptr)) {
        target = real;
        std::free(real);
    }

    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    const mode_t mode = exists ? existing.st_mode & 07777 : defaultFileMode();

    TempFile temp(target);
    FileWriter writer(temp.fd(), name);
    writeTableText(grid, otherLines, bookmarks, writer);
    writer.flush();
    // The file keeps its owner where we may give it (as root, or the group
    // for a member); failing that, it is ours, as any new file would be.
    if (exists)
        static_cast<void>(::fchown(temp.fd(), existing.st_uid, existing.st_gid));
    if (::fchmod(temp.fd(), mode) != 0 || ::fsync(temp.fd()) != 0 || temp.close() != 0)
        fail(errno, name);
    if (::rename(temp.path().c_str(), target.c_str()) != 0)
        fail(errno, name);
    temp.setRenamed();
}

std::string TblFileName(const std::string &name)
{
    return name.ends_with(".tbl") ? name : name + ".tbl";
}

std::string TextFrom(std::size_t p, std::string_view line)
{
    const std::size_t start = p < 1 ? 0 : p - 1;
    return start < line.size() ? std::string(line.substr(start)) : std::string();
}

std::string TextBetween(std::size_t p, std::string_view line)
{
    if (p < 2 || line.size() < 2)
        return {};
    return std::string(line.substr(1, p - 1));
}

} // namespace table
