/*
 * Sets up a table without visible headers and lets the user resize columns by dragging their right
 * borders in the first row. The mouse handlers share m_resizing: a left press stores the column
 * whose border it hit, moves set that column's width, and the release puts it back to -1. While it
 * is set, moves and the release stay away from the base class. The default sizes are kept in the
 * hidden headers.
 */
#include "widgets/StringGrid.h"

#include "widgets/ViewSizes.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

constexpr int ResizeMargin = 3;

} // namespace

StringGrid::StringGrid(QWidget *parent)
    : CellView(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setTextElideMode(Qt::ElideNone);   // a long text is cut at the border, as in a classic grid
    setShowsSpaces(true);
    setCornerButtonEnabled(false);
    // Without tracking, moves arrive only while a button is held, and the cursor could not change
    // over a border before the press.
    setMouseTracking(true);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
    setDefaultColWidth(ViewSizes[0].cell.width);
    setDefaultRowHeight(ViewSizes[0].cell.height);
}

int StringGrid::DefaultColWidth() const
{
    return horizontalHeader()->defaultSectionSize();
}

int StringGrid::DefaultRowHeight() const
{
    return verticalHeader()->defaultSectionSize();
}

void StringGrid::setDefaultColWidth(int width)
{
    // As in a classic grid, a new default width applies to every column,
    // also those the user has resized.
    horizontalHeader()->setDefaultSectionSize(width);
    for (int col = 0; col < horizontalHeader()->count(); ++col)
        setColumnWidth(col, width);
}

void StringGrid::setDefaultRowHeight(int height)
{
    verticalHeader()->setDefaultSectionSize(height);
    for (int row = 0; row < verticalHeader()->count(); ++row)
        setRowHeight(row, height);
}

void StringGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    CellView::currentChanged(current, previous);
    if (current.isValid() && (current.flags() & Qt::ItemIsEnabled))
        emit cellSelected(current.column(), current.row());
}

void StringGrid::keyPressEvent(QKeyEvent *event)
{
    // Sent before the base class acts, so on an arrow key a directly connected listener still sees
    // the old current cell.
    emit keyDown(event->key(), event->modifiers());
    CellView::keyPressEvent(event);
}

int StringGrid::columnBorderAt(QPoint pos) const
{
    if (rowAt(pos.y()) != 0)
        return -1;
    for (int col = 0; col < model()->columnCount(); ++col) {
        const int right = columnViewportPosition(col) + columnWidth(col);
        // A border at x = 64 is hit from 61 to 67. Where two borders are that close, the column
        // further left in number order wins.
        if (std::abs(pos.x() - right) <= ResizeMargin)
            return col;
    }
    return -1;
}

void StringGrid::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && model()) {
        m_resizing = columnBorderAt(event->position().toPoint());
        if (m_resizing >= 0)
            return;
    }
    QTableView::mousePressEvent(event);
}

void StringGrid::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_resizing >= 0) {
        // The width runs from the column's left edge to the pointer: a column starting at 100 gets
        // 80 with the pointer at 180, and 1 with it at 90.
        setColumnWidth(m_resizing, std::max(1, pos.x() - columnViewportPosition(m_resizing)));
        return;
    }
    if (model())
        viewport()->setCursor(columnBorderAt(pos) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
    QTableView::mouseMoveEvent(event);
}

void StringGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_resizing >= 0) {
        m_resizing = -1;
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

void StringGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt sends the second press of a double click here, not to mousePressEvent; on a border the
    // table must not take it for a double click on a cell.
    if (m_resizing >= 0 || columnBorderAt(event->position().toPoint()) >= 0)
        return;
    QTableView::mouseDoubleClickEvent(event);
}
