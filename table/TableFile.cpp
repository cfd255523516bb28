#include "TableFile.h"

#include "HexDigits.h"
#include "TableError.h"

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace table {

namespace {

// The byte a pair of digit characters names, or -1.
int byteFromDigits(char high, char low)
{
    const int h = HexDigitOf(high);
    const int l = HexDigitOf(low);
    return h < 0 || l < 0 ? -1 : h * 16 + l;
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
        const int byte = byteFromDigits(line[at], line[at + 1]);
        if (byte < 0)
            return false;
        const char marker[] = {'{', first, '}'};
        grid.setCell(Grid::colOf(byte), Grid::rowOf(byte), {marker, sizeof marker});
        return true;
    }
    if (first == '(') {
        const std::size_t close = line.find(')', 1);
        if (close == std::string_view::npos)
            return false;
        const std::size_t p = close + 1;   // positions count from 1
        // Braces, not emplace_back's parentheses: clang 14 (the fuzz build)
        // has no parenthesised aggregate initialisation.
        bookmarks.push_back({std::string(TextBetween(p - 1, line)), std::string(TextFrom(p + 1, line))});
        return true;
    }
    if (line.size() >= 3 && line[2] == '=') {
        const int byte = byteFromDigits(line[0], line[1]);
        if (byte < 0)
            return false;
        grid.setCell(Grid::colOf(byte), Grid::rowOf(byte), TextFrom(4, line));
        return true;
    }
    return false;
}

// Where the LF and the CR bytes are in 64 bytes of text: bit i of `lf` is
// set when byte i is a LF, likewise for `cr`. Finding the line ends of a
// block at once costs a few instructions for 64 bytes, where a search for
// each line's end costs a call for every line, and tables have millions of
// short lines.
struct LineEnds
{
    std::uint64_t lf = 0;
    std::uint64_t cr = 0;
};

LineEnds lineEndsOf64(const char *p)
{
    LineEnds ends;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (int i = 0; i < 4; ++i) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * i));
        ends.lf |= std::uint64_t(std::uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf)))) << (16 * i);
        ends.cr |= std::uint64_t(std::uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, cr)))) << (16 * i);
    }
#else
    for (int i = 0; i < 64; ++i) {
        ends.lf |= std::uint64_t(p[i] == '\n') << i;
        ends.cr |= std::uint64_t(p[i] == '\r') << i;
    }
#endif
    return ends;
}

// Asks for the memory behind a large reservation in huge pages. The
// reader fills tens of megabytes at a time, and the kernel's work for each
// fresh 4 KiB page (a fault, a clear, an accounting) costs more than
// copying the bytes into it; a 2 MiB page costs that once. Only advice:
// where huge pages are off, nothing changes.
void adviseHugePages(const void *data, std::size_t size)
{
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

// Reads the lines of a text, whole or in pieces that each end a line.
class TableReader
{
public:
    TableReader(Grid &grid, std::string &otherLines, BookmarkList &bookmarks)
        : m_grid(grid), m_otherLines(otherLines), m_bookmarks(bookmarks)
    {
    }

    void read(std::string_view text)
    {
        const char *const begin = text.data();
        const char *const end = begin + text.size();
        const char *lineStart = begin;
        bool loneCrInLine = false;   // a CR not followed by LF, seen in an earlier block
        for (const char *block = begin; block < end; block += 64) {
            LineEnds ends;
            const std::size_t left = std::size_t(end - block);
            if (left >= 64) {
                ends = lineEndsOf64(block);
            } else {
                char tail[64] = {};
                std::memcpy(tail, block, left);
                ends = lineEndsOf64(tail);
            }
            // A CR is lone unless the next byte, perhaps the next block's
            // first, is a LF; a CR that ends the text is lone too.
            const bool nextIsLf = left > 64 && block[64] == '\n';
            std::uint64_t lone = ends.cr & ~((ends.lf >> 1) | (std::uint64_t(nextIsLf) << 63));
            for (std::uint64_t lf = ends.lf; lf; lf &= lf - 1) {
                const int at = std::countr_zero(lf);
                const std::uint64_t before = (std::uint64_t(1) << at) - 1;
                const bool withLoneCr = loneCrInLine || (lone & before);
                lone &= ~before;
                loneCrInLine = false;
                std::string_view line(lineStart, std::size_t(block + at - lineStart));
                if (!line.empty() && line.back() == '\r')
                    line.remove_suffix(1);
                apply(withLoneCr ? withoutCr(line) : line);
                lineStart = block + at + 1;
            }
            loneCrInLine = loneCrInLine || lone;
        }
        // The last line needs no LF.
        if (lineStart != end) {
            const std::string_view line(lineStart, std::size_t(end - lineStart));
            apply(loneCrInLine ? withoutCr(line) : line);
        }
    }

private:
    void apply(std::string_view line)
    {
        if (line.empty() || line == " ")
            return;
        if (!applyLine(line, m_grid, m_bookmarks)) {
            m_otherLines += line;
            m_otherLines += "\r\n";
        }
    }

    // A lone CR is dropped from the line, which goes on.
    std::string_view withoutCr(std::string_view line)
    {
        m_withoutCr.clear();
        for (const char c : line)
            if (c != '\r')
                m_withoutCr += c;
        return m_withoutCr;
    }

    Grid &m_grid;
    std::string &m_otherLines;
    BookmarkList &m_bookmarks;
    std::string m_withoutCr;
};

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
    FileWriter(int fd, const std::string &name)
        : m_fd(fd), m_name(name), m_buffer(std::make_unique_for_overwrite<char[]>(Capacity))
    {
    }

    void append(const char *data, std::size_t size)
    {
        if (size > Capacity - m_used) {
            flush();
            if (size >= Capacity) {
                writeAll(m_fd, {data, size}, m_name);
                m_written += size;
                startWriteBack();
                return;
            }
        }
        std::memcpy(m_buffer.get() + m_used, data, size);
        m_used += size;
    }
    void flush()
    {
        writeAll(m_fd, {m_buffer.get(), m_used}, m_name);
        m_written += m_used;
        m_used = 0;
        startWriteBack();
    }

private:
    // The save ends with fsync, which waits for the disk. Handing the disk
    // each few megabytes as soon as they are written lets it work while the
    // rest is made, instead of all of it in that wait at the end.
    void startWriteBack()
    {
#if defined(SYNC_FILE_RANGE_WRITE)
        constexpr std::size_t step = 8u << 20;
        if (m_written - m_handedToDisk < step)
            return;
        ::sync_file_range(m_fd, off_t(m_handedToDisk), off_t(m_written - m_handedToDisk),
                          SYNC_FILE_RANGE_WRITE);
        m_handedToDisk = m_written;
#endif
    }

    static constexpr std::size_t Capacity = 1 << 20;
    int m_fd;
    const std::string &m_name;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_used = 0;
    std::size_t m_written = 0;
    std::size_t m_handedToDisk = 0;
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
    // `target` is where the file goes, `name` the name the user gave.
    TempFile(const std::string &target, const std::string &name) : m_path(target + ".XXXXXX")
    {
        m_fd = ::mkstemp(m_path.data());
        if (m_fd < 0)
            fail(errno, name);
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

} // namespace

void ReadTable(std::string_view text, Grid &grid, std::string &otherLines,
               BookmarkList &bookmarks)
{
    const Grid::Batch batch(grid);
    TableReader(grid, otherLines, bookmarks).read(text);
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
    struct stat info {};
    const std::size_t fileSize = ::fstat(file.fd, &info) == 0 && S_ISREG(info.st_mode)
                                     ? static_cast<std::size_t>(info.st_size)
                                     : 0;
    // Room for the other lines is made up front, as growing them step by
    // step would copy millions of lines again and again: the file's size
    // (address space only, the pages never used are never touched).
    if (fileSize > chunk) {
        otherLines.reserve(otherLines.size() + fileSize);
        adviseHugePages(otherLines.data() + otherLines.size(), fileSize);
    }

    // Read in chunks and hand over the complete lines of each. A LF always
    // ends a line, so cutting after one reads the same as the whole text, and
    // a large file needs no buffer of its own size.
    TableReader reader(grid, otherLines, bookmarks);
    std::size_t used = 0;
    bool firstChunk = true;
    const std::size_t bookmarksBefore = bookmarks.size();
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
        reader.read(read.substr(0, lastLf + 1));
        used -= lastLf + 1;
        std::memmove(buffer.data(), buffer.data() + lastLf + 1, used);

        // Bookmarks may run to millions too. After the first chunk, room is
        // made for as many as the rest of the file would hold at the same
        // rate; a guess, but one that spares most of the copying, and a file
        // that holds more only grows the list as it would have anyway.
        if (std::exchange(firstChunk, false) && fileSize > chunk) {
            const std::size_t expected = (bookmarks.size() - bookmarksBefore) * (fileSize / (lastLf + 1));
            bookmarks.reserve(bookmarksBefore + expected + expected / 8);
            adviseHugePages(bookmarks.data() + bookmarks.size(),
                            (bookmarks.capacity() - bookmarks.size()) * sizeof(Bookmark));
        }
    }
    reader.read(std::string_view(buffer.data(), used));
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

    TempFile temp(target, name);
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

std::string_view TextFrom(std::size_t p, std::string_view line)
{
    const std::size_t start = p < 1 ? 0 : p - 1;
    return start < line.size() ? line.substr(start) : std::string_view();
}

std::string_view TextBetween(std::size_t p, std::string_view line)
{
    if (p < 2 || line.size() < 2)
        return {};
    return line.substr(1, p - 1);
}

} // namespace table
