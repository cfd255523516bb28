#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace table {

// A bookmark is a pair: the address may hold "=" or any other byte, and
// neither half is ever re-split.
struct Bookmark
{
    std::string address;
    std::string content;

    friend bool operator==(const Bookmark &, const Bookmark &) = default;
};

// A plain list of bookmarks, for whoever builds or edits one freely.
using BookmarkList = std::vector<Bookmark>;

// A row of BookmarkRows: views into the list's text, valid until the list
// (or a copy sharing its text) next changes.
struct BookmarkView
{
    std::string_view address;
    std::string_view content;

    operator Bookmark() const { return {std::string(address), std::string(content)}; }
    friend bool operator==(const BookmarkView &, const BookmarkView &) = default;
    friend bool operator==(const BookmarkView &view, const Bookmark &bookmark)
    {
        return view.address == bookmark.address && view.content == bookmark.content;
    }
};

// The bookmark list as a table holds it. A large table has hundreds of
// thousands of bookmarks: one string each, and a malloc and a free for each,
// cost more than reading the file. Here every row's line, as a save writes
// it ("(" address ")" content CR LF), lies in one text, and a row is its
// place there. A row read from a file is its line copied as read; an edited
// row's new line goes at the end of the text (the old one is left, until
// what is left outweighs what is used and the text is made again), so rows
// never move and a save writes runs of untouched rows in one piece.
// Copies share the text, which is only ever added to: a copy costs the rows'
// places, not their texts.
class BookmarkRows
{
public:
    BookmarkRows() = default;
    BookmarkRows(const BookmarkRows &) = default;
    BookmarkRows &operator=(const BookmarkRows &) = default;
    // A list moved from is empty, and as usable as a new one.
    BookmarkRows(BookmarkRows &&rows) { swap(rows); }
    BookmarkRows &operator=(BookmarkRows &&rows)
    {
        BookmarkRows taken(std::move(rows));
        swap(taken);
        return *this;
    }
    void swap(BookmarkRows &rows) noexcept
    {
        m_text.swap(rows.m_text);
        m_rows.swap(rows.m_rows);
        std::swap(m_used, rows.m_used);
    }
    BookmarkRows(std::initializer_list<Bookmark> rows) : BookmarkRows(BookmarkList(rows)) {}
    BookmarkRows(const BookmarkList &rows);

    std::size_t size() const { return m_rows.size(); }
    bool empty() const { return m_rows.empty(); }
    BookmarkView operator[](std::size_t row) const { return view(m_rows[row]); }
    // Raises std::out_of_range past the end.
    BookmarkView at(std::size_t row) const;
    BookmarkView front() const { return (*this)[0]; }
    BookmarkView back() const { return (*this)[size() - 1]; }

    class const_iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = BookmarkView;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = BookmarkView;

        const_iterator() = default;
        const_iterator(const BookmarkRows *rows, std::size_t row) : m_rows(rows), m_row(row) {}
        BookmarkView operator*() const { return (*m_rows)[m_row]; }
        BookmarkView operator[](difference_type n) const { return (*m_rows)[std::size_t(difference_type(m_row) + n)]; }
        const_iterator &operator++() { ++m_row; return *this; }
        const_iterator operator++(int) { auto before = *this; ++m_row; return before; }
        const_iterator &operator--() { --m_row; return *this; }
        const_iterator operator--(int) { auto before = *this; --m_row; return before; }
        const_iterator &operator+=(difference_type n) { m_row = std::size_t(difference_type(m_row) + n); return *this; }
        const_iterator &operator-=(difference_type n) { return *this += -n; }
        friend const_iterator operator+(const_iterator i, difference_type n) { return i += n; }
        friend const_iterator operator+(difference_type n, const_iterator i) { return i += n; }
        friend const_iterator operator-(const_iterator i, difference_type n) { return i -= n; }
        friend difference_type operator-(const const_iterator &a, const const_iterator &b)
        {
            return difference_type(a.m_row) - difference_type(b.m_row);
        }
        friend bool operator==(const const_iterator &a, const const_iterator &b) { return a.m_row == b.m_row; }
        friend auto operator<=>(const const_iterator &a, const const_iterator &b) { return a.m_row <=> b.m_row; }

    private:
        const BookmarkRows *m_rows = nullptr;
        std::size_t m_row = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    // A row read from a file: `line` is the line without its end, "(" then
    // `addressSize` bytes, ")" and the content. `crLfAfter`: the line's
    // bytes are followed by CR LF, which go along in the same copy.
    void appendRead(std::string_view line, std::size_t addressSize, bool crLfAfter)
    {
        if (line.size() > MaxLine)
            tooLong();
        const std::size_t offset = m_text->size();
        if (crLfAfter) {
            m_text->append(line.data(), line.size() + 2);
        } else {
            m_text->append(line);
            m_text->append("\r\n", 2);
        }
        m_rows.push_back({offset, std::uint32_t(addressSize), std::uint32_t(line.size() - addressSize - 2)});
        m_used += line.size() + 2;
    }
    void append(std::string_view address, std::string_view content);
    void append(const BookmarkRows &rows);
    // The same, taking over `rows` where this list is empty.
    void append(BookmarkRows &&rows);
    void set(std::size_t row, std::string_view address, std::string_view content);
    // `count` empty rows before `row`.
    void insert(std::size_t row, std::size_t count);
    void erase(std::size_t row, std::size_t count);
    // Empties the list; the room it had stays, for the next rows.
    void clear();

    // Room for `rows` more rows with `bytes` more of text in all, where a
    // large read expects them.
    void reserve(std::size_t rows, std::size_t bytes);
    // The rows, their text and its spare room, as addresses, for advice on
    // the memory behind them.
    std::pair<const void *, std::size_t> spareRows() const;
    std::pair<const void *, std::size_t> spareText() const;
    // The size of the text, used or not.
    std::size_t textSize() const { return m_text->size(); }

    // The lines a save writes, rows with no content left out, in as few
    // pieces as they lie in the text: put(piece) for each.
    template <typename Put>
    void forEachSaved(Put &&put) const
    {
        const char *const text = m_text->data();
        std::size_t start = 0, end = 0;
        for (const Row &row : m_rows) {
            if (row.contentSize == 0)
                continue;
            if (row.offset != end) {
                if (end != start)
                    put(std::string_view(text + start, end - start));
                start = row.offset;
            }
            end = row.offset + lineSize(row);
        }
        if (end != start)
            put(std::string_view(text + start, end - start));
    }
    // The size of what forEachSaved puts.
    std::size_t savedSize() const;

    BookmarkList list() const { return BookmarkList(begin(), end()); }

    friend bool operator==(const BookmarkRows &a, const BookmarkRows &b);
    friend bool operator==(const BookmarkRows &a, const BookmarkList &b);

private:
    // A row's sizes are 32-bit: its place in the list costs 16 bytes.
    static constexpr std::size_t MaxLine = UINT32_MAX;
    [[noreturn]] static void tooLong();

    struct Row
    {
        std::uint64_t offset;          // of the line's "("
        std::uint32_t addressSize;
        std::uint32_t contentSize;
    };
    static std::size_t lineSize(const Row &row) { return std::size_t(row.addressSize) + row.contentSize + 4; }
    BookmarkView view(const Row &row) const
    {
        const char *line = m_text->data() + row.offset;
        return {{line + 1, row.addressSize}, {line + 2 + row.addressSize, row.contentSize}};
    }
    Row added(std::string_view address, std::string_view content);
    // Makes the text again from the rows in use, when what no row uses
    // outweighs what they do.
    void tidy();

    std::shared_ptr<std::string> m_text = std::make_shared<std::string>();
    std::vector<Row> m_rows;
    // The bytes of the text that the rows use.
    std::size_t m_used = 0;
};

} // namespace table
