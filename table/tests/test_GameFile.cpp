// A game's file read through its table and changed in place: the changes
// over the mapped bytes, strings, searching, the room rule, saving, and
// what another program does to the file meanwhile.

#include "TableFileOnDisk.h"

#include "PatchReader.h"
#include "tools/GameFile.h"
#include "tools/GamePatch.h"

#include <gtest/gtest.h>

#include <filesystem>

#ifndef _WIN32
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace table;
namespace fs = std::filesystem;

namespace {

// A, B, C, space as 41-43, 20; FF ends a string with "[end]".
Codec smallTable()
{
    return Codec({{"\x41", "A", TableKey::Role::Text, 0},
                  {"\x42", "B", TableKey::Role::Text, 0},
                  {"\x43", "C", TableKey::Role::Text, 0},
                  {"\x20", " ", TableKey::Role::Text, 0},
                  {"\xFF", "[end]", TableKey::Role::End, 0}});
}

class GameFileTest : public TableFileOnDisk
{
protected:
    // Each call writes over the same game.bin, so a test has one game file at a time.
    std::string game(const std::string &bytes)
    {
        const std::string name = path("game.bin");
        write(name, bytes);
        return name;
    }
};

} // namespace

TEST_F(GameFileTest, ChangesLieOverTheFileUntilSaved)
{
    // The literal is split because a hex escape takes every hex digit after it: in one piece, the
    // CBA after \xFF would become part of the escape.
    GameFile file(game("ABC\xFF" "CBA\xFF"));
    EXPECT_EQ(file.size(), 8u);
    // write() returns the bytes it replaces as read() would have shown them, earlier unsaved
    // changes included; that is why the later write at 1 returns "C" and not the file's own "B".
    EXPECT_EQ(file.write(1, "CC"), "BC");
    EXPECT_EQ(file.read(0, 100), "ACC\xFF" "CBA\xFF");
    EXPECT_EQ(file.read(2, 3), "C\xFF" "C");
    EXPECT_EQ(file.read(8, 1), "");
    // A byte written back as the file has it is no change.
    EXPECT_FALSE(file.isChanged(0));
    EXPECT_TRUE(file.isChanged(1));
    EXPECT_FALSE(file.isChanged(2));
    EXPECT_EQ(file.changedBytes(), 1u);
    EXPECT_EQ(file.write(1, "B"), "C");
    EXPECT_EQ(file.changedBytes(), 0u);

    // Offset 7 is the last byte, so the first of the two would fit, but the write is refused
    // because the second would land at 8.
    EXPECT_STREQ(errorOf([&] { file.write(7, "AB"); }).what(), "zapis sięga poza koniec pliku (plik ma 8 bajtów)");
    EXPECT_EQ(contents(path("game.bin")), "ABC\xFF" "CBA\xFF");
}

TEST_F(GameFileTest, StringsAreSplitAsAScriptSplitsThem)
{
    const Codec codec = smallTable();
    GameFile file(game("AB\xFF" "C\xFF\xFF" "ABC"));
    // A string's size counts its end token: the lone FF at 5 is a string of size 1. The last
    // string has no token and ends with the file.
    EXPECT_EQ(file.strings(codec, 0, 100),
              (std::vector<FileString>{{0, 3}, {3, 2}, {5, 1}, {6, 3}}));
    // The last argument is an end offset, not a count. Both limits cut strings: the first loses
    // its A at 0, and the one at 3 stops before its FF at 4.
    EXPECT_EQ(file.strings(codec, 1, 4), (std::vector<FileString>{{1, 2}, {3, 1}}));
    EXPECT_EQ(file.stringAt(codec, 3), (FileString{3, 2}));
    EXPECT_EQ(file.stringAt(codec, 6), (FileString{6, 3}));
    // A change moves the split.
    file.write(2, "A");
    // With the FF at 2 gone, the first string runs on to the FF at 4, so it has 5 bytes.
    EXPECT_EQ(file.stringAt(codec, 0), (FileString{0, 5}));
    EXPECT_EQ(file.stringBytesAt(codec, 0), "ABAC\xFF");
    EXPECT_EQ(file.stringBytesAt(codec, 6), "ABC");
}

TEST_F(GameFileTest, FindsEveryPlaceWithTheChanges)
{
    // Past one step of the search, with a place across two steps.
    std::string bytes(4u << 20, 'x');
    bytes += "xxxxtail";
    bytes.replace(0, 3, "ABA");
    // The A and B at the end of the first 4 MiB are followed by another A and B at the start of
    // the next. "ABA" is therefore found only if the search joins the two steps, and the "AB" at 4
    // MiB must not be reported twice.
    bytes.replace((4u << 20) - 2, 4, "ABAB");
    GameFile file(game(bytes));
    EXPECT_EQ(file.find("ABA"), (std::vector<std::size_t>{0, (4u << 20) - 2}));
    EXPECT_EQ(file.find("AB"), (std::vector<std::size_t>{0, (4u << 20) - 2, 4u << 20}));
    // The last argument limits the number of hits, and the lowest offsets come first.
    EXPECT_EQ(file.find("AB", 2), (std::vector<std::size_t>{0, (4u << 20) - 2}));
    EXPECT_EQ(file.find("tail"), (std::vector<std::size_t>{(4u << 20) + 4}));
    file.write(1, "A");
    EXPECT_EQ(file.find("AAA"), (std::vector<std::size_t>{0}));
    EXPECT_TRUE(file.find("none").empty());
}

TEST_F(GameFileTest, FindsAPatternOfAlternativesAcrossSteps)
{
    std::string bytes(4u << 20, 'x');
    bytes.replace(0, 2, "ab");
    // Only one byte is left to replace at this offset, so the string grows by two, to 4 MiB + 2,
    // which is where the "aB" added next begins.
    bytes.replace((4u << 20) - 1, 3, "A\x81" "b");
    bytes += "aB";
    GameFile file(game(bytes));
    using Hits = std::vector<std::pair<std::size_t, std::size_t>>;
    // Each inner list holds the alternatives for one place in the pattern. They may differ in
    // length, so a hit carries its own size: 2 bytes for "ab", 3 for "A\x81" and "b".
    const GameFile::Pattern either{{"a", "A\x81"}, {"b", "B"}};
    EXPECT_EQ(file.findAny(either), (Hits{{0, 2}, {(4u << 20) - 1, 3}, {(4u << 20) + 2, 2}}));
    EXPECT_EQ(file.findAny(either, 1), (Hits{{0, 2}}));
    EXPECT_TRUE(file.findAny({{"b"}, {"b"}}).empty());
}

TEST_F(GameFileTest, TextTakesItsRoomUnderTheRoomRule)
{
    const Codec codec = smallTable();
    GameFile file(game("ABCA\xFF" "BB\xFF"));
    struct Case
    {
        const char *what;
        std::string text;
        std::string bytes;   // none: refused
        // The end token is counted even where the text lacks it: "CCBAC" has 5 bytes and needs 6,
        // one more than the room.
        std::size_t needed;
    } cases[] = {
        {"shorter: its end token follows", "C", "C\xFF", 2},
        {"shorter, ending with the end token", "CB[end]", "CB\xFF", 3},
        {"equal", "CCBA[end]", "CCBA\xFF", 5},
        {"filling the room: its end token has none", "CCBAC", "", 6},
        {"longer", "CCCCCC", "", 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const FileString string = file.stringAt(codec, 0);
        // place() only works out the bytes and leaves the file as it is, so each case finds the
        // same 5-byte string at 0, its FF included.
        const Placement placement = file.place(codec, c.text, Encoding::Utf8, string.start, string.size);
        EXPECT_EQ(placement.room, 5u);
        EXPECT_EQ(placement.needed, c.needed);
        EXPECT_EQ(placement.fits(), !c.bytes.empty());
        if (placement.fits()) {
            EXPECT_EQ(placement.bytes, c.bytes);
        }
    }
}

TEST_F(GameFileTest, SaveWritesTheChangesAndReadsTheFileAgain)
{
    const std::string name = game("ABC\xFF");
    GameFile file(name);
    file.write(0, "CC");
    file.save();
    EXPECT_EQ(contents(name), "CCC\xFF");
    EXPECT_EQ(file.changedBytes(), 0u);
    EXPECT_EQ(file.onDisk(), GameFile::OnDisk::Same);
    EXPECT_EQ(names(), (std::set<std::string>{"game.bin"}));
    // The second save works only if the first one took note of the file it had just written;
    // otherwise it would look like another program's change and be refused.
    file.write(3, "A");
    file.save();
    EXPECT_EQ(contents(name), "CCCA");
}

// The patch is against the file as opened, though saves have written over
// it since, and reads only about what changed.
TEST_F(GameFileTest, APatchTurnsTheFileAsOpenedIntoTheFileAsChanged)
{
    std::string opened(0x20000, '\0');
    opened.replace(0x100, 4, "ABC\xFF");
    const std::string name = game(opened);
    GameFile file(name);
    // With nothing changed, the IPS patch is just its header "PATCH" and its closing "EOF", with
    // no records between.
    EXPECT_EQ(MakeIps(file), "PATCHEOF");
    file.write(0x100, "CC");
    file.save();
    file.write(0x101, "A");               // over a byte saved already
    file.write(0x1FFF0, std::string(16, 'B'));
    file.saveAs(path("other.bin"));
    file.write(0x100, "A");               // as opened again, unsaved
    std::string changed = opened;
    changed.replace(0x100, 2, "AA");
    changed.replace(0x1FFF0, 16, std::string(16, 'B'));
    EXPECT_EQ(file.readOpened(0xFE, 6), opened.substr(0xFE, 6));
    // The pairs are start and end, the end not included. The range still starts at 0x100, although
    // that byte is "A" again as it was opened: ranges cover what has been written since, not only
    // what differs now.
    EXPECT_EQ(file.changedSinceOpened(), (std::vector<std::pair<std::size_t, std::size_t>>{{0x100, 0x102}, {0x1FFF0, 0x20000}}));
    EXPECT_EQ(patchreader::ApplyIps(MakeIps(file), opened), changed);
    EXPECT_EQ(patchreader::ApplyBps(MakeBps(file), opened), changed);
    // Read again, the file is the one the patch starts from.
    file.reload();
    EXPECT_EQ(MakeIps(file), "PATCHEOF");
    // The reload drops the unsaved "A" at 0x100. What remains is the "C" of the first save and the
    // "A" that saveAs() wrote at 0x101, now the new starting point.
    EXPECT_EQ(file.readOpened(0x100, 2), "CA");
    EXPECT_EQ(file.name(), path("other.bin"));
}

TEST_F(GameFileTest, ASaveNeverWritesOverAnotherProgramsChange)
{
    struct Case
    {
        const char *what;
        std::function<void(const std::string &)> change;
        GameFile::OnDisk seen;
    } cases[] = {
        {"rewritten in place", [](const std::string &name) {
             write(name, "XYZW");
             // The new text has the same 4 bytes of length, and a write this soon could get the
             // same time on a coarse clock, so the time is moved on to make the change visible.
             fs::last_write_time(name, fs::last_write_time(name) + std::chrono::seconds(5));
         }, GameFile::OnDisk::Changed},
#ifndef _WIN32
        // Windows refuses these while the file is mapped.
        {"another file put in its place", [this](const std::string &name) {
             // The bytes are the same as before, so this case shows that a replaced file counts as
             // changed whatever it holds.
             write(path("new.bin"), "ABC\xFF");
             fs::rename(path("new.bin"), name);
         }, GameFile::OnDisk::Changed},
        {"removed", [](const std::string &name) { fs::remove(name); }, GameFile::OnDisk::Gone},
        {"shortened", [](const std::string &name) { fs::resize_file(name, 2); }, GameFile::OnDisk::Shortened},
#endif
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = game("ABC\xFF");
        GameFile file(name);
        file.write(0, "C");
        c.change(name);
        EXPECT_EQ(file.onDisk(), c.seen);
        const std::string before = fs::exists(name) ? contents(name) : "(none)";
        EXPECT_EQ(errorOf([&] { file.save(); }).fileName(), name);
        EXPECT_EQ(fs::exists(name) ? contents(name) : "(none)", before);
        // A refused save keeps the pending change, so it can still be saved elsewhere. Only the
        // reload below gives it up.
        EXPECT_EQ(file.changedBytes(), 1u);
        if (c.seen != GameFile::OnDisk::Gone) {
            file.reload();
            EXPECT_EQ(file.onDisk(), GameFile::OnDisk::Same);
            EXPECT_EQ(file.changedBytes(), 0u);
            EXPECT_EQ(file.read(0, 10), contents(name));
        }
    }
}

#ifndef _WIN32
// Windows refuses to cut a file while it is mapped.
TEST_F(GameFileTest, ACutFileIsReadOnlyAsFarAsItGoes)
{
    // Pages past the new end would kill the process if touched.
    std::string bytes(3 * 65536, 'A');
    // The file is cut from 196,608 bytes to 100, which leaves offset 65536 on a page wholly past
    // the new end for pages of up to 64 KiB.
    const std::string name = game(bytes);
    GameFile file(name);
    EXPECT_EQ(file.read(65536, 10), "AAAAAAAAAA");
    fs::resize_file(name, 100);
    EXPECT_EQ(file.read(0, 200).size(), 100u);
    EXPECT_EQ(file.read(65536, 10), "");
    // Hits may overlap: 100 letters hold 100 - 4 + 1 = 97 places for "AAAA".
    EXPECT_TRUE(file.find("AAAA").size() == 97);
    EXPECT_STREQ(errorOf([&] { file.write(65536, "B"); }).what(),
                 "inny program skrócił plik: tych bajtów już w nim nie ma");
    EXPECT_EQ(file.onDisk(), GameFile::OnDisk::Shortened);
}
#endif

TEST_F(GameFileTest, WhatCannotBeShownIsRefused)
{
    write(path("empty.bin"), "");
    fs::create_directory(path("folder"));
    expectProblem(errorOf([&] { GameFile file(path("missing.bin")); }), FileProblem::NotFound);
    expectProblem(errorOf([&] { GameFile file(path("folder")); }), FileProblem::NotRegularFile);
#ifndef _WIN32
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    expectProblem(errorOf([&] { GameFile file(path("pipe")); }), FileProblem::NotRegularFile);
#endif
    // An empty file does open, unlike the cases above, so it is refused with a message of its own
    // that still carries the file's name.
    const TableError empty = errorOf([&] { GameFile file(path("empty.bin")); });
    EXPECT_STREQ(empty.what(), "plik jest pusty, nie ma w nim czego pokazać");
    EXPECT_EQ(empty.fileName(), path("empty.bin"));
}

#ifndef _WIN32
TEST_F(GameFileTest, TheGuardedCopySurvivesAPageCutOff)
{
    const long page = ::sysconf(_SC_PAGESIZE);
    const std::string name = game(std::string(std::size_t(3 * page), 'A'));
    MappedFile mapped(name);
    fs::resize_file(name, std::size_t(page));
    // The mapping still spans three pages after the cut, but only the first has file behind it.
    // Touching the others raises SIGBUS, which GuardedCopy must turn into false.
    const char *bytes = mapped.bytes().data();
    char to[16] = {};
    EXPECT_TRUE(GuardedCopy(to, bytes + page - 8, 8));
    EXPECT_EQ(std::string(to, 8), "AAAAAAAA");
    // The same copy on, past the new end, with no size asked first.
    EXPECT_FALSE(GuardedCopy(to, bytes + page - 8, 16));
    EXPECT_FALSE(GuardedCopy(to, bytes + 2 * page, 1));
    EXPECT_FALSE(mapped.copy(std::size_t(page), 1, to));
    // Any other such fault is still the end of the process.
    EXPECT_DEATH(static_cast<void>(*static_cast<const volatile char *>(bytes + 2 * page)), "");
}
#endif
