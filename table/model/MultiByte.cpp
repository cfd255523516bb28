/*
 * Reads, builds and edits the entry lines that stand among a table's other lines. MultiByteList
 * copies no line it has not changed: marks lead into the caller's text, edits and removals are
 * kept under an entry's number as read, and added lines follow at the end. A row number becomes a
 * read entry through readEntryOf, and placeOf then finds that entry's line. Calls that take
 * otherLines need the text the list was made from, until apply() writes the changes into it and
 * makes the list anew.
 */
#include "model/MultiByte.h"

#include "text/HexDigits.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace table {

namespace {

using detail::multiByteKeyLength;

using detail::controlKeyLength;

// An entry has one of two forms, a multi-byte key or a control key after "$"; each length is 0
// when the line is not of its form.
bool isEntryLine(std::string_view line)
{
    return multiByteKeyLength(line) != 0 || controlKeyLength(line) != 0;
}

std::uint8_t byteAt(std::string_view digits)
{
    // Both digits are used unchecked, so callers must pass only text that a key length has vouched
    // for. "4A" gives 4 * 16 + 10 = 74.
    return static_cast<std::uint8_t>(*HexDigitValue(digits.substr(0, 1)) * 16
                                     + *HexDigitValue(digits.substr(1, 1)));
}

// The first byte of an entry line's key.
std::uint8_t leadOf(std::string_view line)
{
    // The line must be an entry line; "$41=x" and "4142=x" both give byte 41.
    return byteAt(line.starts_with('$') ? line.substr(1) : line);
}

} // namespace

std::optional<MultiByteEntry> ParseMultiByteLine(std::string_view line)
{
    MultiByteEntry entry;
    std::size_t length = multiByteKeyLength(line);
    if (length == 0) {
        length = controlKeyLength(line);
        if (length == 0)
            return std::nullopt;
        entry.control = true;
        // With the "$" gone the digits start at 0, so the code below serves both forms.
        line.remove_prefix(1);
    }
    entry.key.reserve(length);
    // The length counts bytes, not digits: "4142=x" has length 2, its digit pairs at 0 and 2 and
    // its text from 5 on.
    for (std::size_t i = 0; i < length; ++i)
        entry.key += static_cast<char>(byteAt(line.substr(2 * i)));
    entry.text = line.substr(2 * length + 1);
    return entry;
}

std::vector<MultiByteEntry> MultiByteEntries(std::string_view otherLines)
{
    std::vector<MultiByteEntry> entries;
    ForEachOtherLine(otherLines, [&entries](std::size_t offset, std::string_view line) {
        if (auto entry = ParseMultiByteLine(line)) {
            // The parser sees one line alone, so its place in the whole text is filled in here.
            entry->offset = offset;
            entry->length = line.size();
            entries.push_back(std::move(*entry));
        }
    });
    return entries;
}

std::optional<std::string> MultiByteLine(std::string_view key, std::string_view text, bool control)
{
    // A key of one byte is refused unless it is a control key, and a CR or LF in the text would
    // break the entry into two lines. An empty text is accepted.
    if (key.size() < (control ? 1u : 2u) || text.find_first_of("\r\n") != std::string_view::npos)
        return std::nullopt;
    std::string line;
    // Two digits for each key byte, and 2 more for "$" and "=".
    line.reserve(key.size() * 2 + 2 + text.size());
    if (control)
        line += '$';
    line += HexBytes(key);
    line += '=';
    line += text;
    return line;
}

std::vector<LinePlace> LinesOtherThanEntries(std::string_view otherLines)
{
    std::vector<LinePlace> places;
    ForEachOtherLine(otherLines, [&places](std::size_t offset, std::string_view line) {
        if (!isEntryLine(line))
            places.push_back({offset, line.size()});
    });
    return places;
}

MultiByteList::MultiByteList(std::string_view otherLines)
{
    Listing listing(*this);
    std::size_t place = 0;
    // place counts every line, entry or not, and ends as the number of lines, which finish() is
    // given.
    ForEachOtherLine(otherLines, [&](std::size_t offset, std::string_view line) {
        listing.lineKept(place++, line, [offset] { return offset; });
    });
    listing.finish(place);
}

void MultiByteList::reserveForText(std::size_t size)
{
    // A line is at least its LF, so a text has no more lines than bytes
    // (and one more without a last LF).
    m_marks.reserve(m_marks.size() + size / MarkEvery + 1);
}

void MultiByteList::reserveOtherThanEntries(std::size_t scale)
{
    // With 100 such lines so far and a scale of 8, room is made for 900: the 800 expected and an
    // eighth more.
    const std::size_t lines = m_otherThanEntries.size() * scale;
    m_otherThanEntries.reserve(lines + lines / 8);
}

std::array<std::pair<const void *, std::size_t>, 2> MultiByteList::spareRoom() const
{
    const auto spare = [](const auto &list) {
        return std::pair<const void *, std::size_t>(list.data() + list.size(),
                                                    (list.capacity() - list.size()) * sizeof list[0]);
    };
    return {spare(m_marks), spare(m_otherThanEntries)};
}

std::size_t MultiByteList::readEntryOf(std::size_t row) const
{
    // Before the i-th removed entry stand m_removed[i] - i rows, a count
    // that never falls: the row lies before the first removed entry with
    // more rows before it than the row's number, after all earlier ones.
    std::size_t low = 0, high = m_removed.size();
    // With entries 1, 2 and 5 removed, the rows before them number 1, 1 and 3. Row 1 stops at the
    // third, so low is 2 and the row is read entry 3. This needs m_removed sorted and without
    // duplicates.
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (m_removed[mid] - mid > row)
            high = mid;
        else
            low = mid + 1;
    }
    return row + low;
}

LinePlace MultiByteList::placeOf(std::size_t readEntry, std::string_view otherLines) const
{
    // The last mark with no more entries before it than this one: the
    // entry lies between it and the next mark.
    const auto mark = std::prev(std::ranges::upper_bound(m_marks, readEntry, {}, &Mark::entries));
    // Counting goes on from the mark: if 128 entries stand before it, entry 130 is the third entry
    // line from there. The first mark must have no entries before it, or std::prev would have
    // nothing to step back to.
    std::size_t entries = mark->entries;
    std::optional<LinePlace> place;
    ForEachOtherLine(otherLines.substr(mark->offset), [&](std::size_t offset, std::string_view line) {
        if (isEntryLine(line) && entries++ == readEntry)
            place = LinePlace{mark->offset + offset, line.size()};
        // The walk ends at the entry's line, so a lookup reads no further than it must.
        return !place;
    });
    // Only lines other than those the list was made from end without it.
    if (!place)
        throw std::out_of_range("MultiByteList: the lines changed");
    return *place;
}

std::string_view MultiByteList::readLine(std::size_t readEntry, std::string_view otherLines) const
{
    const LinePlace place = placeOf(readEntry, otherLines);
    return otherLines.substr(place.offset, place.length);
}

std::string_view MultiByteList::line(std::size_t row, std::string_view otherLines) const
{
    // Rows number the read entries still in the list first, then the added lines; at() throws for
    // a row past both. The view returned points into this list or into otherLines and lasts only
    // as long as that string is unchanged.
    if (row >= rowsAsRead())
        return m_added.at(row - rowsAsRead());
    const std::size_t readEntry = readEntryOf(row);
    if (const auto edited = m_edited.find(readEntry); edited != m_edited.end())
        return edited->second;
    return readLine(readEntry, otherLines);
}

MultiByteEntry MultiByteList::entry(std::size_t row, std::string_view otherLines) const
{
    if (row < rowsAsRead()) {
        const std::size_t readEntry = readEntryOf(row);
        // Only an unedited entry's line stands in otherLines as the row shows it, so only such an
        // entry is given an offset and a length.
        if (!m_edited.contains(readEntry)) {
            const LinePlace place = placeOf(readEntry, otherLines);
            MultiByteEntry entry = *ParseMultiByteLine(otherLines.substr(place.offset, place.length));
            entry.offset = place.offset;
            entry.length = place.length;
            return entry;
        }
    }
    // The result can be used unchecked because set and append store only lines that MultiByteLine
    // built.
    return *ParseMultiByteLine(line(row, otherLines));
}

void MultiByteList::forEachRow(std::string_view otherLines,
                               const std::function<bool(std::size_t, std::string_view)> &f) const
{
    // Removed and edited entries are met in the order read, so one pass with an iterator on each
    // needs no search per row. This relies on an entry never being in both: an edit of a removed
    // entry would be stepped over, and the iterator would stay on it and miss the later edits.
    std::size_t readEntry = 0, row = 0;
    auto removed = m_removed.begin();
    auto edited = m_edited.begin();
    bool goingOn = true;
    // Only the entries the list was made from are its rows: none for a list
    // made from no lines, whatever lines it is given.
    const auto entryLine = [&](std::size_t, std::string_view line) {
        // Once f has returned false, the lines that remain are passed over without a call.
        if (!goingOn || readEntry == m_read || !isEntryLine(line))
            return;
        // A removed entry uses up a read number but no row number, which is why the two are
        // counted apart.
        if (removed != m_removed.end() && *removed == readEntry) {
            ++removed;
        } else {
            if (edited != m_edited.end() && edited->first == readEntry)
                line = (edited++)->second;
            goingOn = f(row++, line);
        }
        ++readEntry;
    };
    if (m_read > 0)
        ForEachOtherLine(otherLines, entryLine);
    for (auto added = m_added.begin(); goingOn && added != m_added.end(); ++added)
        goingOn = f(row++, *added);
}

std::vector<std::size_t> MultiByteList::rowsWithLeadByte(std::uint8_t byte, std::string_view otherLines) const
{
    std::vector<std::size_t> rows;
    forEachRow(otherLines, [&](std::size_t row, std::string_view line) {
        // Control entries are found too, as leadOf steps over their "$".
        if (leadOf(line) == byte)
            rows.push_back(row);
        return true;
    });
    return rows;
}

std::optional<std::size_t> MultiByteList::rowOfKey(std::string_view key, std::string_view otherLines) const
{
    // The line such an entry begins with: its digits, then "=".
    const std::optional<std::string> head = MultiByteLine(key, {});
    // A key of fewer than two bytes has no such line, so no row can match it.
    if (!head)
        return std::nullopt;
    std::optional<std::size_t> found;
    forEachRow(otherLines, [&](std::size_t row, std::string_view line) {
        // The head ends in "=", so key 4142 does not match a line for 414243, and a control
        // entry's "$" matches no digit. Letters compare in either case, as a line read may have
        // "4a" for "4A"; the cast keeps negative chars out of toupper. The first match wins when a
        // key occurs twice.
        if (line.size() < head->size()
            || !std::equal(head->begin(), head->end(), line.begin(),
                           [](char a, char b) { return std::toupper(std::uint8_t(a)) == std::toupper(std::uint8_t(b)); }))
            return true;
        found = row;
        return false;
    });
    return found;
}

bool MultiByteList::set(std::size_t row, std::string_view key, std::string_view text, bool control)
{
    if (row >= size())
        throw std::out_of_range("MultiByteList::set");
    // Built before anything changes, so a refused key or text leaves the list as it was.
    auto line = MultiByteLine(key, text, control);
    if (!line)
        return false;
    // An edit of a read entry is kept under its read number, which later removals do not shift as
    // they do row numbers. A second edit replaces the first.
    if (row >= rowsAsRead())
        m_added[row - rowsAsRead()] = std::move(*line);
    else
        m_edited[readEntryOf(row)] = std::move(*line);
    m_changed = true;
    return true;
}

bool MultiByteList::append(std::string_view key, std::string_view text, bool control)
{
    auto line = MultiByteLine(key, text, control);
    if (!line)
        return false;
    // The row goes to the end, whether or not its key is already in the list.
    m_added.push_back(std::move(*line));
    m_changed = true;
    return true;
}

void MultiByteList::remove(std::size_t row)
{
    if (row >= size())
        throw std::out_of_range("MultiByteList::remove");
    if (row >= rowsAsRead()) {
        // An added row was never written.
        m_added.erase(m_added.begin() + static_cast<std::ptrdiff_t>(row - rowsAsRead()));
    } else {
        const std::size_t readEntry = readEntryOf(row);
        // The edit goes as well: left behind, it would give apply() two patches for one line and
        // make changedCounts take the line off twice.
        m_edited.erase(readEntry);
        // Inserted in order for the binary search in readEntryOf, which skips removed entries and
        // so cannot yield the same one again.
        m_removed.insert(std::ranges::upper_bound(m_removed, readEntry), readEntry);
    }
    m_changed = true;
}

void MultiByteList::apply(std::string &otherLines)
{
    if (!m_changed)
        return;
    // What changes in the lines as read, in their order: a line rewritten,
    // or a line taken out with its CR LF.
    struct Patch
    {
        std::size_t offset, length;
        const std::string *replacement;
    };
    std::vector<Patch> patches;
    patches.reserve(m_edited.size() + m_removed.size());
    for (const auto &[readEntry, line] : m_edited) {
        // Each place is looked up while otherLines is still as read; the new text is built only
        // after the last lookup.
        const LinePlace place = placeOf(readEntry, otherLines);
        patches.push_back({place.offset, place.length, &line});
    }
    for (const std::size_t readEntry : m_removed) {
        const LinePlace place = placeOf(readEntry, otherLines);
        // The 2 takes the line's CR LF along. For a last line without one this points past the end
        // of the text, which std::min allows for below.
        patches.push_back({place.offset, place.length + 2, nullptr});
    }
    // Edits and removals come from two lists, and the copying below only moves forward, so they
    // must be brought into the order of the text.
    std::ranges::sort(patches, {}, &Patch::offset);

    std::string result;
    result.reserve(otherLines.size());
    std::size_t at = 0;
    for (const Patch &patch : patches) {
        // Copies what lies untouched since the last patch. In "4142=a", "4344=b", each with CR LF,
        // removing the first gives a patch of 8 bytes at 0, and copying resumes at 8.
        result.append(otherLines, at, patch.offset - at);
        if (patch.replacement)
            result += *patch.replacement;
        at = patch.offset + patch.length;
    }
    result.append(otherLines, std::min(at, otherLines.size()));
    for (const std::string &line : m_added) {
        result += line;
        result += "\r\n";
    }
    // The text is replaced before the list is made again, as the new marks must point into the new
    // text. The patches' pointers into m_edited are no longer needed by then.
    otherLines = std::move(result);
    *this = MultiByteList(otherLines);
}

std::array<std::size_t, 256> MultiByteList::leadCounts(std::string_view otherLines) const
{
    return changedCounts(m_leadCounts, otherLines, [](std::string_view) { return true; });
}

std::array<std::size_t, 256> MultiByteList::controlCounts(std::string_view otherLines) const
{
    // The test captures nothing, as changedCounts takes a plain function pointer.
    return changedCounts(m_controlCounts, otherLines, [](std::string_view line) { return line.starts_with('$'); });
}

std::array<std::size_t, 256> MultiByteList::changedCounts(const std::array<std::size_t, 256> &asRead,
                                                          std::string_view otherLines,
                                                          bool (*counted)(std::string_view line)) const
{
    // The counts as read, less what the changes took away, plus what they
    // brought.
    std::array<std::size_t, 256> counts = asRead;
    // The lead byte chooses the count, and a line that the test turns down changes it by 0.
    const auto take = [&](std::string_view line) { counts[leadOf(line)] -= counted(line) ? 1 : 0; };
    const auto bring = [&](std::string_view line) { counts[leadOf(line)] += counted(line) ? 1 : 0; };
    for (const std::size_t readEntry : m_removed)
        take(readLine(readEntry, otherLines));
    for (const auto &[readEntry, line] : m_edited) {
        // The line as read is taken off and the edited one put on: changing key 4142 to 4242
        // lowers the count for 41 and raises the one for 42. An edit that keeps the lead byte and
        // the form cancels out.
        take(readLine(readEntry, otherLines));
        bring(line);
    }
    for (const std::string &line : m_added)
        bring(line);
    return counts;
}

} // namespace table
