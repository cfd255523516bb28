#pragma once

#include "model/Bookmarks.h"
#include "widgets/CellView.h"

class BookmarkModel;
class QKeyEvent;

// The bookmark list as a classic two-column value-list editor: a title row,
// the editor always open on the current cell, and keys that add and remove
// rows. An empty list shows as one blank row, which joins the list only
// when something is typed into it.
class ValueListEditor : public CellView
{
    Q_OBJECT

public:
    ValueListEditor(BookmarkModel *list, QWidget *parent);

    BookmarkModel *list() const { return m_list; }

    // Down past the last row, Insert, Ctrl+Delete, and Esc taking back the
    // current row's edit.
    bool viewKey(const QKeyEvent *event) override;

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void showEvent(QShowEvent *event) override;

private:
    bool addressEmpty(int row) const;
    void addRowAt(int row, int column);
    void keepCurrentRow();
    bool takeBackCurrentRow();
    bool leaveList(bool forward);

    BookmarkModel *m_list;
    // The current row as it was when it became current, for Esc.
    int m_keptRow = -1;
    table::Bookmark m_kept;
};
