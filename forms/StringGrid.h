#pragma once

#include <QKeySequence>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

// The in-place editor of a cell. It accepts only characters that a cell can
// hold (see Cp1250), takes no drops (a file dropped on the grid is for the
// window, not text for the cell), and leaves the window's shortcuts to the
// window even where a line edit would keep them (Ctrl+A, Ctrl+Z, Ctrl+X...).
class CellEditor : public QLineEdit
{
    Q_OBJECT

public:
    CellEditor(const QList<QKeySequence> &reserved, QWidget *parent);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool isReserved(const QKeyEvent *event) const;

    const QList<QKeySequence> &m_reserved;
};

// Creates CellEditors and writes each keystroke straight into the model, so
// a command run while the user is typing sees what was typed.
class CellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    CellDelegate(const QList<QKeySequence> &reserved, QObject *parent);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    const QList<QKeySequence> &m_reserved;
};

// A table view whose editor is always open on the current cell (a
// CellEditor, each keystroke going straight into the model).
class CellView : public QTableView
{
    Q_OBJECT

public:
    explicit CellView(QWidget *parent = nullptr);

    // Keys the editor must leave to the window.
    void setReservedShortcuts(const QList<QKeySequence> &keys);

    // The editor open on the current cell, if any.
    QLineEdit *cellEditor() const { return m_editor; }

    // Opens the editor on the current cell (after a command closed it).
    void showEditor();

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = {}) override;
    void focusInEvent(QFocusEvent *event) override;
    void reset() override;

    const QList<QKeySequence> &reservedShortcuts() const { return m_reserved; }

private:
    friend class CellDelegate;

    QList<QKeySequence> m_reserved;
    QPointer<QLineEdit> m_editor;
    bool m_changingCurrent = false;
};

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
