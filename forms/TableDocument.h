#pragma once

#include "Document.h"
#include "text/DocumentCodec.h"

#include <QObject>
#include <QRect>

// The table the windows show and edit: one table::Document, whose notices
// become signals. A command's notice comes once, when the command ends, and
// its signals follow in the order declared below: a view that shows other
// lines in the table's encoding is told of the new lines before the new
// encoding.
class TableDocument : public QObject
{
    Q_OBJECT

public:
    explicit TableDocument(QObject *parent = nullptr);

    // Every change goes through the document's own methods.
    table::Document &document() { return m_document; }
    const table::Document &document() const { return m_document; }
    table::Document *operator->() { return &m_document; }
    const table::Document *operator->() const { return &m_document; }

    // The table's keys as one codec, texts in UTF-8, shared by every window
    // that decodes; see DocumentCodec.
    const table::Codec &codec() const { return m_codec.codec(); }
    table::ContextKeys contextKeys() const { return m_codec.contextKeys(); }
    DocumentCodec::Made codecMade() const { return m_codec.made(); }

signals:
    // `cells`: columns left to right, rows top to bottom, every cell written
    // inside.
    void cellsChanged(const QRect &cells);
    // The multi-byte entries and the hidden lines change with them.
    void otherLinesChanged();
    // Which rows changed, and how.
    void bookmarksChanged(const table::DocumentChange::BookmarkEdit &rows);
    // The encoding or the byte order mark.
    void encodingChanged();
    void fileNameChanged();
    // The keys decoding uses, or how their texts are read: once for a
    // command that changed the cells, the other lines or the encoding.
    void keysChanged();
    // Whether undo is offered.
    void undoChanged();
    // The table's text as a save writes it (cells, other lines, bookmarks,
    // or the encoding it is read in): after the signals above, once for a
    // command that changed any of them.
    void tableTextChanged();

private:
    void announce(const table::DocumentChange &change);

    table::Document m_document;
    DocumentCodec m_codec{m_document};
};

Q_DECLARE_METATYPE(table::DocumentChange::BookmarkEdit)
