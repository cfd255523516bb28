#include "widgets/CellView.h"

#include "models/CellRoles.h"
#include "text/ShownText.h"
#include "text/TextCodec.h"
#include "widgets/ToolControls.h"

#include <QHelpEvent>
#include <QVBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QToolTip>
#include <QValidator>

#include <utility>

namespace {

// Refuses any character a cell cannot hold in the editor's encoding, rather
// than storing it as "?", and those the cell itself refuses.
class EncodingValidator : public QValidator
{
public:
    explicit EncodingValidator(CellEditor *editor)
        : QValidator(editor), m_editor(editor)
    {
    }

    State validate(QString &input, int &) const override
    {
        bool refused = false;
        for (const QChar c : m_editor->refusedCharacters())
            refused = refused || input.contains(c);
        m_editor->noteRefusal(refused);
        if (refused)
            return Invalid;
        return TextCodec::canEncode(input, m_editor->encoding()) ? Acceptable : Invalid;
    }

private:
    CellEditor *m_editor;
};


} // namespace

CellEditor::CellEditor(const CellView *view, QWidget *parent)
    : QLineEdit(parent), m_view(view)
{
    setFrame(false);
    setAcceptDrops(false);
    setValidator(new EncodingValidator(this));
    // A character the cell refuses says why, where the user is typing.
    connect(this, &QLineEdit::inputRejected, this, [this] {
        if (std::exchange(m_refused, false))
            QToolTip::showText(mapToGlobal(QPoint(0, height())), m_refusalReason, this);
    });
}

void CellEditor::setRefusal(const QString &characters, const QString &reason)
{
    m_refusedCharacters = characters;
    m_refusalReason = reason;
}

bool CellEditor::isReserved(const QKeyEvent *event) const
{
    return m_view->reservedShortcuts().contains(QKeySequence(event->keyCombination()));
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

bool CellEditor::atLeftEdge() const
{
    const bool whole = selectedText().size() == text().size();
    return whole || (cursorPosition() == 0 && !hasSelectedText());
}

bool CellEditor::atRightEdge() const
{
    const bool whole = selectedText().size() == text().size();
    return whole || (cursorPosition() == text().size() && !hasSelectedText());
}

void CellEditor::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    // The editor covers the current cell and its caret goes when the window
    // loses the keyboard, while the delete dialog and the fills still act
    // there: a frame in the selection colour marks the cell at all times.
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Active, QPalette::Highlight));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

CellDelegate::CellDelegate(CellView *view)
    : QStyledItemDelegate(view), m_view(view)
{
}

QWidget *CellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    Q_UNUSED(option);
    Q_UNUSED(index);
    auto *editor = new CellEditor(m_view, parent);
    connect(editor, &QLineEdit::textEdited, this, &CellDelegate::commitEdit);
    return editor;
}

void CellDelegate::commitEdit()
{
    emit commitData(qobject_cast<QWidget *>(sender()));
}

void CellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *line = static_cast<QLineEdit *>(editor);
    // A text longer than a line edit holds shows cut; a keystroke would write
    // the cut text back over the whole, so such a cell is not edited here.
    // A cell whose text does not tell its bytes (see TextCodec) is not
    // edited here either. A read-only editor shows the start of the text
    // that a cell shows, and nothing more is converted.
    const bool readOnly = index.data(CellRole::ReadOnly).toBool();
    const QString text = index.data(readOnly ? Qt::DisplayRole : Qt::EditRole).toString();
    // Setting the same text again would throw away the cursor position.
    if (line->text() != text)
        line->setText(text);
    auto *cellEditor = static_cast<CellEditor *>(editor);
    cellEditor->setEncoding(table::Encoding(index.data(CellRole::Encoding).toInt()));
    cellEditor->setRefusal(index.data(CellRole::RefusedCharacters).toString(),
                           index.data(CellRole::RefusalReason).toString());
    line->setReadOnly(readOnly || text.size() > line->maxLength());
    // The cell's own hint, where the editor covers the cell.
    line->setToolTip(index.data(Qt::ToolTipRole).toString());
}

void CellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                const QModelIndex &index) const
{
    // A read-only editor holds no more than the start of a long text: were
    // it written back when the user moves on, the cell would lose the rest.
    const auto *line = static_cast<QLineEdit *>(editor);
    if (!line->isReadOnly())
        model->setData(index, line->text(), Qt::EditRole);
}

bool CellDelegate::eventFilter(QObject *object, QEvent *event)
{
    // The editor stays open on the current cell: losing the focus does not
    // close it, and as every keystroke is already in the cell, Enter and Esc
    // have nothing to submit or take back. Either the editor swallows them,
    // or they pass through it (a line edit leaves them alone) to the window.
    switch (event->type()) {
    case QEvent::FocusOut:
        return false;
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (m_view->viewKey(key) || m_view->cellMoveKey(static_cast<CellEditor *>(object), key))
            return true;
        if (IsEnter(key) || key->key() == Qt::Key_Escape)
            return !m_view->passesEnterAndEsc();
        break;
    }
    default:
        break;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

void CellDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Drawing and sizing lay out the whole text they are given.
    if (option->text.size() > ShownText::MaxCharacters)
        option->text.truncate(ShownText::MaxCharacters);
    if (index.data(CellRole::Marker).toBool()) {
        // Markers, with a label or without: italic, in the link colour.
        option->font.setItalic(true);
        option->palette.setColor(QPalette::Text, option->palette.color(QPalette::Link));
        // A label is the marker's name: never cut without a sign that it goes
        // on (its hint shows it whole).
        if (index.data(CellRole::LabelledMarker).toBool())
            option->textElideMode = Qt::ElideRight;
    }
    // A space shows, as editors show whitespace: a cell holding one is not
    // an empty cell.
    if (m_view->showsSpaces() && (index.flags() & Qt::ItemIsEnabled))
        option->text.replace(QLatin1Char(' '), VisibleSpace);
    if (!(index.flags() & Qt::ItemIsEnabled)) {
        // Labels: centred, and in the ordinary text colour, not greyed out.
        option->displayAlignment = Qt::AlignCenter;
        option->palette.setColor(QPalette::Disabled, QPalette::Text,
                                 option->palette.color(QPalette::Active, QPalette::WindowText));
    }
}

void CellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const
{
    const QImage glyph = m_view->glyphOf(index);
    if (glyph.isNull()) {
        QStyledItemDelegate::paint(painter, option, index);
    } else {
        // The glyph at the cell's height, then the text in what is left.
        const int height = std::max(1, option.rect.height() - 2);
        const int width = std::max(1, glyph.width() * height / std::max(1, glyph.height()));
        const QRect place(option.rect.left() + 1, option.rect.top() + 1, width, height);
        painter->fillRect(option.rect, option.palette.color(option.state & QStyle::State_Selected ? QPalette::Highlight
                                                                                                  : QPalette::Base));
        painter->drawImage(place, glyph);
        QStyleOptionViewItem rest = option;
        rest.rect.setLeft(place.right() + 2);
        QStyledItemDelegate::paint(painter, rest, index);
    }
    // Small corner marks: this byte begins keys of more than one byte (top
    // right), and control codes among them (top left, in the markers' colour).
    const QRect cell = option.rect;
    const int size = std::max(3, std::min(cell.width(), cell.height()) / 3);
    const auto mark = [&](QPoint corner, int across, QPalette::ColorRole colour) {
        const QPoint triangle[] = {corner, corner + QPoint(across * size, 0), corner + QPoint(0, size)};
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(Qt::NoPen);
        painter->setBrush(option.palette.color(colour));
        painter->drawPolygon(triangle, 3);
        painter->restore();
    };
    if (index.data(CellRole::MultiByteEntries).toULongLong() > 0)
        mark(cell.topRight(), -1, QPalette::Highlight);
    if (index.data(CellRole::ControlCodes).toULongLong() > 0)
        mark(cell.topLeft(), 1, QPalette::Link);
}

CellView::CellView(QWidget *parent)
    : QTableView(parent)
{
    setItemDelegate(new CellDelegate(this));
    setEditTriggers(AllEditTriggers);
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectItems);
    setTabKeyNavigation(true);
    setWordWrap(false);
}

void CellView::setGlyphs(Glyphs glyphs)
{
    m_glyphs = std::move(glyphs);
    viewport()->update();
}

bool CellView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && m_glyphs) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        const QImage glyph = glyphOf(index);
        if (!glyph.isNull()) {
            if (!m_glyphTip) {
                m_glyphTip = new QFrame(this, Qt::ToolTip);
                m_glyphTip->setObjectName(QStringLiteral("GlyphTip"));
                m_glyphTip->setFrameShape(QFrame::Box);
                auto *layout = new QVBoxLayout(m_glyphTip);
                for (const char *name : {"GlyphPicture", "GlyphHint"}) {
                    auto *label = new QLabel(m_glyphTip);
                    label->setObjectName(QString::fromLatin1(name));
                    label->setTextFormat(Qt::PlainText);
                    layout->addWidget(label);
                }
            }
            // Enlarged pixel for pixel, so that the game's font shows as drawn.
            const int zoom = std::max(2, 64 / std::max(1, glyph.height()));
            auto *picture = m_glyphTip->findChild<QLabel *>(QStringLiteral("GlyphPicture"));
            auto *hint = m_glyphTip->findChild<QLabel *>(QStringLiteral("GlyphHint"));
            picture->setPixmap(QPixmap::fromImage(glyph.scaled(glyph.size() * zoom)));
            hint->setText(index.data(Qt::ToolTipRole).toString());
            hint->setVisible(!hint->text().isEmpty());
            m_glyphTip->adjustSize();
            m_glyphTip->move(help->globalPos() + QPoint(12, 16));
            m_glyphTip->show();
            return true;
        }
    }
    if (m_glyphTip && (event->type() == QEvent::Leave || event->type() == QEvent::ToolTip
                       || event->type() == QEvent::MouseButtonPress))
        m_glyphTip->hide();
    return QTableView::viewportEvent(event);
}

void CellView::setReservedShortcuts(const QList<QKeySequence> &keys)
{
    m_reserved = keys;
}

QLineEdit *CellView::cellEditor() const
{
    return qobject_cast<QLineEdit *>(indexWidget(currentIndex()));
}

bool CellView::viewKey(const QKeyEvent *event)
{
    Q_UNUSED(event);
    return false;
}

bool CellView::cellMoveKey(const CellEditor *editor, const QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    CursorAction action;
    bool atEdge;
    switch (event->key()) {
    case Qt::Key_Left:
        action = MoveLeft;
        atEdge = editor->atLeftEdge();
        break;
    case Qt::Key_Right:
        action = MoveRight;
        atEdge = editor->atRightEdge();
        break;
    default:
        return false;
    }
    if (modifiers != Qt::ControlModifier && !(modifiers == Qt::NoModifier && atEdge))
        return false;
    // At the row's end there is nowhere to go, and the key does nothing.
    const QModelIndex current = currentIndex();
    const QModelIndex next = QTableView::moveCursor(action, Qt::NoModifier);
    if (next.isValid() && next.row() == current.row() && (next.flags() & Qt::ItemIsEnabled))
        setCurrentIndex(next);
    return true;
}

QModelIndex CellView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // Tab and Shift+Tab go through the cells in reading order, both wrapping
    // round at the table's ends and passing over the labels.
    const QModelIndex current = currentIndex();
    if ((action != MoveNext && action != MovePrevious) || !current.isValid() || !model())
        return QTableView::moveCursor(action, modifiers);
    const int cols = model()->columnCount(rootIndex());
    const int cells = model()->rowCount(rootIndex()) * cols;
    const int step = action == MoveNext ? 1 : cells - 1;
    for (int at = current.row() * cols + current.column(), left = cells; left > 0; --left) {
        at = (at + step) % cells;
        const QModelIndex cell = model()->index(at / cols, at % cols, rootIndex());
        if ((cell.flags() & Qt::ItemIsEnabled) && !isIndexHidden(cell))
            return cell;
    }
    return current;
}

void CellView::showEditor()
{
    const QModelIndex current = currentIndex();
    if (!cellEditor() && current.isValid() && (current.flags() & Qt::ItemIsEditable))
        edit(current, CurrentChanged, nullptr);
}

void CellView::keyboardSearch(const QString &search)
{
    Q_UNUSED(search);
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
    QTableView::closeEditor(editor, hint);
    // The editor stays open on the current cell; while the current cell
    // changes, the move itself opens the next one.
    if (!m_changingCurrent)
        showEditor();
}

void CellView::commitData(QWidget *editor)
{
    m_committing = editor;
    QTableView::commitData(editor);
    m_committing = nullptr;
}

void CellView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                           const QList<int> &roles)
{
    QTableView::dataChanged(topLeft, bottomRight, roles);
    // A command changed cells under the open editor: show the new text, so
    // that the editor never writes its old text back. What the editor itself
    // just wrote is already in it.
    const QModelIndex current = currentIndex();
    QLineEdit *editor = cellEditor();
    if (editor && editor != m_committing && current.row() >= topLeft.row()
        && current.row() <= bottomRight.row() && current.column() >= topLeft.column()
        && current.column() <= bottomRight.column())
        itemDelegateForIndex(current)->setEditorData(editor, current);
}

void CellView::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    showEditor();
    if (QLineEdit *editor = cellEditor())
        editor->setFocus(event->reason());
}

void CellView::keyPressEvent(QKeyEvent *event)
{
    if (viewKey(event)) {
        event->accept();
        return;
    }
    if (m_passesEnterAndEsc && IsEnter(event)) {
        event->ignore();   // for the window's default button
        return;
    }
    QTableView::keyPressEvent(event);
}
