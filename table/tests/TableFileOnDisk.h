#pragma once

// A table in memory and a folder of its own on the disk, for the tests of
// reading and saving files, on every system.

#include "model/TableError.h"
#include "io/TableFile.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>

struct Table
{
    table::Grid grid;
    std::string otherLines;
    table::BookmarkRows bookmarks;

    std::string text() const { return table::TableText(grid, otherLines, bookmarks); }
    const std::string &cell(int byte) const
    {
        return grid.Cells(table::Grid::colOf(byte), table::Grid::rowOf(byte));
    }
    void setCell(int byte, std::string text)
    {
        grid.setCell(table::Grid::colOf(byte), table::Grid::rowOf(byte), std::move(text));
    }
    // The cells that hold text, by byte.
    std::map<int, std::string> entries() const
    {
        std::map<int, std::string> result;
        for (int byte = 0; byte < 256; ++byte)
            if (!cell(byte).empty())
                result[byte] = cell(byte);
        return result;
    }
};

inline Table readText(std::string_view text)
{
    Table table;
    table::ReadTable(text, table.grid, table.otherLines, table.bookmarks);
    return table;
}

// A list made as the lines were read holds what parsing the lines kept
// afterwards finds: every entry at its row, and the count of each first byte.
inline void expectListedAsParsed(const table::MultiByteList &listed, std::string_view otherLines)
{
    const std::vector<table::MultiByteEntry> parsed = table::MultiByteEntries(otherLines);
    ASSERT_EQ(listed.size(), parsed.size());
    for (std::size_t row = 0; row < parsed.size(); ++row)
        ASSERT_EQ(listed.entry(row, otherLines), parsed[row]) << row;
    std::array<std::size_t, 256> counts{};
    for (const table::MultiByteEntry &entry : parsed)
        ++counts[static_cast<std::uint8_t>(entry.key[0])];
    EXPECT_EQ(listed.leadCounts(otherLines), counts);
    EXPECT_EQ(listed.otherThanEntries(), table::MultiByteList(otherLines).otherThanEntries());
}

inline table::TableError errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const table::TableError &error) {
        return error;
    }
    ADD_FAILURE() << "no TableError was raised";
    return table::TableError("");
}

// A file's problem and, where given, the system's code for it.
inline void expectProblem(const table::TableError &error, table::FileProblem problem,
                          std::optional<long> systemCode = {})
{
    EXPECT_EQ(error.problem(), problem) << error.what();
    EXPECT_EQ(error.systemCode(), systemCode.value_or(error.systemCode()));
}

// Names are UTF-8 in the library. The test reaches the same files through
// std::filesystem, which on Windows takes them as UTF-16, never through the
// code page.
inline std::filesystem::path pathOf(const std::string &utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
inline std::string utf8Of(const std::filesystem::path &path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

class TableFileOnDisk : public testing::Test
{
protected:
    void SetUp() override
    {
        std::random_device random;
        m_dir = std::filesystem::temp_directory_path() / ("morvane-test-" + std::to_string(random()));
        ASSERT_TRUE(std::filesystem::create_directory(m_dir));
    }
    void TearDown() override
    {
        std::filesystem::permissions(m_dir, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add);
        std::filesystem::remove_all(m_dir);
    }

    std::string path(const std::string &name) const { return utf8Of(m_dir / pathOf(name)); }

    static void write(const std::string &path, const std::string &bytes)
    {
        std::ofstream(pathOf(path), std::ios::binary) << bytes;
    }
    static std::string contents(const std::string &path)
    {
        std::ifstream in(pathOf(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::set<std::string> names() const
    {
        std::set<std::string> result;
        for (const auto &entry : std::filesystem::recursive_directory_iterator(m_dir))
            result.insert(utf8Of(entry.path().lexically_relative(m_dir).generic_u8string()));
        return result;
    }

    // A save that fails must leave the folder as it was: no temporary file,
    // and the old file, if there is one, with its old bytes.
    void expectSaveFails(const std::string &target, table::FileProblem problem,
                         std::optional<long> systemCode = {})
    {
        const auto before = names();
        const bool hadFile = std::filesystem::is_regular_file(pathOf(target));
        const std::string old = hadFile ? contents(target) : "";

        const table::TableError error = errorOf(
            [&] { table::SaveTable(target, m_table.grid, m_table.otherLines, m_table.bookmarks); });
        expectProblem(error, problem, systemCode);
        EXPECT_EQ(error.fileName(), target);
        EXPECT_EQ(names(), before);
        if (hadFile) {
            EXPECT_EQ(contents(target), old);
        }
    }

    std::filesystem::path m_dir;
    Table m_table;
};
