// The file layer's POSIX side: links, modes, owners and what only a POSIX
// system can make fail.

#include "FileSizeLimit.h"
#include "TableFileOnDisk.h"

#include "io/FileAccess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace table;
namespace fs = std::filesystem;

// The save puts a new file in the old one's place by a rename, so the old mode survives only if it
// is carried over. The empty table gives an empty file, which shows that "old" was really
// replaced.
TEST_F(TableFileOnDisk, SaveKeepsTheMode)
{
    const std::string target = path("t.tbl");
    write(target, "old");
    fs::permissions(target, fs::perms(0640));
    SaveTable(target, m_table.grid, m_table.otherLines, m_table.bookmarks);
    EXPECT_EQ(contents(target), "");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));
}

TEST_F(TableFileOnDisk, PipesAndDevicesAreRefusedWithoutWaiting)
{
    // Opening a pipe for reading blocks until a writer comes, and /dev/zero has no end, so a
    // missing check would hang this test rather than fail it. All three ways into the file layer
    // are tried.
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    for (const std::string &name : {path("pipe"), std::string("/dev/zero")}) {
        for (const TableError &error :
             {errorOf([&] { LoadTable(name, m_table.grid, m_table.otherLines, m_table.bookmarks); }),
              errorOf([&] { MappedFile mapped(name); }), errorOf([&] { CheckTableFile(name); })}) {
            expectProblem(error, FileProblem::NotRegularFile);
            EXPECT_EQ(error.fileName(), name);
        }
    }
}

TEST_F(TableFileOnDisk, SaveThroughALinkWritesTheFileItPointsAt)
{
    m_table.setCell(0x41, "A");
    write(path("real.tbl"), "old");
    fs::create_symlink(path("real.tbl"), path("link.tbl"));

    SaveTable(path("link.tbl"), m_table.grid, m_table.otherLines, m_table.bookmarks);
    EXPECT_TRUE(fs::is_symlink(path("link.tbl")));
    EXPECT_EQ(contents(path("real.tbl")), "41=A\r\n");
    EXPECT_EQ(names(), (std::set<std::string>{"link.tbl", "real.tbl"}));
}

TEST_F(TableFileOnDisk, AFailureThroughALinkNamesTheLink)
{
    m_table.setCell(0x41, "A");
    write(path("real.tbl"), "old");
    fs::create_symlink(path("real.tbl"), path("link.tbl"));

    // No file descriptor is left for the temporary file.
    rlimit oldLimit {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &oldLimit), 0);
    // open() returns the lowest free number, so every number below next is taken. The limit is one
    // more than the highest number allowed: if next is 5, a limit of 5 leaves just 0 to 4, and the
    // save's first open fails with EMFILE.
    const int next = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(next, 0);
    ::close(next);
    rlimit limit = oldLimit;
    limit.rlim_cur = static_cast<rlim_t>(next);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    // The error is kept and checked later, because contents() and names() need descriptors
    // themselves and must run after the old limit is back.
    const TableError error = errorOf(
        [&] { SaveTable(path("link.tbl"), m_table.grid, m_table.otherLines, m_table.bookmarks); });
    ::setrlimit(RLIMIT_NOFILE, &oldLimit);

    expectProblem(error, FileProblem::Other, EMFILE);
    EXPECT_EQ(error.fileName(), path("link.tbl"));
    EXPECT_EQ(contents(path("real.tbl")), "old");
    EXPECT_EQ(names(), (std::set<std::string>{"link.tbl", "real.tbl"}));
}

TEST_F(TableFileOnDisk, NewFileGetsTheUmaskMode)
{
    // A new file's usual 0666 less the mask 027 gives 0640; a temporary file made with 0600 and
    // simply renamed would fail here. The mask belongs to the whole process, so it is put back
    // before the checks.
    const mode_t oldMask = ::umask(027);
    SaveTable(path("new.tbl"), m_table.grid, m_table.otherLines, m_table.bookmarks);
    ::umask(oldMask);
    EXPECT_EQ(contents(path("new.tbl")), "");
    EXPECT_EQ(fs::status(path("new.tbl")).permissions(), fs::perms(0640));
}

TEST_F(TableFileOnDisk, SaveFailsWhenTheFolderIsNotAFolder)
{
    write(path("plain"), "x");
    expectSaveFails(path("plain/t.tbl"), FileProblem::Other, ENOTDIR);
}

TEST_F(TableFileOnDisk, SaveFailsOverAFolder)
{
    // Fails at the very end, at the rename, after the whole text is written.
    fs::create_directory(m_dir / "t.tbl");
    write(path("t.tbl/inside"), "x");
    expectSaveFails(path("t.tbl"), FileProblem::Other, EISDIR);
}

TEST_F(TableFileOnDisk, SaveFailsHalfWayThroughWriting)
{
    const std::string target = path("t.tbl");
    write(target, "41=old\r\n");
    // 256 cells of 1000 characters make over 250,000 bytes, far past the limit of 4096, so the
    // writing stops in the middle of the text.
    for (int byte = 0; byte < 256; ++byte)
        m_table.setCell(byte, std::string(1000, 'x'));

    // write() fails with EFBIG once 4 KiB are out.
    const FileSizeLimit limit(4096);
    expectSaveFails(target, FileProblem::Other, EFBIG);
}

TEST_F(TableFileOnDisk, SaveFailsInAReadOnlyFolder)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    const std::string target = path("t.tbl");
    write(target, "41=old\r\n");
    // The file itself stays writable; it is the folder that takes no new entry, and the temporary
    // file needs one.
    fs::permissions(m_dir, fs::perms(0555));
    expectSaveFails(target, FileProblem::AccessDenied, EACCES);
}
