/*
 * Keeps a bookmark list as one shared text of finished lines and a vector of places in it. New and
 * changed rows pass through added(), which writes the line at the end of the text and returns its
 * place for the caller to store. m_used follows the bytes the rows refer to, and after set and
 * erase tidy() weighs it against the size of the text to decide whether to rebuild it. As copies
 * share the text, a change to one list must leave the bytes that another still points to as they
 * are.
 */
#include "model/Bookmarks.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace table {

BookmarkRows::BookmarkRows(const BookmarkList &rows)
{
    std::size_t bytes = 0;
    // The 4 bytes are the two brackets and CR LF: address "ab" with content "xyz" takes 9.
    for (const Bookmark &row : rows)
        bytes += row.address.size() + row.content.size() + 4;
    reserve(rows.size(), bytes);
    for (const Bookmark &row : rows)
        append(row.address, row.content);
}

void BookmarkRows::tooLong()
{
    throw std::length_error("bookmark line too long");
}

BookmarkView BookmarkRows::at(std::size_t row) const
{
    if (row >= m_rows.size())
        throw std::out_of_range("BookmarkRows::at: row past the end");
    return (*this)[row];
}

BookmarkRows::Row BookmarkRows::added(std::string_view address, std::string_view content)
{
    // Checked before the sizes are narrowed to 32 bits below, and before the text is touched, so a
    // refused line leaves the list unchanged.
    if (address.size() + content.size() + 4 > MaxLine)
        tooLong();
    std::string &text = *m_text;
    // Texts taken from this list's own rows would move as the text grows.
    const auto inText = [&text](std::string_view part) {
        // std::less orders pointers into unrelated strings too, where a plain < gives no
        // dependable answer. An empty part has no bytes to lose, so it needs no copy.
        return !part.empty() && std::less_equal<>()(text.data(), part.data())
               && std::less<>()(part.data(), text.data() + text.size());
    };
    if (inText(address) || inText(content)) {
        // The joined copy lies outside the text, so the second call finds nothing in it and goes
        // straight on to write.
        const std::string copied = std::string(address) + std::string(content);
        return added(std::string_view(copied).substr(0, address.size()),
                     std::string_view(copied).substr(address.size()));
    }
    // The offset is taken before anything is appended, so it is where the "(" will stand.
    const Row row{text.size(), std::uint32_t(address.size()), std::uint32_t(content.size())};
    text += '(';
    text += address;
    text += ')';
    text += content;
    text += "\r\n";
    // Counted here, so a caller must store the returned row and itself subtract any line that the
    // row replaces.
    m_used += lineSize(row);
    return row;
}

void BookmarkRows::append(std::string_view address, std::string_view content)
{
    m_rows.push_back(added(address, content));
}

void BookmarkRows::append(const BookmarkRows &rows)
{
    if (rows.m_text == m_text) {
        // The same text: only the places are copied (`rows` may be this).
        const std::size_t before = m_rows.size();
        m_rows.reserve(before + rows.m_rows.size());
        m_rows.insert(m_rows.end(), rows.m_rows.begin(), rows.m_rows.begin() + std::ptrdiff_t(rows.m_rows.size()));
        // A line that two rows share counts twice, though the text holds it once. m_used can thus
        // exceed the text's size, which only makes tidy wait longer.
        for (std::size_t row = before; row < m_rows.size(); ++row)
            m_used += lineSize(m_rows[row]);
        return;
    }
    if (m_rows.empty()) {
        *this = rows;
        return;
    }
    reserve(rows.size(), rows.m_used);
    for (const Row &row : rows.m_rows) {
        const std::size_t offset = m_text->size();
        // The line is copied whole, brackets and CR LF included, so only its offset is new. The
        // source is another text here and does not move while this one grows.
        m_text->append(rows.m_text->data() + row.offset, lineSize(row));
        m_rows.push_back({offset, row.addressSize, row.contentSize});
        m_used += lineSize(row);
    }
}

void BookmarkRows::append(BookmarkRows &&rows)
{
    if (m_rows.empty() && &rows != this)
        *this = std::move(rows);
    else
        append(static_cast<const BookmarkRows &>(rows));
}

void BookmarkRows::set(std::size_t row, std::string_view address, std::string_view content)
{
    Row &at = m_rows.at(row);
    // An unchanged row keeps its place, so a save can still write it in one piece with its
    // neighbours.
    if (view(at) == BookmarkView{address, content})
        return;
    // Read before the row is overwritten: replacing a 10-byte line by one of 14 adds 14 in
    // added(), then takes off these 10.
    const std::size_t before = lineSize(at);
    at = added(address, content);
    m_used -= before;
    tidy();
}

void BookmarkRows::insert(std::size_t row, std::size_t count)
{
    if (row > m_rows.size())
        throw std::out_of_range("BookmarkRows::insert: row past the end");
    std::vector<Row> rows;
    rows.reserve(count);
    // Each empty row gets its own "()" line of 4 bytes. They are gathered apart so that the rows
    // behind them move only once.
    for (std::size_t n = 0; n < count; ++n)
        rows.push_back(added({}, {}));
    m_rows.insert(m_rows.begin() + std::ptrdiff_t(row), rows.begin(), rows.end());
}

void BookmarkRows::erase(std::size_t row, std::size_t count)
{
    // Compared by subtraction because row + count could overflow. With 5 rows, row 3 takes a count
    // of 2 but not 3.
    if (row > m_rows.size() || count > m_rows.size() - row)
        throw std::out_of_range("BookmarkRows::erase: rows past the end");
    const auto first = m_rows.begin() + std::ptrdiff_t(row), last = first + std::ptrdiff_t(count);
    for (auto at = first; at != last; ++at)
        m_used -= lineSize(*at);
    m_rows.erase(first, last);
    tidy();
}

void BookmarkRows::clear()
{
    // The room stays for the next list read (as a string's does): memory
    // already in use is filled faster than fresh memory, which the system
    // must first find and clear. A text a copy still uses is left to it.
    m_rows.clear();
    m_used = 0;
    if (m_text.use_count() == 1)
        m_text->clear();
    else
        m_text = std::make_shared<std::string>();
}

void BookmarkRows::reserve(std::size_t rows, std::size_t bytes)
{
    m_rows.reserve(m_rows.size() + rows);
    m_text->reserve(m_text->size() + bytes);
}

std::pair<const void *, std::size_t> BookmarkRows::spareRows() const
{
    return {m_rows.data() + m_rows.size(), (m_rows.capacity() - m_rows.size()) * sizeof(Row)};
}

std::pair<const void *, std::size_t> BookmarkRows::spareText() const
{
    return {m_text->data() + m_text->size(), m_text->capacity() - m_text->size()};
}

void BookmarkRows::tidy()
{
    // Edits come one at a time from the user: the text is made again only
    // when most of it is left over, so each edit costs little on average.
    if (m_text->size() <= 2 * m_used + 4096)
        return;
    // With 10000 bytes in use, the rebuild comes once the text passes 24096 bytes. Lines are laid
    // down in row order, and a new text is made because copies may still point into the old one.
    auto text = std::make_shared<std::string>();
    text->reserve(m_used);
    for (Row &row : m_rows) {
        const std::size_t offset = text->size();
        text->append(m_text->data() + row.offset, lineSize(row));
        row.offset = offset;
    }
    m_text = std::move(text);
}

std::size_t BookmarkRows::savedSize() const
{
    // Must skip the same rows as forEachSaved, or the size would not match what is written.
    std::size_t size = 0;
    for (const Row &row : m_rows)
        if (row.contentSize != 0)
            size += lineSize(row);
    return size;
}

bool operator==(const BookmarkRows &a, const BookmarkRows &b)
{
    if (a.size() != b.size())
        return false;
    if (a.m_text == b.m_text) {
        // Copies of one list: the same places are the same rows.
        bool same = true;
        // One offset has one line, so the content size needs no look. A mismatch proves nothing: a
        // row changed and then changed back has a new place but equal text, hence the full
        // comparison below.
        for (std::size_t row = 0; row < a.size() && same; ++row)
            same = a.m_rows[row].offset == b.m_rows[row].offset && a.m_rows[row].addressSize == b.m_rows[row].addressSize;
        if (same)
            return true;
    }
    return std::equal(a.begin(), a.end(), b.begin());
}

bool operator==(const BookmarkRows &a, const BookmarkList &b)
{
    // The sizes go first, as std::equal is given no end for b and would read past it.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const BookmarkView &view, const Bookmark &bookmark) {
               return view == bookmark;
           });
}

} // namespace table
