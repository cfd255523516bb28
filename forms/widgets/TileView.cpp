/*
 * Draws part of a mapped file as a grid of glyphs and moves a selection over it by mouse and arrow
 * keys. The vertical scroll bar counts rows, the horizontal one pixels; firstVisible turns the top
 * row into a glyph index, from which painting, clicks and glyphRect work. Painting reads the
 * visible glyphs, decodes them and scales up one grey image. The selection runs between m_anchor
 * and m_current in either direction. A change of file, layout, row length, zoom or size must be
 * followed by updateScrollBar, whose ranges depend on them.
 */
#include "widgets/TileView.h"

#include "io/FileAccess.h"

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

TileView::TileView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Qt no longer clears the viewport before a paint, so paintEvent must fill all of it, even
    // with no glyph to show.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
}

void TileView::setFile(const table::MappedFile *file)
{
    m_file = file;
    m_current = m_anchor = 0;
    updateScrollBar();
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

void TileView::setGlyphLayout(const table::GlyphLayout &layout, std::size_t offset)
{
    if (!layout.valid())
        return;
    m_layout = layout;
    m_offset = offset;
    // With 100 glyphs left, a current glyph of 120 becomes 99. The anchor may not stay above it,
    // so a selection made backwards shrinks to the current glyph.
    m_current = std::min(m_current, glyphCount() ? glyphCount() - 1 : 0);
    m_anchor = std::min(m_anchor, m_current);
    updateScrollBar();
    viewport()->update();
}

void TileView::setGlyphsPerRow(int glyphs)
{
    // Taken before m_perRow changes, because firstVisible multiplies by it. A view starting at
    // glyph 48 (row 3 of 16) goes to row 1 of 32, which still holds that glyph. The range is
    // renewed before the value is set, or the old range could cut it.
    const std::size_t first = firstVisible();
    m_perRow = std::clamp(glyphs, 1, 256);
    updateScrollBar();
    verticalScrollBar()->setValue(int(first / std::size_t(m_perRow)));
    viewport()->update();
}

void TileView::setZoom(int zoom)
{
    m_zoom = std::clamp(zoom, 1, 16);
    updateScrollBar();
    viewport()->update();
}

void TileView::setInverted(bool inverted)
{
    m_inverted = inverted;
    viewport()->update();
}

std::size_t TileView::glyphCount() const
{
    return m_file ? table::GlyphCount(m_file->bytes().size(), m_offset, m_layout) : 0;
}

void TileView::setCurrent(std::size_t index, bool extend)
{
    if (index >= glyphCount())
        return;
    m_current = index;
    if (!extend)
        m_anchor = index;
    // Scrolls no further than needed. With ten full rows on screen and row 5 on top, going to row
    // 20 sets the bar to 11, so that row 20 is the last full one.
    const int row = int(index / std::size_t(m_perRow));
    QScrollBar *bar = verticalScrollBar();
    if (row < bar->value())
        bar->setValue(row);
    else if (row >= bar->value() + std::max(1, viewport()->height() / cellHeight()))
        bar->setValue(row - std::max(1, viewport()->height() / cellHeight()) + 1);
    viewport()->update();
}

std::size_t TileView::firstVisible() const
{
    return std::size_t(verticalScrollBar()->value()) * std::size_t(m_perRow);
}

int TileView::visibleRows() const
{
    // One row more than fits whole, for the one cut at the bottom edge.
    return viewport()->height() / cellHeight() + 1;
}

std::size_t TileView::visibleCount() const
{
    const std::size_t first = firstVisible(), count = glyphCount();
    return first >= count ? 0 : std::min(count - first, std::size_t(visibleRows()) * std::size_t(m_perRow));
}

std::vector<table::GlyphBitmap> TileView::glyphs(std::size_t first, std::size_t count) const
{
    std::vector<table::GlyphBitmap> glyphs;
    count = first >= glyphCount() ? 0 : std::min(count, glyphCount() - first);
    const std::size_t size = m_layout.bytes();
    // One copy fetches the whole range; if it fails, each glyph is tried alone, and one that fails
    // is zeroed whole so that no half-read glyph is decoded.
    std::string bytes(count * size, '\0');
    // A file cut since it was mapped reads as zero bytes past its new end.
    if (count && !m_file->copy(m_offset + first * size, bytes.size(), bytes.data()))
        for (std::size_t i = 0; i < count; ++i)
            if (!m_file->copy(m_offset + (first + i) * size, size, bytes.data() + i * size))
                std::fill_n(bytes.begin() + std::ptrdiff_t(i * size), size, '\0');
    for (std::size_t i = 0; i < count; ++i)
        glyphs.push_back(table::DecodeGlyph(bytes, 0, i, m_layout));
    return glyphs;
}

QRect TileView::glyphRect(std::size_t index) const
{
    const std::size_t first = firstVisible();
    const int at = int(index) - int(first);
    // The added m_zoom steps over the gap line before each glyph. With 8 by 8 glyphs, zoom 2, 16 a
    // row and no sideways scroll, the 18th after the first visible is at x = 2 * 18 + 2 = 38, y =
    // 18 + 2 = 20.
    return {(at % m_perRow) * cellWidth() - horizontalScrollBar()->value() + m_zoom,
            (at / m_perRow) * cellHeight() + m_zoom, m_layout.width * m_zoom, m_layout.height * m_zoom};
}

void TileView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Mid));
    const std::size_t first = firstVisible();
    const std::vector<table::GlyphBitmap> shown = glyphs(first, visibleCount());
    if (shown.empty())
        return;
    const int rows = int((shown.size() + std::size_t(m_perRow) - 1) / std::size_t(m_perRow));
    const int w = m_layout.width + 1, h = m_layout.height + 1;
    // One image pixel per glyph dot, plus the gap lines; drawImage does the zooming, so the loops
    // below cost the same at any zoom.
    QImage image(m_perRow * w, rows * h, QImage::Format_Grayscale8);
    image.fill(palette().color(QPalette::Mid).value());
    // The highest colour number maps to 255. With four colours, colour 1 gives the shade 85, drawn
    // as 170 unless inverted.
    const int top = table::ColourCount(m_layout.format) - 1;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const int x0 = int(i % std::size_t(m_perRow)) * w + 1, y0 = int(i / std::size_t(m_perRow)) * h + 1;
        for (int y = 0; y < m_layout.height; ++y) {
            uchar *line = image.scanLine(y0 + y);
            for (int x = 0; x < m_layout.width; ++x) {
                const int shade = std::min(255, shown[i].at(x, y) * 255 / top);
                line[x0 + x] = uchar(m_inverted ? shade : 255 - shade);
            }
        }
    }
    painter.drawImage(QRect(-horizontalScrollBar()->value(), 0, image.width() * m_zoom, image.height() * m_zoom),
                      image);
    const QColor highlight = palette().color(QPalette::Highlight);
    if (selectionCount() > 1) {
        QColor veil = highlight;
        veil.setAlpha(96);
        // The selection may reach far beyond the screen; only its part among the shown glyphs is
        // veiled.
        const std::size_t from = std::max(first, selectionFirst());
        const std::size_t to = std::min(first + shown.size(), selectionFirst() + selectionCount());
        for (std::size_t i = from; i < to; ++i)
            painter.fillRect(glyphRect(i), veil);
    }
    if (m_current >= first && m_current < first + shown.size()) {
        painter.setPen(QPen(highlight, 2));
        painter.drawRect(glyphRect(m_current).adjusted(-1, -1, 1, 1));
    }
}

void TileView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBar();
}

void TileView::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const int column = (at.x() + horizontalScrollBar()->value()) / cellWidth(), row = at.y() / cellHeight();
    const std::size_t index = firstVisible() + std::size_t(row) * std::size_t(m_perRow) + std::size_t(column);
    // Without the column check, a click right of the grid would hit the next row: column 17 of row
    // 0, at 16 a row, is glyph 17.
    if (column >= m_perRow || index >= glyphCount())
        return;
    setCurrent(index, event->modifiers() & Qt::ShiftModifier);
    emit glyphClicked(index);
}

void TileView::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    const bool printable = !text.isEmpty() && text.front().isPrint();
    if (printable && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && m_current < glyphCount()) {
        emit textTyped(m_current, text);
        return;
    }
    const std::ptrdiff_t steps[] = {-1, 1, -m_perRow, m_perRow};
    const int keys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down};
    for (int k = 0; k < 4; ++k)
        if (event->key() == keys[k]) {
            // Signed, so that Up from glyph 5 at 16 a row gives -11 and is refused. The key is
            // used up even then, and the base class does not scroll on it.
            const std::ptrdiff_t to = std::ptrdiff_t(m_current) + steps[k];
            if (to >= 0 && std::size_t(to) < glyphCount()) {
                setCurrent(std::size_t(to), event->modifiers() & Qt::ShiftModifier);
                emit glyphClicked(std::size_t(to));
            }
            return;
        }
    QAbstractScrollArea::keyPressEvent(event);
}

void TileView::scrollContentsBy(int, int)
{
    viewport()->update();
}

void TileView::updateScrollBar()
{
    // Rounded up for a part-filled last row: 100 glyphs at 16 a row make 7 rows, and with 5 on a
    // page the bar runs from 0 to 2.
    const std::size_t rows = (glyphCount() + std::size_t(m_perRow) - 1) / std::size_t(m_perRow);
    const int page = std::max(1, viewport()->height() / cellHeight());
    verticalScrollBar()->setRange(0, int(std::min<std::size_t>(rows > std::size_t(page) ? rows - std::size_t(page) : 0, INT_MAX)));
    verticalScrollBar()->setPageStep(page);
    horizontalScrollBar()->setRange(0, std::max(0, m_perRow * cellWidth() - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}
