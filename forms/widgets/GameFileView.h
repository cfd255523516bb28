#pragma once

#include <QAbstractScrollArea>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace table {
class Codec;
class GameFile;
}

// A file's bytes as a hex editor shows them: the offset of each row, its
// bytes in hex and the text they decode to through the table, side by side.
// Rows hold 16 bytes, or a multiple of 16 where the view is wide enough.
// Labels are drawn whole: the text column is as wide as the widest row on
// screen, and the view scrolls across when that is wider than it.
// Only the rows on screen are ever read, so a file of any size scrolls as
// lightly as a small one. Bytes changed and not saved are marked; typing hex
// digits writes bytes where the cursor is, through bytesTyped().
class GameFileView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit GameFileView(QWidget *parent = nullptr);

    // What is shown, or nothing for null; `codec` gives the table's codec as
    // it is at each paint, its texts UTF-8. The view holds the file as long
    // as it shows it, so that it never outlives what it reads.
    using CodecSource = std::function<const table::Codec &()>;
    void setFile(std::shared_ptr<const table::GameFile> file, CodecSource codec);
    // The file's bytes or the table changed: the rows are read again.
    void refresh();

    int bytesPerRow() const { return m_bytesPerRow; }
    // The first byte shown, and how many rows fit.
    std::size_t topOffset() const;
    int visibleRows() const;

    std::size_t cursor() const { return m_cursor; }
    // The bytes selected, first and how many; none when only the cursor is.
    std::size_t selectionStart() const;
    std::size_t selectionSize() const;
    bool hasSelection() const { return m_anchor.has_value(); }

    // Moves the cursor there, with no selection, its row in the middle of
    // the view.
    void setCursor(std::size_t offset);
    // Selects `size` bytes from `start` (the cursor goes to the first), its
    // row in the middle of the view.
    void select(std::size_t start, std::size_t size);

    // Where text typed in the text column goes: it writes the text's bytes
    // at `offset` and answers how many, 0 when it wrote none.
    using TextWriter = std::function<std::size_t(std::size_t offset, const QString &text)>;
    void setTextWriter(TextWriter writer) { m_writeText = std::move(writer); }
    // Whether keys typed are text (the text column was clicked last) rather
    // than hex digits.
    bool typesText() const { return m_typesText; }

    // A row on screen as text, the columns two spaces apart: "00000010  41
    // 42 FF ...  AB[end]...". For a reader of the view, such as a test.
    QString rowText(int row) const;
    // Where the text column lies across the view's content, as if it were
    // not scrolled across, and how wide its widest row on screen is.
    QRect textColumn() const;

signals:
    void cursorMoved();
    // Hex digits typed make whole bytes: `bytes` go at `offset`.
    void bytesTyped(std::size_t offset, const std::string &bytes);

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // A key of the table as it shows in a row: its bytes and its text.
    struct Piece
    {
        std::size_t offset;
        std::size_t size;
        QString text;
        enum Kind { Text, End, Unmapped } kind;
        int x = 0;   // where its text starts, and its width
        int width = 0;
    };
    struct Row
    {
        std::size_t offset;
        std::string bytes;
        std::vector<Piece> pieces;   // those that start in the row
    };

    // The rows on screen, read and decoded.
    std::vector<Row> shownRows() const;
    void measureFont();
    void layOut();
    std::size_t rowCount() const;
    // The last row that can be the top one, and how many rows one step of
    // the scroll bar stands for.
    std::size_t lastTopRow() const;
    std::size_t rowsPerStep() const;
    void setTopRow(std::size_t row);
    int offsetDigits() const;
    QString offsetText(std::size_t offset) const;
    int hexX() const;
    int textX() const;
    // The byte under a point of the viewport, if any.
    std::optional<std::size_t> byteAt(const QPoint &point) const;
    void moveCursor(std::size_t offset, bool extend);
    void scrollTo(std::size_t offset);
    void centreOn(std::size_t offset);
    // The scroll across reaches the widest of `rows`; the cursor's cell (its
    // label, after a click in the text column) is brought into view.
    int textWidth(const std::vector<Row> &rows) const;
    int widthToScroll(const std::vector<Row> &rows) const;
    void fitWidth(const std::vector<Row> &rows);
    void showAcross(std::size_t offset);
    int across() const;

    std::shared_ptr<const table::GameFile> m_file;
    CodecSource m_codec;
    int m_bytesPerRow = 16;
    std::size_t m_topRow = 0;
    int m_charWidth = 8;
    int m_lineHeight = 16;
    std::size_t m_cursor = 0;
    std::optional<std::size_t> m_anchor;   // the selection's other end
    std::optional<int> m_highDigit;        // a hex digit typed, waiting for its pair
    TextWriter m_writeText;
    bool m_typesText = false;
};
