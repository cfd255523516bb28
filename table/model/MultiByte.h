#pragma once

#include "text/HexDigits.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <type_traits>
#include <vector>

namespace table {

// An entry whose key is two or more bytes ("8140=あ", "0012A4=天"), or a
// control code ("$F0=[area],%2X", a key of one or more bytes). The grid
// holds only one-byte keys and texts, so these lines stay among the other
// lines, where they were read; this is how they are found there.
struct MultiByteEntry
{
    std::string key;          // the key's bytes, two or more (one or more for a control code)
    std::string text;         // everything after the "="
    std::size_t offset = 0;   // where its line starts in the other lines
    std::size_t length = 0;   // the line's length, CR LF not included
    bool control = false;     // a control code: its line begins with "$"

    friend bool operator==(const MultiByteEntry &, const MultiByteEntry &) = default;
};

// Calls f(offset, line) for each of the other lines, in order: each ends in
// CR LF (the last may not), which the line is given without, and a line
// holds no LF. An f that answers false stops at that line.
template <typename F>
void ForEachOtherLine(std::string_view otherLines, F &&f)
{
    const char *const begin = otherLines.data();
    const char *const end = begin + otherLines.size();
    for (const char *p = begin; p < end;) {
        const void *lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        const char *next = lf ? static_cast<const char *>(lf) + 1 : end;
        std::string_view line(p, static_cast<std::size_t>(next - p));
        if (line.ends_with("\r\n"))
            line.remove_suffix(2);
        const auto offset = static_cast<std::size_t>(p - begin);
        p = next;
        if constexpr (std::is_same_v<decltype(f(offset, line)), bool>) {
            if (!f(offset, line))
                return;
        } else {
            f(offset, line);
        }
    }
}

// The key and text of a multi-byte entry line: an even number (4 or more) of
// hex digits of either case, then "=", then the text; or of a control code
// line: "$", an even number (2 or more) of digits, "=", the text. Empty for
// any other line. offset and length are left 0.
std::optional<MultiByteEntry> ParseMultiByteLine(std::string_view line);

// Every multi-byte entry and control code among the other lines (each line
// followed by CR LF), in their order.
std::vector<MultiByteEntry> MultiByteEntries(std::string_view otherLines);

// Where a line stands among the other lines, CR LF not included.
struct LinePlace
{
    std::size_t offset = 0;
    std::size_t length = 0;

    friend bool operator==(const LinePlace &, const LinePlace &) = default;
};

// The other lines that are not multi-byte entries, in their order.
std::vector<LinePlace> LinesOtherThanEntries(std::string_view otherLines);

// The line that holds an entry: "$" for a control code, the key in
// upper-case digits, "=", the text. Empty when no such line reads back as
// this entry: a key of fewer than two bytes (one for a control code), or a
// text holding CR or LF (either would cut the line).
std::optional<std::string> MultiByteLine(std::string_view key, std::string_view text, bool control = false);

namespace detail {

inline int hexDigitAt(std::string_view line, std::size_t i)
{
    return HexDigitOf(line[i]);
}

// The number of bytes in the key of a multi-byte entry line, or 0 for any
// other line. Inline: a reader asks it of every line it keeps, and most keys
// are two bytes.
inline std::size_t multiByteKeyLength(std::string_view line)
{
    if (line.size() >= 5 && line[4] == '=')
        return (hexDigitAt(line, 0) | hexDigitAt(line, 1) | hexDigitAt(line, 2) | hexDigitAt(line, 3)) < 0 ? 0 : 2;
    std::size_t i = 0;
    while (i < line.size() && hexDigitAt(line, i) >= 0)
        ++i;
    if (i == line.size() || line[i] != '=' || i < 4 || i % 2 != 0)
        return 0;
    return i / 2;
}

// The same for a control code line ("$F0=..."), or 0.
inline std::size_t controlKeyLength(std::string_view line)
{
    if (line.empty() || line[0] != '$')
        return 0;
    std::size_t i = 1;
    while (i < line.size() && hexDigitAt(line, i) >= 0)
        ++i;
    if (i == line.size() || line[i] != '=' || i < 3 || i % 2 == 0)
        return 0;
    return i / 2;
}

} // namespace detail

// The multi-byte entries of the other lines as a list to show and edit, made
// for millions of lines: the list keeps only the place of every few lines,
// and a row is read, when asked for, by walking to it from the nearest place
// before it. Changes stay in the list, apart from the lines, until apply()
// writes them into the lines, so a list dropped unapplied has changed
// nothing.
//
// Every call that reads a row takes the other lines the list was made from;
// they must not change while the list is in use, except through apply().
class MultiByteList
{
public:
    MultiByteList() = default;
    explicit MultiByteList(std::string_view otherLines);

    // Builds a list line by line as a reader keeps the other lines:
    // lineKept() takes each other line as it is kept, and finish() ends the
    // listing (a list read in pieces has a listing for each). A listing is
    // a local of the reader's line loop, which counts the lines already, so
    // it carries only the run it is in: every value more that the loop
    // carries through millions of lines costs more than the listing's own
    // work. Only for a list with nothing to apply.
    class Listing
    {
    public:
        explicit Listing(MultiByteList &list) : m_list(list), m_runStart(list.m_read) {}
        Listing(const Listing &) = delete;
        Listing &operator=(const Listing &) = delete;

        // The other line `place` (counted from 0 among the list's lines);
        // offset() tells where it starts among them, asked only of the
        // lines the list marks.
        template <typename Offset>
        [[gnu::always_inline]] void lineKept(std::size_t place, std::string_view line, Offset &&offset)
        {
            if (place % MarkEvery == 0)
                m_list.m_marks.push_back({offset(), place - m_list.m_otherThanEntries.size()});
            // Entries come in runs of one first byte (a code page's rows),
            // mostly with two-byte keys: a line that begins with the digits
            // of the run needs only its other two looked at, and a run is
            // counted once, when it ends.
            if (line.size() >= 5 && line[4] == '=' && leadDigitsOf(line) == m_leadDigits
                && (detail::hexDigitAt(line, 2) | detail::hexDigitAt(line, 3)) >= 0)
                return;
            if (detail::multiByteKeyLength(line) == 0) {
                if (line.starts_with('$') && detail::controlKeyLength(line) != 0)
                    controlKept(place, line);
                else
                    m_list.m_otherThanEntries.push_back(place);
                return;
            }
            const std::size_t entry = place - m_list.m_otherThanEntries.size();
            m_list.m_leadCounts[m_lead] += entry - m_runStart;
            m_lead = std::size_t(detail::hexDigitAt(line, 0) * 16 + detail::hexDigitAt(line, 1));
            m_leadDigits = leadDigitsOf(line);
            m_runStart = entry;
        }

        // The list's lines are now `lines` in all.
        void finish(std::size_t lines)
        {
            m_list.m_read = lines - m_list.m_otherThanEntries.size();
            m_list.m_leadCounts[m_lead] += m_list.m_read - m_runStart;
        }

    private:
        // A control code line: a run of its own, which no entry line goes
        // on. Out of line, as control codes are few: the entries' loop
        // stays as small as it was.
        [[gnu::noinline]] void controlKept(std::size_t place, std::string_view line)
        {
            const std::size_t entry = place - m_list.m_otherThanEntries.size();
            m_list.m_leadCounts[m_lead] += entry - m_runStart;
            m_lead = std::size_t(detail::hexDigitAt(line, 1) * 16 + detail::hexDigitAt(line, 2));
            ++m_list.m_controlCounts[m_lead];
            m_leadDigits = ~0u;
            m_runStart = entry;
        }

        static std::uint32_t leadDigitsOf(std::string_view line)
        {
            return std::uint32_t(static_cast<std::uint8_t>(line[0]) | static_cast<std::uint8_t>(line[1]) << 8);
        }

        MultiByteList &m_list;
        std::size_t m_lead = 0;
        std::size_t m_runStart;                 // the run's first entry
        std::uint32_t m_leadDigits = ~0u;       // the run's first two bytes, none before the first
    };

    // Makes room to list the lines of a text of `size` bytes as it is read,
    // so that the list is not copied as it grows (address space only: what
    // is never used is never touched).
    void reserveForText(std::size_t size);
    // Room for `scale` times the lines other than entries listed so far, and
    // an eighth more: what a large read expects after its first piece.
    void reserveOtherThanEntries(std::size_t scale);
    // The spare room of the list's marks and of those lines, as addresses,
    // for advice on the memory behind them.
    std::array<std::pair<const void *, std::size_t>, 2> spareRoom() const;

    std::size_t size() const { return m_read - m_removed.size() + m_added.size(); }
    bool changed() const { return m_changed; }

    std::string_view line(std::size_t row, std::string_view otherLines) const;
    MultiByteEntry entry(std::size_t row, std::string_view otherLines) const;

    // The rows whose key begins with `byte`, in order: one pass over the
    // lines, where asking each row's entry would walk to each.
    std::vector<std::size_t> rowsWithLeadByte(std::uint8_t byte, std::string_view otherLines) const;
    // The row of the entry (not a control code) whose key is `key`.
    std::optional<std::size_t> rowOfKey(std::string_view key, std::string_view otherLines) const;

    // Calls f(row, line) for the rows in order, each with its line, until f
    // returns false: one pass over the lines, for a search.
    void forEachRow(std::string_view otherLines,
                    const std::function<bool(std::size_t row, std::string_view line)> &f) const;

    // Each returns false, changing nothing, when the entry has no line
    // (see MultiByteLine).
    bool set(std::size_t row, std::string_view key, std::string_view text, bool control = false);
    bool append(std::string_view key, std::string_view text, bool control = false);
    void remove(std::size_t row);

    // An edited entry's line is rewritten in its place, a removed entry's
    // line is taken out, an added entry's line follows all other lines.
    // Every other line stays as it is. The list then stands for the new
    // lines, with nothing left to apply.
    void apply(std::string &otherLines);

    // How many entries begin with each byte.
    std::array<std::size_t, 256> leadCounts(std::string_view otherLines) const;
    // How many of them are control codes.
    std::array<std::size_t, 256> controlCounts(std::string_view otherLines) const;

    // The places, counted from 0 among all other lines, of the lines that
    // are not entries, as found when the list was made.
    const std::vector<std::size_t> &otherThanEntries() const { return m_otherThanEntries; }

private:
    // A walk to a row reads at most this many lines. Fewer would cost
    // memory and time while a table is read, more would cost time for
    // each row shown.
    static constexpr std::size_t MarkEvery = 64;

    // Where one line of every MarkEvery other lines as read starts, and how
    // many entries come before it.
    struct Mark
    {
        std::size_t offset;
        std::size_t entries;
    };

    // Rows are the entries as read that are not removed, in their order,
    // then the added ones.
    std::size_t rowsAsRead() const { return m_read - m_removed.size(); }
    // The entry as read (counted among all read) that a row below
    // rowsAsRead() stands for.
    std::size_t readEntryOf(std::size_t row) const;
    // Where the line of an entry as read stands, CR LF not included.
    LinePlace placeOf(std::size_t readEntry, std::string_view otherLines) const;
    std::string_view readLine(std::size_t readEntry, std::string_view otherLines) const;
    std::array<std::size_t, 256> changedCounts(const std::array<std::size_t, 256> &asRead, std::string_view otherLines,
                                               bool (*counted)(std::string_view line)) const;

    std::vector<Mark> m_marks;
    std::size_t m_read = 0;   // entries among the lines as read
    std::vector<std::size_t> m_otherThanEntries;
    std::array<std::size_t, 256> m_leadCounts{};   // of the lines as read
    std::array<std::size_t, 256> m_controlCounts{};   // of the lines as read

    // The changes: entries as read removed (ascending) or given a new line,
    // and the lines of the added entries.
    std::vector<std::size_t> m_removed;
    std::map<std::size_t, std::string> m_edited;
    std::vector<std::string> m_added;
    bool m_changed = false;
};

} // namespace table
