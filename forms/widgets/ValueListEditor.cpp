#include "widgets/ValueListEditor.h"

#include "models/BookmarkModel.h"
#include "models/CellRoles.h"
#include "widgets/DesktopColour.h"
#include "widgets/ViewSizes.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace {

// The list as the editor shows it: its rows, or one blank row when it is
// empty. The blank row is not a bookmark: it joins the list when something
// is typed into it, keeping its place and the editor open on it. While the
// list empties, the blank row stands after the list's rows for a moment, so
// that no row changes its text unannounced.
class BlankRowModel : public QAbstractTableModel
{
public:
    BlankRowModel(BookmarkModel *list, QObject *parent)
        : QAbstractTableModel(parent), m_list(list)
    {
        showList();
        connect(list, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
                    emit dataChanged(index(topLeft.row(), topLeft.column()),
                                     index(bottomRight.row(), bottomRight.column()), roles);
                });
        connect(list, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
        // The blank row is typed in the list's encoding too.
        connect(list, &BookmarkModel::encodingChanged, this, [this] {
            if (m_blankRow >= 0)
                emit dataChanged(index(m_blankRow, 0), index(m_blankRow, columnCount() - 1), {CellRole::Encoding});
        });
        connect(list, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
        connect(list, &QAbstractItemModel::modelReset, this, [this] {
            showList();
            endResetModel();
        });
        connect(list, &QAbstractItemModel::rowsAboutToBeInserted, this,
                [this](const QModelIndex &, int first, int last) {
                    if (m_blankRow < 0)
                        beginInsertRows({}, first, last);
                });
        connect(list, &QAbstractItemModel::rowsInserted, this, &BlankRowModel::listRowsInserted);
        connect(list, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                [this](const QModelIndex &, int first, int last) {
                    const int count = m_list->rowCount();
                    if (last - first + 1 == count) {
                        beginInsertRows({}, count, count);
                        m_rows = count + 1;
                        m_blankRow = count;
                        endInsertRows();
                    }
                    beginRemoveRows({}, first, last);
                });
        connect(list, &QAbstractItemModel::rowsRemoved, this, [this] {
            showList();
            endRemoveRows();
        });
    }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_rows; }

    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : m_list->columnCount();
    }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid))
            return {};
        if (index.row() == m_blankRow) {
            if (role == CellRole::Encoding)
                return int(m_list->encoding());   // what is typed into it
            if (role == CellRole::RefusedCharacters || role == CellRole::RefusalReason)
                return BookmarkModel::refusal(index.column(), role);
            return role == Qt::DisplayRole || role == Qt::EditRole ? QVariant(QString()) : QVariant();
        }
        return m_list->index(index.row(), index.column()).data(role);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override
    {
        return m_list->headerData(section, orientation, role);
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override
    {
        if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
            return false;
        if (index.row() == m_blankRow) {
            if (value.toString().isEmpty())
                return true;
            m_list->insertRows(0, 1);
        }
        return m_list->setData(m_list->index(index.row(), index.column()), value, role);
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? QAbstractTableModel::flags(index) | Qt::ItemIsEditable : Qt::NoItemFlags;
    }

private:
    void showList()
    {
        m_rows = std::max(1, m_list->rowCount());
        m_blankRow = m_list->rowCount() == 0 ? 0 : -1;
    }

    void listRowsInserted(const QModelIndex &, int, int last)
    {
        if (m_blankRow < 0) {
            showList();
            endInsertRows();
            return;
        }
        // The blank row becomes the list's first row, in its place (the
        // current cell stays on it), and the other new rows come after it.
        if (last > 0) {
            beginInsertRows({}, 1, last);
            m_rows = last + 1;
            endInsertRows();
        }
        showList();
        if (m_list->list().front() != table::Bookmark{})
            emit dataChanged(index(0, 0), index(0, columnCount() - 1), {Qt::DisplayRole, Qt::EditRole});
    }

    BookmarkModel *m_list;
    int m_rows = 1;
    int m_blankRow = 0;   // -1: none
};

} // namespace

ValueListEditor::ValueListEditor(BookmarkModel *list, QWidget *parent)
    : CellView(parent), m_list(list)
{
    // Enter, and an Esc with no edit to take back, belong to the window (its
    // OK and cancel buttons).
    setPassesEnterAndEsc(true);
    setModel(new BlankRowModel(list, this));
    setFrameShape(QFrame::Box);
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(ListRowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    // The title row: flat, in the desktop colour, one row high; the user
    // resizes the columns by dragging its borders.
    QHeaderView *titles = horizontalHeader();
    titles->setMinimumSectionSize(1);
    titles->setHighlightSections(false);
    titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    titles->setFixedHeight(ListRowHeight);
    for (int col = 0; col < int(std::size(ListColumnWidths)); ++col)
        setColumnWidth(col, ListColumnWidths[col]);

    // A list changed in shape (an open, a cancel, a row added or deleted)
    // starts the take-back afresh; after a reset the first row is current.
    connect(list, &QAbstractItemModel::rowsInserted, this, &ValueListEditor::keepCurrentRow);
    connect(list, &QAbstractItemModel::rowsRemoved, this, &ValueListEditor::keepCurrentRow);
    connect(model(), &QAbstractItemModel::modelReset, this, [this] {
        setCurrentIndex(model()->index(0, 0));
        keepCurrentRow();
    });
    setCurrentIndex(model()->index(0, 0));
}

void ValueListEditor::showEvent(QShowEvent *event)
{
    // The title row's look comes from a style sheet, whose parser and style
    // would cost the program's start memory and time for a window that is
    // hidden then: it is set when the list is first shown.
    QHeaderView *titles = horizontalHeader();
    if (titles->styleSheet().isEmpty())
        titles->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: %1; border: 0;"
                                             " border-right: 1px solid palette(mid);"
                                             " border-bottom: 1px solid palette(mid); padding: 0 2px; }")
                                  .arg(DesktopColour.name()));
    CellView::showEvent(event);
}

bool ValueListEditor::addressEmpty(int row) const
{
    return row >= m_list->rowCount() || m_list->list()[std::size_t(row)].address.empty();
}

void ValueListEditor::addRowAt(int row, int column)
{
    m_list->insertRows(row, 1);
    setCurrentIndex(model()->index(row, column));
}

bool ValueListEditor::viewKey(const QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return false;
    const int row = current.row();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Down:
        // Down past the last row adds a row, but never after a row with no
        // address yet.
        if (modifiers != Qt::NoModifier || row != model()->rowCount() - 1 || addressEmpty(row))
            return false;
        addRowAt(row + 1, current.column());
        return true;
    case Qt::Key_Insert:
        if (modifiers != Qt::NoModifier || addressEmpty(row))
            return false;
        addRowAt(row, current.column());
        return true;
    case Qt::Key_Delete:
        if (modifiers != Qt::ControlModifier)
            return false;
        if (row < m_list->rowCount())
            m_list->removeRows(row, 1);
        return true;
    case Qt::Key_Escape:
        return modifiers == Qt::NoModifier && takeBackCurrentRow();
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        // Tab past the last cell, and Shift+Tab before the first, leave the
        // list for the window's next control, as in any dialog; wrapping
        // round would put the next key over the first address.
        const bool forward = event->key() == Qt::Key_Tab && modifiers == Qt::NoModifier;
        const bool atEnd = forward ? row == model()->rowCount() - 1 && current.column() == model()->columnCount() - 1
                                   : row == 0 && current.column() == 0;
        return atEnd && leaveList(forward);
    }
    default:
        return false;
    }
}

bool ValueListEditor::leaveList(bool forward)
{
    // The focus chain from the list itself, passing over what lies in it
    // (its editor, its scroll bars).
    for (QWidget *next = this;;) {
        next = forward ? next->nextInFocusChain() : next->previousInFocusChain();
        if (next == this)
            return false;
        if (!isAncestorOf(next) && next->isVisibleTo(window()) && next->isEnabled()
            && (next->focusPolicy() & Qt::TabFocus) && next->window() == window()) {
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
}

void ValueListEditor::keepCurrentRow()
{
    m_keptRow = currentIndex().row();
    m_kept = m_keptRow >= 0 && m_keptRow < m_list->rowCount() ? m_list->list()[std::size_t(m_keptRow)]
                                                              : table::Bookmark{};
}

bool ValueListEditor::takeBackCurrentRow()
{
    const int row = currentIndex().row();
    if (row != m_keptRow || row >= m_list->rowCount() || m_list->list()[std::size_t(row)] == m_kept)
        return false;
    m_list->setRow(row, m_kept);
    return true;
}

void ValueListEditor::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    CellView::currentChanged(current, previous);
    if (current.row() != m_keptRow)
        keepCurrentRow();
}
