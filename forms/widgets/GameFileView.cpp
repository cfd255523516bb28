/*
 * Draws a file as rows of offset, hex bytes and decoded text, and turns keys and clicks into
 * cursor moves, selections and edits. The view is described by a top row, a row length in bytes, a
 * cursor and an optional anchor; the rows themselves are read and decoded afresh by shownRows()
 * whenever painting, hit testing or horizontal scrolling needs them. Input ends in moveCursor(),
 * which clamps the offset, scrolls it into view and emits cursorMoved(). The file is held const:
 * typed bytes leave through bytesTyped() or the text writer, and refresh() takes up the result.
 * Font sizes must be measured before layOut(), which derives the row length and the vertical
 * scroll range from them.
 */
#include "widgets/GameFileView.h"

#include "codec/Codec.h"
#include "tools/GameFile.h"
#include "text/HexDigits.h"
#include "text/TextCodec.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <bit>
#include <climits>

namespace {

// A changed byte, marked until saved.
const QColor ChangedColour(255, 214, 170);
const QColor EndColour(0, 0, 160);
const QColor OffsetColour(110, 110, 110);

} // namespace

GameFileView::GameFileView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("Widok"));
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setCursor(Qt::IBeamCursor);
    measureFont();
    layOut();
    // A row of 16 bytes fits whole.
    setMinimumWidth(textX() + 16 * m_charWidth + verticalScrollBar()->sizeHint().width() + 2 * frameWidth());
}

void GameFileView::setFile(std::shared_ptr<const table::GameFile> file, CodecSource codec)
{
    m_file = std::move(file);
    m_codec = std::move(codec);
    m_cursor = 0;
    m_anchor.reset();
    m_highDigit.reset();
    // Reset before layOut(), which keeps the top offset it finds and would otherwise carry the old
    // file's position into the new one.
    m_topRow = 0;
    layOut();
    viewport()->update();
    emit cursorMoved();
}

void GameFileView::refresh()
{
    // After the file shrank, the cursor goes back to the last byte; this also drops the selection
    // and emits cursorMoved(), which a refresh otherwise does not do.
    if (m_file && m_cursor >= m_file->size())
        moveCursor(m_file->size() - 1, false);
    layOut();
    viewport()->update();
}

// Rounds up, so a short last row counts: 33 bytes at 16 a row give (33 + 15) / 16 = 3 rows.
std::size_t GameFileView::rowCount() const
{
    return m_file ? (m_file->size() + std::size_t(m_bytesPerRow) - 1) / std::size_t(m_bytesPerRow) : 0;
}

std::size_t GameFileView::topOffset() const
{
    return m_topRow * std::size_t(m_bytesPerRow);
}

std::size_t GameFileView::lastTopRow() const
{
    const std::size_t rows = rowCount(), shown = std::size_t(visibleRows());
    return rows > shown ? rows - shown : 0;
}

// One until the last top row reaches INT_MAX. For a last top row of 5,000,000,000 it is 2 + 1 = 3,
// and the bar then ends at 1,666,666,666; the added one keeps that quotient within int.
std::size_t GameFileView::rowsPerStep() const
{
    return lastTopRow() / std::size_t(INT_MAX) + 1;
}

// m_topRow is the exact position and the bar only an approximation of it. The bar's signals are
// blocked because scrollContentsBy() would read the rounded value back: with 3 rows a step, row 10
// sets the bar to 3, which reads as row 9. The last top row is put at the bar's maximum, the value
// scrollContentsBy() turns back into that row.
void GameFileView::setTopRow(std::size_t row)
{
    m_topRow = std::min(row, lastTopRow());
    QScrollBar *bar = verticalScrollBar();
    const QSignalBlocker quiet(bar);
    bar->setValue(m_topRow == lastTopRow() ? bar->maximum() : int(m_topRow / rowsPerStep()));
    viewport()->update();
}

// Pieces lie left to right without gaps, so the right edge of a row's last piece is the row's
// width. The result is never less than one character for each byte of a row.
int GameFileView::textWidth(const std::vector<Row> &rows) const
{
    int width = m_bytesPerRow * m_charWidth;
    for (const Row &row : rows)
        if (!row.pieces.empty())
            width = std::max(width, row.pieces.back().x + row.pieces.back().width - textX());
    return width;
}

QRect GameFileView::textColumn() const
{
    return {textX(), 0, textWidth(shownRows()), viewport()->height()};
}

// Half a character is left free after the widest row. With the text at 500, 300 wide, characters
// of 8 and a viewport of 700, the range is 500 + 300 + 4 - 700 = 104.
int GameFileView::widthToScroll(const std::vector<Row> &rows) const
{
    return std::max(0, textX() + textWidth(rows) + m_charWidth / 2 - viewport()->width());
}

int GameFileView::across() const
{
    return horizontalScrollBar()->value();
}

void GameFileView::fitWidth(const std::vector<Row> &rows)
{
    // Not blocked: the scroll area shows the bar, or hides it, on the
    // change of its range.
    QScrollBar *bar = horizontalScrollBar();
    bar->setRange(0, widthToScroll(rows));
    bar->setPageStep(std::max(1, viewport()->width()));
    bar->setSingleStep(m_charWidth);
}

// Expects the offset's row to be on screen already, since labels are looked up in shownRows()
// alone. The hex cell is the default target; it starts half a character before its digits and is
// three characters wide.
void GameFileView::showAcross(std::size_t offset)
{
    int left = hexX() + int(offset % std::size_t(m_bytesPerRow)) * 3 * m_charWidth - m_charWidth / 2;
    int right = left + 3 * m_charWidth;
    // Decoding is needed only when the label is the target. The range is fitted first because
    // setValue() clamps to it, and a row just scrolled in may be wider than those before.
    const std::vector<Row> rows = m_typesText ? shownRows() : std::vector<Row>{};
    if (m_typesText)
        fitWidth(rows);
    // All rows are searched, as the label covering the offset may start in an earlier row than the
    // byte itself.
    for (const Row &row : rows)
        for (const Piece &piece : row.pieces)
            if (offset >= piece.offset && offset < piece.offset + piece.size) {
                left = piece.x;
                right = piece.x + piece.width;
            }
    QScrollBar *bar = horizontalScrollBar();
    if (left < bar->value())
        bar->setValue(left);
    else if (right > bar->value() + viewport()->width())
        bar->setValue(right - viewport()->width());
}

// Counts whole rows only; the minimum of one keeps paging and scrolling working in a viewport
// lower than a line.
int GameFileView::visibleRows() const
{
    return std::max(1, viewport()->height() / m_lineHeight);
}

int GameFileView::offsetDigits() const
{
    // Enough for the size itself, and never fewer than 8.
    const std::size_t size = m_file ? m_file->size() : 0;
    // Four bits to a digit, rounded up: a size of 0x100000000 has 33 bits, so (33 + 3) / 4 = 9
    // digits.
    return std::max(8, (int(std::bit_width(size)) + 3) / 4);
}

QString GameFileView::offsetText(std::size_t offset) const
{
    return QString::fromStdString(table::HexNumber(offset, offsetDigits()));
}

// Half a character of margin, the offset digits and two spaces. With 8 digits and characters 8
// wide that is 4 + 80 = 84, and textX() follows at 84 + 49 * 8 = 476 for rows of 16 bytes.
int GameFileView::hexX() const
{
    return m_charWidth / 2 + (offsetDigits() + 2) * m_charWidth;
}

int GameFileView::textX() const
{
    return hexX() + (3 * m_bytesPerRow + 1) * m_charWidth;
}

void GameFileView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        measureFont();
        layOut();
    }
}

void GameFileView::measureFont()
{
    const QFontMetrics metrics(font());
    m_charWidth = metrics.horizontalAdvance(QLatin1Char('0'));
    m_lineHeight = metrics.height();
}

void GameFileView::layOut()
{
    // As many 16 bytes as fit: each byte takes three places of hex and about
    // one of text.
    const int room = viewport()->width() - hexX() - m_charWidth;
    // Taken as a byte offset before the row length changes, since the same row number would then
    // mean another place in the file.
    const std::size_t keep = topOffset();
    // Each 16 bytes need 64 characters: at 8 pixels a character that is 512, so a room of 1100
    // gives rows of 32 bytes. A room too small for one group still gives 16, and the view scrolls
    // across.
    m_bytesPerRow = 16 * std::max(1, room / (16 * 4 * m_charWidth));
    // The scroll bar counts rows while they fit its int; in a larger file
    // (past 32 GiB) each of its steps stands for several rows, and the view
    // keeps the row itself, so that every row can be reached.
    QScrollBar *bar = verticalScrollBar();
    {
        // Keeps a value clamped by the new range from reaching scrollContentsBy() halfway through.
        // This bar is always on, so the scroll area need not hear of its range.
        const QSignalBlocker quiet(bar);
        bar->setRange(0, int(lastTopRow() / rowsPerStep()));
        bar->setPageStep(std::max(1, int(std::size_t(visibleRows()) / rowsPerStep())));
        bar->setSingleStep(1);
    }
    // Rounds down to the row holding the old top byte: offset 48 was row 3 at 16 bytes a row and
    // becomes row 1, starting at 32, at 32 a row.
    setTopRow(keep / std::size_t(m_bytesPerRow));
}

// Takes one row more than fits whole, for the part of a row at the bottom. Decoding starts at the
// top byte, so when a key begins above the view, its remaining bytes are matched as if a key
// started there; the labels can therefore change as the view scrolls.
std::vector<GameFileView::Row> GameFileView::shownRows() const
{
    std::vector<Row> rows;
    if (!m_file)
        return rows;
    const std::size_t top = topOffset();
    const std::size_t perRow = std::size_t(m_bytesPerRow);
    const std::size_t shown = std::size_t(visibleRows() + 1) * perRow;
    // A few bytes past the last row, for a key that starts in it and runs on.
    const std::string bytes = m_file->read(top, shown + 16);
    const std::string_view all(bytes);
    const QFontMetrics metrics(font());
    for (std::size_t at = 0; at < std::min(shown, bytes.size()); at += perRow)
        rows.push_back({top + at, bytes.substr(at, perRow), {}});

    // Keys from the first byte shown on, each in the row where it starts.
    const table::Codec *codec = m_codec ? &m_codec() : nullptr;
    for (std::size_t at = 0; at < std::min(shown, bytes.size());) {
        Piece piece{top + at, 1, {}, Piece::Unmapped};
        const table::TableKey *key = codec ? codec->match(all.substr(at)) : nullptr;
        if (key) {
            // Parameter bytes follow the key's own and belong to the same piece. The size is cut
            // at the end of what was read: 2 key bytes and 3 parameters with 4 bytes left make a
            // piece of 4.
            piece.size = std::min(key->bytes.size() + key->parameters, bytes.size() - at);
            std::string text = table::KeyText(*key);
            for (std::size_t p = key->bytes.size(); p < piece.size; ++p)
                text += table::EscapedByte(static_cast<unsigned char>(bytes[at + p]));
            piece.text = TextCodec::oneLine(text);
            piece.kind = table::IsEndKey(*key) ? Piece::End : Piece::Text;
        } else {
            piece.text = QStringLiteral("·");
        }
        Row &row = rows[at / perRow];
        piece.x = row.pieces.empty() ? textX() : row.pieces.back().x + row.pieces.back().width;
        // At least one pixel, so that a key with empty text still has a cell to draw and to click.
        piece.width = std::max(metrics.horizontalAdvance(piece.text), 1);
        row.pieces.push_back(std::move(piece));
        at += row.pieces.back().size;
    }
    return rows;
}

// Row 0 is the top row on screen, not the file's first; a row outside those shown gives an empty
// string.
QString GameFileView::rowText(int row) const
{
    const std::vector<Row> rows = shownRows();
    if (row < 0 || std::size_t(row) >= rows.size())
        return {};
    const Row &r = rows[std::size_t(row)];
    QString text = offsetText(r.offset) + QStringLiteral("  ") + TextCodec::hexBytes(r.bytes) + QStringLiteral("  ");
    for (const Piece &piece : r.pieces)
        text += piece.text;
    return text;
}

void GameFileView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    const QPalette &colours = palette();
    painter.fillRect(viewport()->rect(), colours.base());
    if (!m_file)
        return;
    const std::vector<Row> rows = shownRows();
    // The rows on screen are laid out here anyway; the range across follows
    // them once the paint is done, and only when they are wider or narrower.
    if (widthToScroll(rows) != horizontalScrollBar()->maximum())
        QMetaObject::invokeMethod(this, [this] { fitWidth(shownRows()); }, Qt::QueuedConnection);
    // From here on, drawing uses content coordinates, the same as hexX(), textX() and the pieces.
    // The background was filled before the shift, so it covers the whole viewport.
    painter.translate(-across(), 0);
    // A half-open range; without an anchor its size is 0 and no byte counts as selected.
    const std::size_t first = selectionStart(), last = first + selectionSize();
    const auto selected = [&](std::size_t offset) { return offset >= first && offset < last; };
    const int ascent = QFontMetrics(font()).ascent();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row &row = rows[i];
        const int y = int(i) * m_lineHeight;
        painter.setPen(OffsetColour);
        painter.drawText(m_charWidth / 2, y + ascent, offsetText(row.offset));
        for (std::size_t b = 0; b < row.bytes.size(); ++b) {
            const std::size_t offset = row.offset + b;
            const QRect cell(hexX() + int(b) * 3 * m_charWidth - m_charWidth / 2, y, 3 * m_charWidth, m_lineHeight);
            if (selected(offset))
                painter.fillRect(cell, colours.highlight());
            else if (m_file->isChanged(offset))
                painter.fillRect(cell, ChangedColour);
            painter.setPen(selected(offset) ? colours.highlightedText().color() : colours.text().color());
            QString digits = TextCodec::hexByte(std::uint8_t(row.bytes[b]));
            // A half-typed byte shows its first digit and an underscore, such as "4_", until the
            // second arrives.
            if (offset == m_cursor && m_highDigit)
                digits = QString::fromStdString(table::HexDigitText(std::uint8_t(*m_highDigit))) + QLatin1Char('_');
            painter.drawText(cell.x() + m_charWidth / 2, y + ascent, digits);
            if (offset == m_cursor) {
                painter.setPen(colours.text().color());
                // drawRect() with a one-pixel pen reaches one pixel past the rectangle's width and
                // height, so the frame is drawn that much smaller to stay in the cell.
                painter.drawRect(cell.adjusted(0, 0, -1, -1));
            }
        }
        for (const Piece &piece : row.pieces) {
            const QRect cell(piece.x, y, piece.width, m_lineHeight);
            // The first byte alone decides whether a label is highlighted, while a change to any
            // of its bytes, or the cursor on any of them, marks the whole label.
            const bool isSelected = selected(piece.offset);
            bool changed = false;
            for (std::size_t b = 0; b < piece.size; ++b)
                changed = changed || m_file->isChanged(piece.offset + b);
            if (isSelected)
                painter.fillRect(cell, colours.highlight());
            else if (changed)
                painter.fillRect(cell, ChangedColour);
            painter.setPen(isSelected ? colours.highlightedText().color()
                           : piece.kind == Piece::End ? EndColour
                           : piece.kind == Piece::Unmapped ? OffsetColour
                                                           : colours.text().color());
            painter.drawText(piece.x, y + ascent, piece.text);
            if (m_cursor >= piece.offset && m_cursor < piece.offset + piece.size) {
                painter.setPen(colours.text().color());
                painter.drawRect(cell.adjusted(0, 0, -1, -1));
            }
        }
    }
}

void GameFileView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    layOut();
}

void GameFileView::scrollContentsBy(int, int)
{
    // A scroll bar moved by the user.
    const QScrollBar *bar = verticalScrollBar();
    // The maximum stands for the last top row because multiplying may fall short of it:
    // 1,666,666,666 steps of 3 rows reach 4,999,999,998, not 5,000,000,000.
    m_topRow = bar->value() == bar->maximum() ? lastTopRow() : std::size_t(bar->value()) * rowsPerStep();
    viewport()->update();
}

std::size_t GameFileView::selectionStart() const
{
    return m_anchor ? std::min(*m_anchor, m_cursor) : m_cursor;
}

// Both ends are included: an anchor at 5 and a cursor at 2 select 4 bytes from 2. An anchor equal
// to the cursor selects one byte.
std::size_t GameFileView::selectionSize() const
{
    return m_anchor ? std::max(*m_anchor, m_cursor) - selectionStart() + 1 : 0;
}

// Scrolls no further than needed: with row 10 on top and 20 rows fitting, going to row 35 puts row
// 16 on top and 35 at the bottom.
void GameFileView::scrollTo(std::size_t offset)
{
    const std::size_t row = offset / std::size_t(m_bytesPerRow);
    const std::size_t rows = std::size_t(visibleRows());
    if (row < m_topRow)
        setTopRow(row);
    else if (row >= m_topRow + rows)
        setTopRow(row - rows + 1);
}

// Callers may pass an offset past the end; it is clamped to the last byte. When extending, the old
// cursor becomes the anchor unless there is one already. A pending hex digit is dropped, so it
// cannot pair with one typed elsewhere. scrollTo() comes before showAcross(), which looks for the
// label among the rows on screen.
void GameFileView::moveCursor(std::size_t offset, bool extend)
{
    if (!m_file)
        return;
    offset = std::min(offset, m_file->size() - 1);
    if (extend && !m_anchor)
        m_anchor = m_cursor;
    else if (!extend)
        m_anchor.reset();
    m_cursor = offset;
    m_highDigit.reset();
    scrollTo(offset);
    showAcross(offset);
    viewport()->update();
    emit cursorMoved();
}

void GameFileView::centreOn(std::size_t offset)
{
    // A place gone to shows with what comes before it and after it.
    const std::size_t row = offset / std::size_t(m_bytesPerRow), half = std::size_t(visibleRows()) / 2;
    setTopRow(row > half ? row - half : 0);
}

void GameFileView::setCursor(std::size_t offset)
{
    moveCursor(offset, false);
    // Centres on m_cursor rather than the argument, as moveCursor() may have clamped it.
    centreOn(m_cursor);
}

void GameFileView::select(std::size_t start, std::size_t size)
{
    if (!m_file || size == 0)
        return setCursor(start);
    // The last byte is visited first to become the anchor, then the cursor is extended back to the
    // first: 4 bytes from 10 give anchor 13 and cursor 10. cursorMoved() is thus emitted twice,
    // the first time with no selection.
    moveCursor(start + size - 1, false);
    m_anchor = m_cursor;
    moveCursor(start, true);
    centreOn(m_cursor);
}

void GameFileView::keyPressEvent(QKeyEvent *event)
{
    if (!m_file)
        return QAbstractScrollArea::keyPressEvent(event);
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    const std::size_t perRow = std::size_t(m_bytesPerRow);
    const std::size_t page = perRow * std::size_t(visibleRows());
    const std::size_t end = m_file->size() - 1;
    switch (event->key()) {
    case Qt::Key_Left:
        return moveCursor(m_cursor == 0 ? 0 : m_cursor - 1, extend);
    case Qt::Key_Right:
        return moveCursor(m_cursor + 1, extend);
    case Qt::Key_Up:
        return moveCursor(m_cursor < perRow ? m_cursor : m_cursor - perRow, extend);
    case Qt::Key_Down:
        // Stays put when there is no byte straight below, rather than jumping to the end of a
        // shorter last row.
        return moveCursor(m_cursor + perRow > end ? m_cursor : m_cursor + perRow, extend);
    case Qt::Key_PageUp:
        // The view moves a page first, so the cursor keeps its place on screen where it can.
        // Within the first page it goes to its own column in the top row: 0x25 at 16 a row becomes
        // 5.
        setTopRow(m_topRow - std::min(m_topRow, std::size_t(visibleRows())));
        return moveCursor(m_cursor < page ? m_cursor % perRow : m_cursor - page, extend);
    case Qt::Key_PageDown:
        setTopRow(m_topRow + std::size_t(visibleRows()));
        return moveCursor(m_cursor + page > end ? m_cursor : m_cursor + page, extend);
    case Qt::Key_Home:
        return moveCursor(control ? 0 : m_cursor - m_cursor % perRow, extend);
    case Qt::Key_End:
        // May point past the end in a short last row; moveCursor() brings it back to the last
        // byte.
        return moveCursor(control ? end : m_cursor - m_cursor % perRow + perRow - 1, extend);
    default:
        break;
    }
    const QString text = event->text();
    const bool plain = !control && !(event->modifiers() & Qt::AltModifier);
    // Comes before the hex digits, so that "a" typed in the text column is a letter. The key is
    // used up even when the writer writes nothing, and the cursor then stays. With no writer set,
    // digits are taken as hex in this column too.
    if (m_typesText && plain && !text.isEmpty() && text.front().isPrint() && m_writeText) {
        const std::size_t at = m_cursor;
        if (const std::size_t written = m_writeText(at, text); written > 0)
            moveCursor(at + written, false);
        return;
    }
    const int digit = text.size() == 1 && !control && !(event->modifiers() & Qt::AltModifier)
                          ? table::HexDigitOf(text[0].toLatin1())
                          : -1;
    if (digit < 0)
        return QAbstractScrollArea::keyPressEvent(event);
    if (!m_highDigit) {
        m_highDigit = digit;
        viewport()->update();
        return;
    }
    const std::size_t at = m_cursor;
    // The first digit is the high half: 4 and then F give 4 * 16 + 15 = 0x4F.
    const char byte = static_cast<char>(*m_highDigit * 16 + digit);
    // Cleared, and the offset copied, before the signal: a slot may repaint the view or move the
    // cursor while it runs.
    m_highDigit.reset();
    emit bytesTyped(at, std::string(1, byte));
    moveCursor(at + 1, false);
}

// Gives nothing only without a file or above the viewport; below the last row it gives the last
// byte, so a drag past the end selects up to it.
std::optional<std::size_t> GameFileView::byteAt(const QPoint &shown) const
{
    const QPoint point = shown + QPoint(across(), 0);
    if (!m_file || point.y() < 0)
        return std::nullopt;
    const std::size_t rowIndex = std::size_t(point.y() / m_lineHeight);
    const std::size_t offset = topOffset() + rowIndex * std::size_t(m_bytesPerRow);
    if (offset >= m_file->size())
        return m_file->size() - 1;
    if (point.x() < textX() - m_charWidth) {
        // Counts from half a character before the digits, as the cells are drawn: with hexX() 84
        // and characters of 8, x = 130 gives 50 / 24 = column 2. Clamping makes a click on the
        // offset choose the row's first byte.
        const int column = std::clamp((point.x() - hexX() + m_charWidth / 2) / (3 * m_charWidth), 0, m_bytesPerRow - 1);
        return std::min(offset + std::size_t(column), m_file->size() - 1);
    }
    const std::vector<Row> rows = shownRows();
    // A row has no pieces when a long key from an earlier row covers all of it; its first byte is
    // taken then.
    if (rowIndex >= rows.size() || rows[rowIndex].pieces.empty())
        return offset;
    for (const Piece &piece : rows[rowIndex].pieces)
        if (point.x() < piece.x + piece.width)
            return piece.offset;
    return rows[rowIndex].pieces.back().offset;
}

void GameFileView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    // Set before the cursor moves, since showAcross() uses it to choose between label and hex
    // cell. The boundary is the one byteAt() uses, so both agree on the column clicked.
    m_typesText = event->position().x() + across() >= textX() - m_charWidth;
    if (const auto at = byteAt(event->position().toPoint()))
        moveCursor(*at, event->modifiers() & Qt::ShiftModifier);
}

void GameFileView::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // Movement within the pressed byte is ignored; otherwise a slight shake during a click would
    // set the anchor and select that byte.
    if (const auto at = byteAt(event->position().toPoint()); at && *at != m_cursor)
        moveCursor(*at, true);
}

void GameFileView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The whole string the byte is in, as the strings run from the top of
    // the view.
    const auto at = byteAt(event->position().toPoint());
    if (!at || !m_codec)
        return;
    const std::size_t from = std::min(topOffset(), *at);
    const table::Codec &codec = m_codec();
    // byteAt() gives nothing without a file, so m_file is set here. The search ends just past the
    // clicked byte, which makes the last string found the one to select; its full size comes from
    // stringAt().
    const std::vector<table::FileString> strings = m_file->strings(codec, from, *at + 1);
    const std::size_t start = strings.empty() ? *at : strings.back().start;
    select(start, m_file->stringAt(codec, start).size);
}
