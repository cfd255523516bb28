#pragma once

#include "text/HexDigits.h"
#include "model/MultiByte.h"
#include "io/TableFile.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The line rules of a table file, in one place for the reader and for
// whatever else must see a file's lines exactly as the reader does (the
// check counts them to name problems by line).

namespace table {

enum class LineKind
{
    Blank,      // empty, or one space: ignored
    Marker,     // "/" or "*", an optional "=", two digits: a marker cell
    Bookmark,   // "(" address ")" content
    Entry,      // two digits and "=": a cell's text
    Other,      // kept as it is among the other lines
};

struct TableLine
{
    LineKind kind = LineKind::Other;
    int byte = -1;              // Marker, Entry: the byte of the cell
    char marker = 0;            // Marker: '/' or '*'
    std::string_view text;      // Entry: the cell's text; Bookmark: the content;
                                // Marker: whatever follows its digits
    std::string_view address;   // Bookmark
};

// What a line (without its line end) is. Entry and marker lines whose
// digits are no hex digits, and bookmark lines with no ")", are other
// lines: dropping them would lose the user's text on the next save.
// Always inlined: the reader calls it for millions of lines, and a call that
// returns the struct through memory cost it 7% more instructions.
[[gnu::always_inline]] inline TableLine ParseLine(std::string_view line)
{
    TableLine parsed;
    if (line.empty() || line == " ") {
        parsed.kind = LineKind::Blank;
        return parsed;
    }
    const auto byteOf = [](char high, char low) {
        const int h = HexDigitOf(high), l = HexDigitOf(low);
        return h < 0 || l < 0 ? -1 : h * 16 + l;
    };
    const char first = line[0];
    if (first == '/' || first == '*') {
        const std::size_t at = line.size() > 1 && line[1] == '=' ? 2 : 1;
        if (line.size() >= at + 2 && (parsed.byte = byteOf(line[at], line[at + 1])) >= 0) {
            parsed.kind = LineKind::Marker;
            parsed.marker = first;
            parsed.text = line.substr(at + 2);
        }
        return parsed;
    }
    if (first == '(') {
        const std::size_t close = line.find(')', 1);
        if (close != std::string_view::npos) {
            const std::size_t p = close + 1;   // positions count from 1
            parsed.kind = LineKind::Bookmark;
            parsed.address = TextBetween(p - 1, line);
            parsed.text = TextFrom(p + 1, line);
        }
        return parsed;
    }
    if (line.size() >= 3 && line[2] == '=' && (parsed.byte = byteOf(line[0], line[1])) >= 0) {
        parsed.kind = LineKind::Entry;
        parsed.text = TextFrom(4, line);
    }
    return parsed;
}

// The label of a marker line: what follows "=" right after its digits
// ("/FF=<END>" gives "<END>"). None for a line with nothing or anything
// else after its digits ("/FF", "/=FF junk").
inline std::optional<std::string_view> MarkerLabel(std::string_view line)
{
    const TableLine parsed = ParseLine(line);
    if (parsed.kind != LineKind::Marker || !parsed.text.starts_with('='))
        return std::nullopt;
    return parsed.text.substr(1);
}

namespace detail {

// Where the LF bytes are in 64 bytes of text: bit i is set when byte i is a
// LF. Finding the line ends of a block at once costs a few instructions for
// 64 bytes, where a search for each line's end costs a call for every line,
// and tables have millions of short lines.
inline std::uint64_t lineFeedsOf64(const char *p)
{
    std::uint64_t lf = 0;
#if defined(__SSE2__)
    const __m128i feed = _mm_set1_epi8('\n');
    for (int i = 0; i < 4; ++i) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * i));
        lf |= std::uint64_t(std::uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, feed)))) << (16 * i);
    }
#else
    for (int i = 0; i < 64; ++i)
        lf |= std::uint64_t(p[i] == '\n') << i;
#endif
    return lf;
}

} // namespace detail

// What ends the lines of a file.
enum class LineEnd
{
    Lf,   // LF or CR LF; any other CR is part of its line
    Cr,   // CR alone, as in old Mac files
};

// The line end of a whole file's text: CR where it holds CRs and no LF at
// all. Such a file read by LF would be one long line, and the breaks a save
// writes would not be those the file had.
inline LineEnd LineEndOf(std::string_view wholeText)
{
    return wholeText.find('\n') == std::string_view::npos && wholeText.find('\r') != std::string_view::npos
               ? LineEnd::Cr
               : LineEnd::Lf;
}

// Calls line(text) for each line of `text`, blank lines included, in order.
// By LF: a line ends at LF or CR LF; every other byte, a CR not followed by
// LF included, belongs to the line, so a save writes it back; the last line
// needs no LF. A text may also be given in pieces that each end after a LF.
// By CR (a whole text only): a line ends at each CR. A line's view points
// into `text`. Always inlined: a reader's loops over millions of lines are
// each their own copy, fitted to their work.
template <typename LineFunction>
[[gnu::always_inline]] inline void ForEachLine(std::string_view text, LineEnd lineEnd, LineFunction &&line)
{
    const char *const begin = text.data();
    const char *const end = begin + text.size();
    const char *lineStart = begin;
    if (lineEnd == LineEnd::Cr) {
        for (const char *cr; (cr = static_cast<const char *>(std::memchr(lineStart, '\r', std::size_t(end - lineStart))));
             lineStart = cr + 1)
            line(std::string_view(lineStart, std::size_t(cr - lineStart)));
    } else {
        for (const char *block = begin; block < end; block += 64) {
            std::uint64_t lf;
            const std::size_t left = std::size_t(end - block);
            if (left >= 64) {
                lf = detail::lineFeedsOf64(block);
            } else {
                char tail[64] = {};
                std::memcpy(tail, block, left);
                lf = detail::lineFeedsOf64(tail);
            }
            for (; lf; lf &= lf - 1) {
                const int at = std::countr_zero(lf);
                std::string_view view(lineStart, std::size_t(block + at - lineStart));
                if (!view.empty() && view.back() == '\r')
                    view.remove_suffix(1);
                line(view);
                lineStart = block + at + 1;
            }
        }
    }
    if (lineStart != end)
        line(std::string_view(lineStart, std::size_t(end - lineStart)));
}

} // namespace table
