#pragma once

#include "widgets/CellView.h"

// A grid of text cells in the manner of a classic string grid: the first row
// and column are fixed labels (cells the model leaves disabled), every
// column and row has one default size, the editor is always open on the
// current cell, and the columns are resized by dragging their border in the
// top row.
class StringGrid : public CellView
{
    Q_OBJECT

public:
    explicit StringGrid(QWidget *parent = nullptr);

    int DefaultColWidth() const;
    int DefaultRowHeight() const;
    void setDefaultColWidth(int width);
    void setDefaultRowHeight(int height);

signals:
    // A data cell became the current cell, by mouse, keyboard or code.
    void cellSelected(int col, int row);
    // A key press reached the grid itself.
    void keyDown(int key, Qt::KeyboardModifiers modifiers);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    int columnBorderAt(QPoint pos) const;

    int m_resizing = -1;
};
