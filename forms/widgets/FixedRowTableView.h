#pragma once

#include "widgets/ViewSizes.h"

#include <QAbstractItemView>

class QHeaderView;

// A table of a flat model whose rows all have one height: columns under a
// header, cells drawn and edited by the item delegate, selection and
// keyboard as in a QTableView. It keeps nothing for each row, so a model of
// millions of rows costs no more to show than one of ten; a QTableView's
// row header measures and records every row, even hidden. The vertical
// scroll bar counts rows.
class FixedRowTableView : public QAbstractItemView
{
    Q_OBJECT

public:
    explicit FixedRowTableView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;

    QHeaderView *horizontalHeader() const { return m_header; }
    void setColumnWidth(int column, int width);
    int rowHeight() const { return m_rowHeight; }
    void setRowHeight(int height);

    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint &point) const override;
    void reset() override;

    // What is typed in the current cell's open editor goes to the model; the
    // editor stays open.
    void commitCurrentEdit();

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex &index) const override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    void initViewItemOption(QStyleOptionViewItem *option) const override;

    void paintEvent(QPaintEvent *event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    QSize viewportSizeHint() const override;

private:
    int rowCount() const;
    int columnCount() const;
    // The row at a height in the viewport, which may lie above or below it,
    // and the first row shown.
    qint64 rowAtY(int y) const;
    int firstRow() const;
    // Rows the viewport shows whole, at least one.
    int rowsShown() const;
    // The width the columns need: a last section that stretches needs only
    // its least size, whatever the header has stretched it to so far.
    int columnsWidth() const;
    void rowsChanged();

    QHeaderView *m_header;
    int m_rowHeight = ListRowHeight;
    bool m_updatingGeometries = false;
};
