#include "StringGrid.h"

#include "Cp1250.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QValidator>

namespace {

// Refuses any character a cell cannot hold, rather than storing it as "?".
class Cp1250Validator : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int &) const override
    {
        return Cp1250::canEncode(input) ? Acceptable : Invalid;
    }
};

constexpr int ResizeMargin = 3;

} // namespace

CellEditor::CellEditor(const QList<QKeySequence> &reserved, QWidget *parent)
    : QLineEdit(parent), m_reserved(reserved)
{
    setFrame(false);
    setAcceptDrops(false);
    setValidator(new Cp1250Validator(this));
}

bool CellEditor::isReserved(const QKeyEvent *event) const
{
    const QKeySequence pressed(event->keyCombination());
    return m_reserved.contains(pressed);
}

bool CellEditor::event(QEvent *event)
{
    // Not accepting the override lets the window's shortcut fire.
    if (event->type() == QEvent::ShortcutOverride && isReserved(static_cast<QKeyEvent *>(event))) {
        event->ignore();
        return true;
    }
    return QLineEdit::event(event);
}

void CellEditor::keyPressEvent(QKeyEvent *event)
{
    // A reserved key whose command is switched off (undo with nothing to
    // undo) still must not act on the text.
    if (isReserved(event)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

CellDelegate::CellDelegate(const QList<QKeySequence> &reserved, QObject *parent)
    : QStyledItemDelegate(parent), m_reserved(reserved)
{
}

QWidget *CellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    Q_UNUSED(option);
    Q_UNUSED(index);
    auto *editor = new CellEditor(m_reserved, parent);
    connect(editor, &QLineEdit::textEdited, this, [this, editor] {
        emit const_cast<CellDelegate *>(this)->commitData(editor);
    });
    if (auto *view = qobject_cast<CellView *>(this->parent()))
        view->m_editor = editor;
    return editor;
}

void CellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *line = static_cast<QLineEdit *>(editor);
    const QString text = index.data(Qt::EditRole).toString();
    // Setting the same text again would throw away the cursor position.
    if (line->text() != text)
        line->setText(text);
    // A text longer than a line edit holds shows cut; a keystroke would write
    // the cut text back over the whole, so such a cell is not edited here.
    line->setReadOnly(text.size() > line->maxLength());
}

void CellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                const QModelIndex &index) const
{
    model->setData(index, static_cast<QLineEdit *>(editor)->text(), Qt::EditRole);
}

bool CellDelegate::eventFilter(QObject *object, QEvent *event)
{
    // The editor stays open on the current cell: losing the focus does not
    // close it, and as every keystroke is already in the cell, Enter and Esc
    // have nothing to submit or take back.
    switch (event->type()) {
    case QEvent::FocusOut:
        return false;
    case QEvent::KeyPress:
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Enter:
        case Qt::Key_Return:
        case Qt::Key_Escape:
            return true;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

void CellDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // A cell shows a few dozen characters at most, but drawing and sizing lay
    // out the whole text: one 64 MiB line in a file would stall every paint.
    constexpr qsizetype MaxShown = 1024;
    if (option->text.size() > MaxShown)
        option->text.truncate(MaxShown);
    if (!(index.flags() & Qt::ItemIsEnabled)) {
        // Labels: centred, and in the ordinary text colour, not greyed out.
        option->displayAlignment = Qt::AlignCenter;
        option->palette.setColor(QPalette::Disabled, QPalette::Text,
                                 option->palette.color(QPalette::Active, QPalette::WindowText));
    }
}

CellView::CellView(QWidget *parent)
    : QTableView(parent)
{
    setItemDelegate(new CellDelegate(m_reserved, this));
    setEditTriggers(AllEditTriggers);
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectItems);
    setTabKeyNavigation(true);
    setWordWrap(false);
}

void CellView::setReservedShortcuts(const QList<QKeySequence> &keys)
{
    m_reserved = keys;
}

void CellView::showEditor()
{
    const QModelIndex current = currentIndex();
    if (!m_editor && current.isValid() && (current.flags() & Qt::ItemIsEditable))
        edit(current, CurrentChanged, nullptr);
}

void CellView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    m_changingCurrent = true;
    QTableView::currentChanged(current, previous);
    m_changingCurrent = false;
    showEditor();
}

void CellView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (editor == m_editor)
        m_editor.clear();
    QTableView::closeEditor(editor, hint);
    // The editor stays open on the current cell; while the current cell
    // changes, the move itself opens the next one.
    if (!m_changingCurrent)
        showEditor();
}

void CellView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                           const QList<int> &roles)
{
    QTableView::dataChanged(topLeft, bottomRight, roles);
    // A command changed cells under the open editor: show the new text, so
    // that the editor never writes its old text back.
    const QModelIndex current = currentIndex();
    if (m_editor && current.isValid() && current.row() >= topLeft.row()
        && current.row() <= bottomRight.row() && current.column() >= topLeft.column()
        && current.column() <= bottomRight.column())
        itemDelegateForIndex(current)->setEditorData(m_editor, current);
}

void CellView::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    showEditor();
    if (m_editor)
        m_editor->setFocus(event->reason());
}

void CellView::reset()
{
    // A reset drops every editor, though the one dropped is deleted only
    // later: forget it now, so that the next current cell gets a new one.
    m_editor.clear();
    QTableView::reset();
}

StringGrid::StringGrid(QWidget *parent)
    : CellView(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setTextElideMode(Qt::ElideNone);   // a long text is cut at the border, as in a classic grid
    setCornerButtonEnabled(false);
    setMouseTracking(true);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
    setDefaultColWidth(20);
    setDefaultRowHeight(15);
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
    emit keyDown(event->key(), event->modifiers());
    QTableView::keyPressEvent(event);
}

int StringGrid::columnBorderAt(QPoint pos) const
{
    if (rowAt(pos.y()) != 0)
        return -1;
    for (int col = 0; col < model()->columnCount(); ++col) {
        const int right = columnViewportPosition(col) + columnWidth(col);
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
    if (m_resizing >= 0 || columnBorderAt(event->position().toPoint()) >= 0)
        return;
    QTableView::mouseDoubleClickEvent(event);
}
