// The file layer's Windows side: what another program holding a file open
// does to reading and saving it.

#include "TableFileOnDisk.h"

#include "io/FileAccess.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include <windows.h>

using namespace table;

namespace {

// Another program's handle on a file, open for as long as this lives.
class OtherProgramsHandle
{
public:
    OtherProgramsHandle(const std::string &name, DWORD access, DWORD share)
        : m_handle(::CreateFileW(pathOf(name).c_str(), access, share, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr))
    {
        EXPECT_NE(m_handle, INVALID_HANDLE_VALUE) << ::GetLastError();
    }
    ~OtherProgramsHandle() { ::CloseHandle(m_handle); }
    OtherProgramsHandle(const OtherProgramsHandle &) = delete;
    OtherProgramsHandle &operator=(const OtherProgramsHandle &) = delete;

private:
    HANDLE m_handle;
};

} // namespace

TEST_F(TableFileOnDisk, SaveOverAFileAnotherProgramHoldsOpenFailsAndChangesNothing)
{
    const std::string target = path("gęś.tbl");
    write(target, "41=old\r\n");
    m_table.setCell(0x41, "new");
    {
        // As most programs open a file they edit: others may read and write
        // it, not delete or rename it.
        const OtherProgramsHandle held(target, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
        expectSaveFails(target, FileProblem::InUse, ERROR_SHARING_VIOLATION);
    }
    SaveTable(target, m_table.grid, m_table.otherLines, m_table.bookmarks);
    EXPECT_EQ(contents(target), "41=new\r\n");
    EXPECT_EQ(names(), std::set<std::string>{"gęś.tbl"});
}

// A virus scanner or an indexer opens a file just written for a moment,
// without letting others replace it: the save waits for it.
TEST_F(TableFileOnDisk, SaveWaitsForAProgramThatHoldsTheFileForAMoment)
{
    const std::string target = path("t.tbl");
    write(target, "41=old\r\n");
    m_table.setCell(0x41, "new");
    auto held = std::make_unique<OtherProgramsHandle>(target, GENERIC_READ, FILE_SHARE_READ);
    std::thread scanner([&held] {
        ::Sleep(100);
        held.reset();
    });
    EXPECT_NO_THROW(SaveTable(target, m_table.grid, m_table.otherLines, m_table.bookmarks));
    scanner.join();
    EXPECT_EQ(contents(target), "41=new\r\n");
    EXPECT_EQ(names(), std::set<std::string>{"t.tbl"});
}

// The stamp's time counts nanoseconds from 1970, as on POSIX, for any time
// a file may have: FILETIME's own count (100 ns from 1601) times 100 does
// not fit.
TEST_F(TableFileOnDisk, StampTimeIsNanosecondsFrom1970)
{
    const std::string name = path("t.bin");
    write(name, "x");
    struct Case
    {
        ULONGLONG fileTime;
        std::int64_t nanoseconds;
    } cases[] = {
        {116444736000000000ull, 0},                       // 1970-01-01
        {133485408000000001ull, 1704067200000000100ll},   // 2024-01-01, and 100 ns
    };
    for (const Case &c : cases) {
        const HANDLE file = ::CreateFileW(pathOf(name).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        const FILETIME time{DWORD(c.fileTime), DWORD(c.fileTime >> 32)};
        EXPECT_TRUE(::SetFileTime(file, nullptr, nullptr, &time));
        ::CloseHandle(file);
        const std::optional<FileStamp> stamp = StampOf(name);
        ASSERT_TRUE(stamp);
        EXPECT_EQ(stamp->modified, c.nanoseconds) << c.fileTime;
    }
}

TEST_F(TableFileOnDisk, AFileAnotherProgramWritesIsReadAndMapped)
{
    const std::string target = path("t.tbl");
    write(target, "41=A\r\n");
    const OtherProgramsHandle held(target, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    LoadTable(target, m_table.grid, m_table.otherLines, m_table.bookmarks);
    EXPECT_EQ(m_table.cell(0x41), "A");
    EXPECT_EQ(MappedFile(target).bytes(), "41=A\r\n");
}

TEST_F(TableFileOnDisk, SaveIntoAFileThatIsNotAFolderFails)
{
    write(path("plain"), "x");
    expectSaveFails(path("plain/t.tbl"), FileProblem::NotFound);
}
