#pragma once

#include "text/Utf8.h"

#include <functional>

#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QStyledItemDelegate>
#include <QTableView>

class CellView;

// How a space in a cell is drawn: seen, as editors show whitespace.
inline constexpr QChar VisibleSpace(0x2423);

// The in-place editor of a cell. It accepts only characters that a cell can
// hold in the table's encoding (see TextCodec), takes no drops (a file dropped on the grid is for the
// window, not text for the cell), and leaves the window's shortcuts to the
// window even where a line edit would keep them (Ctrl+A, Ctrl+Z, Ctrl+X...).
class CellEditor : public QLineEdit
{
    Q_OBJECT

public:
    CellEditor(const CellView *view, QWidget *parent);

    table::Encoding encoding() const { return m_encoding; }
    void setEncoding(table::Encoding encoding) { m_encoding = encoding; }

    // Characters the cell cannot hold, refused as they are typed with
    // `reason` shown beside the editor.
    void setRefusal(const QString &characters, const QString &reason);
    const QString &refusedCharacters() const { return m_refusedCharacters; }
    // Whether the validator's last look found one of them.
    void noteRefusal(bool refused) { m_refused = refused; }

    // Whether Left (or Right) would only move the caret past the text's
    // start (or end): then the key is for moving to the next cell.
    bool atLeftEdge() const;
    bool atRightEdge() const;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool isReserved(const QKeyEvent *event) const;

    const CellView *m_view;
    table::Encoding m_encoding = table::Encoding::Windows1250;
    QString m_refusedCharacters;
    QString m_refusalReason;
    bool m_refused = false;
};

// Creates CellEditors and writes each keystroke straight into the model, so
// a command run while the user is typing sees what was typed.
class CellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit CellDelegate(CellView *view);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    void commitEdit();

    CellView *m_view;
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
    const QList<QKeySequence> &reservedShortcuts() const { return m_reserved; }

    // The editor open on the current cell, if any.
    QLineEdit *cellEditor() const;

    // Opens the editor on the current cell (after a command closed it).
    void showEditor();

    // Typing belongs to the cell editor. A key it refuses (a control
    // character) would reach the view, whose type-ahead search would move
    // the current cell to some cell starting with that character.
    void keyboardSearch(const QString &search) override;

    // The view's own keys, seen before the cell editor sees them: true when
    // the key was used.
    virtual bool viewKey(const QKeyEvent *event);

    // Left and Right that leave the editor's text, and Ctrl+Left and
    // Ctrl+Right: a move to the cell beside, within the row. True when used.
    bool cellMoveKey(const CellEditor *editor, const QKeyEvent *event);

    // Whether Enter and Esc pass through to the window's default and cancel
    // buttons; otherwise the editor swallows them.
    bool passesEnterAndEsc() const { return m_passesEnterAndEsc; }
    // Whether spaces are drawn as VisibleSpace.
    bool showsSpaces() const { return m_showsSpaces; }

    // Where a cell's picture comes from (a game's glyph for its byte), drawn
    // at the cell's left, its text after it, and enlarged on hover with the
    // cell's hint; a null image for none. Empty: no pictures.
    using Glyphs = std::function<QImage(const QModelIndex &index)>;
    void setGlyphs(Glyphs glyphs);
    QImage glyphOf(const QModelIndex &index) const { return m_glyphs ? m_glyphs(index) : QImage(); }
    // The hover's enlarged glyph ("GlyphPicture") and hint ("GlyphHint").
    QFrame *glyphTip() const { return m_glyphTip; }

protected:
    void setPassesEnterAndEsc(bool pass) { m_passesEnterAndEsc = pass; }
    void setShowsSpaces(bool shows) { m_showsSpaces = shows; }

    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void commitData(QWidget *editor) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = {}) override;
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    bool viewportEvent(QEvent *event) override;

private:
    QList<QKeySequence> m_reserved;
    const QWidget *m_committing = nullptr;
    bool m_changingCurrent = false;
    bool m_passesEnterAndEsc = false;
    bool m_showsSpaces = false;
    Glyphs m_glyphs;
    QFrame *m_glyphTip = nullptr;
};
