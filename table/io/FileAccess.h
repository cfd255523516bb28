#pragma once

#include "model/TableError.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

// Everything that asks the operating system about files, behind one small
// interface with one implementation a system (FileAccessPosix.cpp,
// FileAccessWindows.cpp): the readers and the writer above it are the same
// code everywhere. Names are UTF-8 on every system (on Windows they become
// UTF-16 only at the system call). Every failure raises TableError with its
// FileProblem, the system's code and the name as the caller gave it.

namespace table {

[[noreturn]] void FileFailure(FileProblem problem, long code, const std::string &name);

// Raises NotRegularFile where the name is a folder, a pipe, a device or
// anything else but a regular file, without opening it. A name that cannot be
// looked at passes: opening it reports why.
void ExpectRegularFile(const std::string &name);

// A handle of the system's own kind: a file descriptor, or a Windows HANDLE.
using NativeFile = std::intptr_t;

// A regular file read from its start, piece by piece. Anything else (a
// folder, a pipe, a device) is refused when opened, before any read could
// wait on it for ever.
class FileReader
{
public:
    explicit FileReader(const std::string &name);
    ~FileReader();
    FileReader(const FileReader &) = delete;
    FileReader &operator=(const FileReader &) = delete;

    // The file's size when it was opened.
    std::size_t size() const { return m_size; }
    // Reads up to `size` bytes into `data`; 0 at the end of the file.
    std::size_t read(char *data, std::size_t size);

private:
    std::string m_name;
    NativeFile m_file;
    std::size_t m_size = 0;
};

// Reads the file a piece at a time into `buffer` and hands `lines` the
// complete lines of each piece, then what follows the last LF. A LF always
// ends a line, so the pieces read as the whole text would, and a large file
// needs no buffer of its own size; the buffer grows only for a line longer
// than it. On a failure the lines handed over so far stay handed over.
template <typename Lines>
void ReadLinesInPieces(FileReader &file, std::string &buffer, Lines &&lines)
{
    std::size_t used = 0;
    for (;;) {
        if (used == buffer.size())
            buffer.resize(buffer.size() * 2);
        const std::size_t n = file.read(buffer.data() + used, buffer.size() - used);
        if (n == 0)
            break;
        used += n;
        const std::size_t lastLf = std::string_view(buffer.data(), used).rfind('\n');
        if (lastLf == std::string_view::npos)
            continue;
        lines(std::string_view(buffer.data(), lastLf + 1));
        used -= lastLf + 1;
        std::memmove(buffer.data(), buffer.data() + lastLf + 1, used);
    }
    lines(std::string_view(buffer.data(), used));
}

// What tells whether a file is still the one read before: its size, the
// time of its last change and which file it is (a file put in its place by
// a rename is another file, whatever its size and time).
struct FileStamp
{
    std::uint64_t size = 0;
    std::int64_t modified = 0;   // nanoseconds from 1970
    std::uint64_t device = 0;
    std::uint64_t node = 0;

    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

// The stamp of the file the name gives now; none when it cannot be looked
// at (gone, or no longer ours to see).
std::optional<FileStamp> StampOf(const std::string &name);

// Copies `size` bytes from `from`, a mapped file's bytes, to `to`. Touching
// a mapped page that another program has cut off the file kills the process
// on POSIX (SIGBUS); this copy survives it and answers false instead (`to`
// then holds nothing certain). Any other such fault is left to whatever
// handled it before.
bool GuardedCopy(char *to, const char *from, std::size_t size);

// A regular file's bytes, read only and mapped, so that a file of any size
// costs no copy and only the pages used are read.
class MappedFile
{
public:
    explicit MappedFile(const std::string &name);
    // No file: no bytes, and a stamp no file has.
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;

    std::string_view bytes() const { return {static_cast<const char *>(m_view), m_size}; }

    // The file as it was when mapped.
    const FileStamp &stamp() const { return m_stamp; }
    // The mapped file's size now: another program may have cut it since.
    std::size_t sizeNow() const;
    // Copies `size` bytes of the map from `offset` to `to` (GuardedCopy):
    // false, and `to` holds nothing certain, where some of them are gone.
    bool copy(std::size_t offset, std::size_t size, char *to) const;

private:
    const void *m_view = nullptr;
    std::size_t m_size = 0;
    NativeFile m_file = -1;   // POSIX: kept open to ask for its size
    FileStamp m_stamp;
};

// A file's new bytes, put in its place whole or not at all: they go to a
// temporary file in the same folder, which commit() flushes to the disk and
// puts over the target in one step. Whatever fails, the old file is as it
// was and the temporary file is gone. (Only where Windows has taken the old
// file away and the new one cannot be put in its place does the new one stay,
// under its temporary name, which the error names: it is the only copy.) The target keeps what the system keeps
// of the old file (on POSIX its mode and, where allowed, its owner; on
// Windows what ReplaceFileW keeps); a new file gets what a new file would.
// Whether this user may write the named file (true where there is no such
// file). A save puts a new file in the old one's place, which the folder
// allows even where the file itself may not be written: a save asks first.
bool MayWrite(const std::string &name);

// A file written whole or not at all, put in the named file's place; a
// named file this user may not write is refused (access denied).
class AtomicFile
{
public:
    explicit AtomicFile(const std::string &name);
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // The name actually written: where the name is a symbolic link, the
    // file it points at, which a save updates instead of putting a plain
    // file in the link's place.
    const std::string &target() const { return m_target; }

    void write(std::string_view bytes);
    void commit();

private:
    std::string m_name;
    std::string m_target;
    std::string m_temp;
    NativeFile m_file;
    bool m_committed = false;   // the temporary file is no longer ours to delete
    std::size_t m_written = 0;
    std::size_t m_handedToDisk = 0;
};

// Asks for the memory behind a large reservation (room for a large file's
// text) in huge pages. Only advice: where the system has none, nothing
// changes.
void AdviseHugePages(const void *data, std::size_t size);

} // namespace table
