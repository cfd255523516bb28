/*
 * Shows a table whose rows all have one height, so a row's place comes from arithmetic and no
 * position is stored per row. The vertical scroll bar's value is the number of the first row
 * shown, not a pixel offset; rowAtY() and visualRect() convert between rows and pixels from it,
 * and the painting loop visits only the rows in the area to redraw. Columns take their places from
 * a horizontal header, whose offset follows the horizontal bar. updateGeometries() places the
 * header and sets both bars' ranges, so it has to run after a change of row count, row height or
 * column width.
 */
#include "widgets/FixedRowTableView.h"

#include <QHeaderView>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>

#include <algorithm>
#include <climits>

namespace {

// Rows far from the viewport still get a place, kept within what a QRect
// can hold.
constexpr qint64 FarAway = 1 << 28;

// Rounds down, where C++ division rounds towards zero. With rows of 20 pixels, y = -5 gives -1 and
// not 0, so a point just above the viewport belongs to the row before the first one shown.
qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

} // namespace

FixedRowTableView::FixedRowTableView(QWidget *parent)
    : QAbstractItemView(parent), m_header(new QHeaderView(Qt::Horizontal, this))
{
    m_header->setSectionsClickable(false);
    m_header->setHighlightSections(false);
    // A new width changes the horizontal range and moves the columns after it, so the cells are
    // laid out and drawn again.
    connect(m_header, &QHeaderView::sectionResized, this, [this] {
        updateGeometries();
        viewport()->update();
    });
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollMode(ScrollPerPixel);
    // A table view's defaults: Tab goes from cell to cell, typing edits.
    setTabKeyNavigation(true);
    setEditTriggers(editTriggers() | AnyKeyPressed);
}

void FixedRowTableView::setModel(QAbstractItemModel *newModel)
{
    if (QAbstractItemModel *old = model())
        disconnect(old, nullptr, this, nullptr);
    QAbstractItemView::setModel(newModel);
    m_header->setModel(newModel);
    if (newModel) {
        // The base class lays the view out again after a reset, not when
        // rows come or go: the scroll range follows the count here.
        connect(newModel, &QAbstractItemModel::rowsInserted, this, &FixedRowTableView::rowsChanged);
        connect(newModel, &QAbstractItemModel::rowsRemoved, this, &FixedRowTableView::rowsChanged);
    }
    updateGeometries();
}

void FixedRowTableView::setColumnWidth(int column, int width)
{
    m_header->resizeSection(column, width);
}

// Writes what the open editor holds into the model and leaves the editor open. Without an editor
// on the current cell it does nothing.
void FixedRowTableView::commitCurrentEdit()
{
    if (QWidget *editor = indexWidget(currentIndex()))
        commitData(editor);
}

void FixedRowTableView::setRowHeight(int height)
{
    // rowAtY() and rowsShown() divide by the height, so it must never be zero.
    m_rowHeight = std::max(1, height);
    updateGeometries();
    viewport()->update();
}

int FixedRowTableView::rowCount() const
{
    return model() ? model()->rowCount(rootIndex()) : 0;
}

int FixedRowTableView::columnCount() const
{
    return model() ? model()->columnCount(rootIndex()) : 0;
}

int FixedRowTableView::firstRow() const
{
    return verticalScrollBar()->value();
}

// The result is not bounded by the model: it may be negative or past the last row, and callers
// must check or clamp it. With first row 100 and a height of 20, y = 45 gives 102 and y = -5 gives
// 99.
qint64 FixedRowTableView::rowAtY(int y) const
{
    return firstRow() + floorDiv(y, m_rowHeight);
}

// Counts whole rows only: 110 pixels at 20 a row make 5, and the half row below is left out. The
// minimum of one keeps Page Up and Page Down moving in a viewport lower than a row.
int FixedRowTableView::rowsShown() const
{
    return std::max(1, viewport()->height() / m_rowHeight);
}

void FixedRowTableView::reset()
{
    QAbstractItemView::reset();
    rowsChanged();
}

void FixedRowTableView::rowsChanged()
{
    updateGeometries();
    viewport()->update();
}

QRect FixedRowTableView::visualRect(const QModelIndex &index) const
{
    if (!index.isValid() || index.parent() != rootIndex() || m_header->isSectionHidden(index.column()))
        return {};
    // Worked out in 64 bits, then clamped. Row 200,000,000 at 20 pixels lies 4,000,000,000 pixels
    // down, more than an int holds; it is placed at 268,435,456 instead, still on the right side
    // of the viewport.
    const qint64 y = std::clamp(qint64(index.row() - firstRow()) * m_rowHeight, -FarAway, FarAway);
    return {m_header->sectionViewportPosition(index.column()), int(y),
            m_header->sectionSize(index.column()), m_rowHeight};
}

void FixedRowTableView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!index.isValid() || index.parent() != rootIndex())
        return;
    const int row = index.row();
    const int shown = rowsShown();
    int first = firstRow();
    switch (hint) {
    case PositionAtTop:
        first = row;
        break;
    case PositionAtBottom:
        first = row - shown + 1;
        break;
    case PositionAtCenter:
        first = row - shown / 2;
        break;
    // Scrolls as little as it can. With 5 rows shown from row 10, row 12 moves nothing, and row 17
    // makes 13 the first row, so that 17 is the last whole one.
    case EnsureVisible:
        if (row < first)
            first = row;
        else if (row >= first + shown)
            first = row - shown + 1;
        break;
    }
    // The bar keeps the value within its range, so first may be out of bounds here: centring row 2
    // among 10 shown asks for -3 and gets 0.
    verticalScrollBar()->setValue(first);

    // The column as far as it fits, its start first.
    const int left = m_header->sectionPosition(index.column());
    const int right = left + m_header->sectionSize(index.column());
    const int width = viewport()->width();
    QScrollBar *bar = horizontalScrollBar();
    if (right > bar->value() + width)
        bar->setValue(right - width);
    // This check comes second so that the start wins when the column is wider than the viewport.
    // For a column from 300 to 700 in a viewport of 200, the step above goes to 500 and this one
    // back to 300.
    if (left < bar->value())
        bar->setValue(left);
}

QModelIndex FixedRowTableView::indexAt(const QPoint &point) const
{
    const qint64 row = rowAtY(point.y());
    const int column = m_header->logicalIndexAt(point.x());
    // Points below the last row or beside the last column belong to no cell. The row is checked
    // before it is narrowed to int.
    if (row < 0 || row >= rowCount() || column < 0)
        return {};
    return model()->index(int(row), column, rootIndex());
}

// Works out the target without regard to the table's edges, then clamps it in the last step. A
// move past an edge thus stays at the edge; only MovePrevious and MoveNext go on to another row.
QModelIndex FixedRowTableView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const int rows = rowCount(), columns = columnCount();
    if (rows == 0 || columns == 0)
        return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return model()->index(0, 0, rootIndex());
    qint64 row = current.row();
    int column = current.column();
    switch (action) {
    case MoveUp:
        --row;
        break;
    case MoveDown:
        ++row;
        break;
    case MovePageUp:
        row -= rowsShown();
        break;
    case MovePageDown:
        row += rowsShown();
        break;
    case MoveHome:
        column = 0;
        if (modifiers & Qt::ControlModifier)
            row = 0;
        break;
    case MoveEnd:
        column = columns - 1;
        if (modifiers & Qt::ControlModifier)
            row = rows - 1;
        break;
    case MoveLeft:
        --column;
        break;
    case MoveRight:
        ++column;
        break;
    case MovePrevious:
        // From the first column this wraps to the end of the row above. In the table's first cell
        // the column becomes -1, and the clamp below brings it back to 0.
        if (--column < 0 && row > 0) {
            column = columns - 1;
            --row;
        }
        break;
    case MoveNext:
        if (++column >= columns && row < rows - 1) {
            column = 0;
            ++row;
        }
        break;
    }
    // Page Down from row 95 of 100, with 10 shown, asks for 105 and gets 99.
    return model()->index(int(std::clamp<qint64>(row, 0, rows - 1)), std::clamp(column, 0, columns - 1),
                          rootIndex());
}

int FixedRowTableView::horizontalOffset() const
{
    return horizontalScrollBar()->value();
}

int FixedRowTableView::verticalOffset() const
{
    // In pixels, unlike the bar's value, and capped at the largest int.
    return int(std::min(qint64(firstRow()) * m_rowHeight, qint64(INT_MAX)));
}

bool FixedRowTableView::isIndexHidden(const QModelIndex &index) const
{
    return m_header->isSectionHidden(index.column());
}

void FixedRowTableView::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    const int rows = rowCount(), columns = columnCount();
    if (!selectionModel() || rows == 0 || columns == 0)
        return;
    const QRect area = rect.normalized();
    const auto rowAt = [&](int y) { return int(std::clamp<qint64>(rowAtY(y), 0, rows - 1)); };
    // A drag may begin or end beside the columns, where the header finds none; each side then
    // falls back to the outermost column given for it.
    const auto columnAt = [&](int x, int outside) {
        const int column = m_header->logicalIndexAt(x);
        return column < 0 ? outside : column;
    };
    int left = columnAt(area.left(), 0), right = columnAt(area.right(), columns - 1);
    if (selectionBehavior() == SelectRows) {
        left = 0;
        right = columns - 1;
    }
    // Column numbers can run against their order on screen, as in a right-to-left layout, and the
    // range needs the smaller one first.
    const QModelIndex topLeft = model()->index(rowAt(area.top()), std::min(left, right), rootIndex());
    const QModelIndex bottomRight = model()->index(rowAt(area.bottom()), std::max(left, right), rootIndex());
    selectionModel()->select(QItemSelection(topLeft, bottomRight), command);
}

QRegion FixedRowTableView::visualRegionForSelection(const QItemSelection &selection) const
{
    // Only what is in sight: a selection may span millions of rows.
    const int first = firstRow();
    // One more than the whole rows, to take in a row cut by the bottom edge: with 5 shown from row
    // 10, a selection of rows 0 to 1,000,000 is cut to 10 to 15.
    const int last = first + rowsShown();
    QRegion region;
    for (const QItemSelectionRange &range : selection) {
        if (range.parent() != rootIndex() || range.bottom() < first || range.top() > last)
            continue;
        const int top = std::max(range.top(), first), bottom = std::min(range.bottom(), last);
        const int left = m_header->sectionViewportPosition(range.left());
        const int right = m_header->sectionViewportPosition(range.right()) + m_header->sectionSize(range.right());
        region += QRect(left, (top - first) * m_rowHeight, right - left, (bottom - top + 1) * m_rowHeight);
    }
    return region;
}

void FixedRowTableView::initViewItemOption(QStyleOptionViewItem *option) const
{
    QAbstractItemView::initViewItemOption(option);
    // The highlight of a selected cell then covers its icon as well as its text.
    option->showDecorationSelected = true;
}

void FixedRowTableView::paintEvent(QPaintEvent *event)
{
    const int rows = rowCount(), columns = columnCount();
    QPainter painter(viewport());
    QStyleOptionViewItem base;
    initViewItemOption(&base);
    const QRect area = event->rect();
    const int first = firstRow();
    const int top = int(std::clamp<qint64>(rowAtY(area.top()), 0, rows));
    // One past the last row to draw. For an area from y = 30 to 69 with rows of 20 and first row
    // 0, top is 1 and bottom is 4, so rows 1 to 3 are drawn.
    const int bottom = int(std::clamp<qint64>(rowAtY(area.bottom()) + 1, 0, rows));
    const QModelIndex current = currentIndex();
    const bool focus = hasFocus() || viewport()->hasFocus();
    const QColor gridColour = QColor::fromRgba(
        QRgb(style()->styleHint(QStyle::SH_Table_GridLineColor, &base, this)));
    constexpr int Grid = 1;

    for (int row = top; row < bottom; ++row) {
        const int y = (row - first) * m_rowHeight;
        for (int column = 0; column < columns; ++column) {
            if (m_header->isSectionHidden(column))
                continue;
            const QModelIndex index = model()->index(row, column, rootIndex());
            QStyleOptionViewItem option = base;
            // The cell gives up its last pixel on the right and at the bottom, where the grid
            // lines go.
            option.rect = QRect(m_header->sectionViewportPosition(column), y,
                                m_header->sectionSize(column) - Grid, m_rowHeight - Grid);
            if (!option.rect.intersects(area))
                continue;
            if (selectionModel() && selectionModel()->isSelected(index))
                option.state |= QStyle::State_Selected;
            // The model's flags count only while the view itself is enabled; in a disabled view
            // every cell stays disabled.
            if (option.state & QStyle::State_Enabled) {
                const bool enabled = model()->flags(index) & Qt::ItemIsEnabled;
                option.state.setFlag(QStyle::State_Enabled, enabled);
                option.palette.setCurrentColorGroup(enabled ? QPalette::Normal : QPalette::Disabled);
            }
            if (focus && index == current)
                option.state |= QStyle::State_HasFocus;
            // The row panel has to come before the delegate, which paints the cell over it.
            style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &option, &painter, this);
            itemDelegateForIndex(index)->paint(&painter, option, index);
        }
    }

    // The grid: a line under each row and after each column drawn.
    painter.setPen(gridColour);
    // Where the columns end in the viewport, so that row lines do not run into the empty space
    // beside them: columns 500 wide scrolled by 100 end at 400. The height below does the same for
    // the column lines.
    const int width = m_header->length() - m_header->offset();
    const int height = (bottom - first) * m_rowHeight;
    for (int row = top; row < bottom; ++row) {
        const int y = (row - first + 1) * m_rowHeight - Grid;
        painter.drawLine(area.left(), y, std::min(area.right(), width), y);
    }
    for (int column = 0; column < columns; ++column) {
        if (m_header->isSectionHidden(column))
            continue;
        const int x = m_header->sectionViewportPosition(column) + m_header->sectionSize(column) - Grid;
        painter.drawLine(x, area.top(), x, std::min(area.bottom(), height));
    }
}

void FixedRowTableView::updateGeometries()
{
    // Changing the margins, the header or the bars can resize the viewport or a section, which
    // leads back here. The flag lets the outer call finish alone.
    if (m_updatingGeometries)
        return;
    m_updatingGeometries = true;
    const int headerHeight = m_header->isHidden()
                                 ? 0
                                 : std::clamp(m_header->sizeHint().height(), m_header->minimumHeight(),
                                              m_header->maximumHeight());
    // Makes the strip above the viewport that the header fills. The viewport's geometry is read
    // only afterwards, when it already leaves that room.
    setViewportMargins(0, headerHeight, 0, 0);
    const QRect place = viewport()->geometry();
    m_header->setGeometry(place.left(), place.top() - headerHeight, place.width(), headerHeight);

    // The bars are decided on sizes that do not wait for either: the
    // columns' own width (the header stretches its last section later, in
    // a timer), and the whole viewport when everything fits in it. Sizes
    // that change as a bar shows would make the bars show and hide each
    // other without end.
    const int width = columnsWidth();
    QSize room = place.size();
    // The viewport's size with no bars shown. If it is 400 by 300, columns 390 wide and 14 rows of
    // 20 pixels fit, even while a vertical bar leaves only 385 in width.
    const QSize largest = maximumViewportSize();
    if (largest.width() >= width && largest.height() >= rowCount() * m_rowHeight)
        room = largest;
    const int shown = std::max(1, room.height() / m_rowHeight);
    QScrollBar *vertical = verticalScrollBar();
    vertical->setSingleStep(1);
    vertical->setPageStep(shown);
    // The last value puts the last row at the bottom: 100 rows with 15 shown give 0 to 85. When
    // rows go, the smaller range also pulls the value back.
    vertical->setRange(0, std::max(0, rowCount() - shown));

    QScrollBar *horizontal = horizontalScrollBar();
    horizontal->setSingleStep(m_rowHeight);
    horizontal->setPageStep(room.width());
    horizontal->setRange(0, std::max(0, width - room.width()));
    m_header->setOffset(horizontal->value());
    m_updatingGeometries = false;
    // The base class places open editors by visualRect(), so it runs once the header and the bars
    // are settled.
    QAbstractItemView::updateGeometries();
}

// The width the columns need whatever the viewport's size. A stretched last section counts only
// with its minimum: sections of 100 and 150, then one stretched to 400 with a minimum of 30, give
// 280. With no column visible the result is 0.
int FixedRowTableView::columnsWidth() const
{
    if (!m_header->stretchLastSection())
        return m_header->length();
    int width = 0;
    int last = -1;
    // The section that stretches is the last visible one on screen, so the search goes by visual
    // position and passes over hidden sections.
    for (int visual = m_header->count() - 1; visual >= 0; --visual)
        if (!m_header->isSectionHidden(m_header->logicalIndex(visual))) {
            last = visual;
            break;
        }
    for (int visual = 0; visual < last; ++visual) {
        const int logical = m_header->logicalIndex(visual);
        if (!m_header->isSectionHidden(logical))
            width += m_header->sectionSize(logical);
    }
    return last < 0 ? 0 : width + m_header->minimumSectionSize();
}

void FixedRowTableView::scrollContentsBy(int dx, int dy)
{
    if (dx != 0)
        m_header->setOffset(horizontalScrollBar()->value());
    // dy comes in the bar's unit, rows, and is handed on in pixels: going from row 10 to 13 gives
    // -3, which is -60 at 20 pixels a row.
    QAbstractItemView::scrollContentsBy(dx, dy * m_rowHeight);
}

QSize FixedRowTableView::viewportSizeHint() const
{
    // Asks for ten rows at most, so a long table does not ask for a huge window.
    return {m_header->length(), std::min(rowCount(), 10) * m_rowHeight};
}
