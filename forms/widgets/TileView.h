#pragma once

#include "tiles/Tiles.h"

#include <QAbstractScrollArea>

#include <cstddef>
#include <vector>

namespace table {
class MappedFile;
}

// A file's bytes as a game's font: glyphs of a tile layout from an offset,
// so many a row, in greys (colour 0 white, or black when inverted), zoomed.
// Only the glyphs on screen are ever read and decoded, so a file of any
// size scrolls as lightly as a small one; bytes another program cut from the
// file are drawn as paper, never read. A click makes a glyph current
// (glyphClicked); a click or an arrow with Shift held selects the glyphs from
// the one current before; typing text over the view hands it on with the
// current glyph (textTyped).
class TileView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit TileView(QWidget *parent = nullptr);

    // The file the glyphs are read from, or null; the view keeps the pointer.
    void setFile(const table::MappedFile *file);
    void setGlyphLayout(const table::GlyphLayout &layout, std::size_t offset);
    void setGlyphsPerRow(int glyphs);
    void setZoom(int zoom);
    void setInverted(bool inverted);

    const table::GlyphLayout &glyphLayout() const { return m_layout; }
    std::size_t offset() const { return m_offset; }
    int glyphsPerRow() const { return m_perRow; }
    int zoom() const { return m_zoom; }
    bool inverted() const { return m_inverted; }
    std::size_t glyphCount() const;

    std::size_t current() const { return m_current; }
    // Makes glyph `index` current and scrolls it into sight; `extend`
    // selects from the glyph where the selection began to it.
    void setCurrent(std::size_t index, bool extend = false);
    // The selected glyphs: the first and how many (at least the current one).
    std::size_t selectionFirst() const { return std::min(m_anchor, m_current); }
    std::size_t selectionCount() const { return std::max(m_anchor, m_current) - selectionFirst() + 1; }
    // The glyphs on screen: the first and how many (the last row may be cut).
    std::size_t firstVisible() const;
    std::size_t visibleCount() const;
    // Glyphs read through the guarded copy: those past what the file now
    // holds come back blank.
    std::vector<table::GlyphBitmap> glyphs(std::size_t first, std::size_t count) const;
    // Where glyph `index` is drawn, in the viewport.
    QRect glyphRect(std::size_t index) const;

signals:
    void glyphClicked(std::size_t index);
    void textTyped(std::size_t index, const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int cellWidth() const { return (m_layout.width + 1) * m_zoom; }
    int cellHeight() const { return (m_layout.height + 1) * m_zoom; }
    int visibleRows() const;
    void updateScrollBar();

    const table::MappedFile *m_file = nullptr;
    table::GlyphLayout m_layout;
    std::size_t m_offset = 0;
    int m_perRow = 16;
    int m_zoom = 2;
    bool m_inverted = false;
    std::size_t m_current = 0;
    std::size_t m_anchor = 0;   // where the selection began
};
