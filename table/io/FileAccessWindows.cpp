#include "io/FileAccess.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <random>
#include <utility>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace table {

namespace {

[[noreturn]] void fail(DWORD error, const std::string &name)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
        FileFailure(FileProblem::NotFound, long(error), name);
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        FileFailure(FileProblem::AccessDenied, long(error), name);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        FileFailure(FileProblem::DiskFull, long(error), name);
    // ReplaceFileW's word for a target it could not move aside: another
    // program has it open.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
        FileFailure(FileProblem::InUse, long(error), name);
    default:
        FileFailure(FileProblem::Other, long(error), name);
    }
}

[[noreturn]] void failLast(const std::string &name)
{
    fail(::GetLastError(), name);
}

// The library's UTF-8 name as the system takes it. A name that is not UTF-8
// names no file.
std::wstring wide(const std::string &name)
{
    if (name.empty())
        return {};
    const int size = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), int(name.size()),
                                           nullptr, 0);
    if (size <= 0)
        failLast(name);
    std::wstring result(std::size_t(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), int(name.size()), result.data(), size);
    return result;
}

HANDLE handle(NativeFile file)
{
    return reinterpret_cast<HANDLE>(file);
}

// Opens a regular file to read. Others may read, write, rename or delete it
// meanwhile, as they may on POSIX; a folder cannot be opened this way, and is
// told apart from a file we may not read.
HANDLE openRegular(const std::string &name, std::size_t &size)
{
    const std::wstring path = wide(name);
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        const DWORD attributes = ::GetFileAttributesW(path.c_str());
        if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES
            && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            FileFailure(FileProblem::NotRegularFile, 0, name);
        fail(error, name);
    }
    LARGE_INTEGER length {};
    if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileSizeEx(file, &length)) {
        ::CloseHandle(file);
        FileFailure(FileProblem::NotRegularFile, 0, name);
    }
    size = std::size_t(length.QuadPart);
    return file;
}

// FILETIME counts 100 ns from 1601; the stamp counts nanoseconds from 1970,
// as POSIX does. The count is moved to 1970 before it is multiplied: today's
// count times 100 is past what 64 bits hold. Times before 1677 or after 2262
// read as the first or the last one a stamp holds.
std::int64_t nanosecondsOf(const FILETIME &time)
{
    constexpr std::uint64_t UnixEpoch = 116444736000000000;   // 1970-01-01 in FILETIME's count
    constexpr std::uint64_t Most = std::numeric_limits<std::int64_t>::max() / 100;
    const std::uint64_t ticks = (std::uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    if (ticks >= UnixEpoch)
        return std::int64_t(std::min(ticks - UnixEpoch, Most)) * 100;
    return -std::int64_t(std::min(UnixEpoch - ticks, Most)) * 100;
}

FileStamp stampOf(HANDLE file)
{
    BY_HANDLE_FILE_INFORMATION info {};
    if (!::GetFileInformationByHandle(file, &info))
        return {};
    return {(std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow, nanosecondsOf(info.ftLastWriteTime),
            info.dwVolumeSerialNumber, (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

} // namespace

std::optional<FileStamp> StampOf(const std::string &name)
{
    const HANDLE file = ::CreateFileW(wide(name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    const FileStamp stamp = stampOf(file);
    ::CloseHandle(file);
    return stamp;
}

void ExpectRegularFile(const std::string &name)
{
    const DWORD attributes = ::GetFileAttributesW(wide(name).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES
        && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
        FileFailure(FileProblem::NotRegularFile, 0, name);
}

FileReader::FileReader(const std::string &name) : m_name(name)
{
    m_file = reinterpret_cast<NativeFile>(openRegular(name, m_size));
}

FileReader::~FileReader()
{
    ::CloseHandle(handle(m_file));
}

std::size_t FileReader::read(char *data, std::size_t size)
{
    DWORD n = 0;
    const DWORD most = DWORD(std::min<std::size_t>(size, 1u << 30));
    if (!::ReadFile(handle(m_file), data, most, &n, nullptr))
        failLast(m_name);
    return n;
}

MappedFile::MappedFile(const std::string &name)
{
    std::size_t size = 0;
    const HANDLE file = openRegular(name, size);
    m_stamp = stampOf(file);
    // A mapping of nothing is an error on Windows: an empty file is an
    // empty view.
    if (size == 0) {
        ::CloseHandle(file);
        return;
    }
    const HANDLE mapping = ::CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    const DWORD mappingError = ::GetLastError();
    ::CloseHandle(file);
    if (!mapping)
        fail(mappingError, name);
    // The view keeps the mapping alive; the handle is not needed.
    const void *view = ::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    const DWORD viewError = ::GetLastError();
    ::CloseHandle(mapping);
    if (!view)
        fail(viewError, name);
    m_view = view;
    m_size = size;
}

MappedFile::~MappedFile()
{
    if (m_view)
        ::UnmapViewOfFile(m_view);
}

// Windows refuses to cut a file while a view of it is mapped, so the mapped
// bytes stay there whatever another program does, and no file handle need
// be kept to ask.
std::size_t MappedFile::sizeNow() const
{
    return m_size;
}

// Nor can a page of the view be lost: a plain copy.
bool GuardedCopy(char *to, const char *from, std::size_t size)
{
    if (size > 0)
        std::memcpy(to, from, size);
    return true;
}

bool MayWrite(const std::string &name)
{
    const DWORD attributes = ::GetFileAttributesW(wide(name).c_str());
    return attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) == 0;
}

AtomicFile::AtomicFile(const std::string &name) : m_name(name), m_target(name)
{
    if (!MayWrite(name))
        fail(ERROR_ACCESS_DENIED, name);
    // A name no other save is using, in the target's folder so that the
    // replace is a rename on one volume. Nobody else may open it meanwhile.
    std::random_device random;
    for (int attempt = 0;; ++attempt) {
        static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
        std::string suffix = ".";
        for (int i = 0; i < 6; ++i)
            suffix += letters[random() % (sizeof letters - 1)];
        m_temp = m_target + suffix;
        const HANDLE file = ::CreateFileW(wide(m_temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            m_file = reinterpret_cast<NativeFile>(file);
            return;
        }
        const DWORD error = ::GetLastError();
        if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt == 100)
            fail(error, name);
    }
}

AtomicFile::~AtomicFile()
{
    if (m_file)
        ::CloseHandle(handle(m_file));
    if (!m_committed)
        ::DeleteFileW(wide(m_temp).c_str());
}

void AtomicFile::write(std::string_view bytes)
{
    m_written += bytes.size();
    while (!bytes.empty()) {
        DWORD n = 0;
        const DWORD most = DWORD(std::min<std::size_t>(bytes.size(), 1u << 30));
        if (!::WriteFile(handle(m_file), bytes.data(), most, &n, nullptr))
            failLast(m_name);
        bytes.remove_prefix(n);
    }
}

namespace {

// What a virus scanner or an indexer causes for a moment while it reads a
// file just written: worth a few more tries before the user is told.
bool passing(DWORD error)
{
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED
           || error == ERROR_UNABLE_TO_REMOVE_REPLACED;
}

// Runs `step` (ERROR_SUCCESS or why it failed) until it succeeds, fails for
// good, or a second has passed.
template <typename Step>
DWORD retried(Step &&step)
{
    constexpr int Tries = 20;
    constexpr DWORD Pause = 50;   // milliseconds
    for (int attempt = 1;; ++attempt) {
        const DWORD error = step();
        if (error == ERROR_SUCCESS || !passing(error) || attempt == Tries)
            return error;
        ::Sleep(Pause);
    }
}

DWORD moveInPlace(const std::wstring &temp, const std::wstring &target)
{
    return ::MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? ERROR_SUCCESS
               : ::GetLastError();
}

DWORD replace(const std::wstring &temp, const std::wstring &target)
{
    // A target another program holds open without letting others delete it
    // cannot be replaced. Asked first, so that the replace is not even
    // begun: some ReplaceFileW (wine's) move the target aside through a
    // file of their own, which a failure leaves behind.
    const HANDLE probe = ::CreateFileW(target.c_str(), DELETE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe != INVALID_HANDLE_VALUE)
        ::CloseHandle(probe);
    else if (::GetLastError() == ERROR_SHARING_VIOLATION)
        return ERROR_SHARING_VIOLATION;
    // ReplaceFileW keeps the old file's attributes, security and creation
    // time, and fails without touching either file when another program
    // holds the target open. Where there is no target yet, a rename puts
    // the file there.
    if (::ReplaceFileW(target.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                       nullptr))
        return ERROR_SUCCESS;
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND && ::GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES)
        return moveInPlace(temp, target);
    return error;
}

} // namespace

void AtomicFile::commit()
{
    const HANDLE file = handle(std::exchange(m_file, 0));
    const bool flushed = ::FlushFileBuffers(file);
    const DWORD flushError = ::GetLastError();
    ::CloseHandle(file);
    if (!flushed)
        fail(flushError, m_name);

    const std::wstring temp = wide(m_temp);
    const std::wstring target = wide(m_target);
    DWORD error = retried([&] { return replace(temp, target); });
    if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
        // The old file is gone (or under another name) and the new one still
        // has its temporary name: it is the only copy of the table now, and
        // is never deleted. Where it cannot be put in place, the error names
        // it, so that the user can find it.
        m_committed = true;
        error = retried([&] { return moveInPlace(temp, target); });
        if (error != ERROR_SUCCESS)
            fail(error, m_temp);
    }
    if (error != ERROR_SUCCESS)
        fail(error, m_name);
    m_committed = true;
}

void AdviseHugePages(const void *, std::size_t)
{
    // Large pages need a privilege ordinary users lack on Windows.
}

} // namespace table
