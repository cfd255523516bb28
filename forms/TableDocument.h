#pragma once

#include "Document.h"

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
    ~TableDocument() override;

    // Every change goes through the document's own methods.
    table::Document &document() { return m_document; }
    const table::Document &document() const { return m_document; }
    table::Document *operator->() { return &m_document; }
    const table::Document *operator->() const { return &m_document; }

signals:
    // `cells`: columns left to right, rows top to bottom, every cell written
    // inside.
    void cellsChanged(const QRect &cells);
    // The multi-byte entries and the hidden lines change with them.
    void otherLinesChanged();
    void bookmarksChanged();
    // The encoding or the byte order mark.
    void encodingChanged();
    void fileNameChanged();
    // Whether undo is offered.
    void undoChanged();
    // The table's text as a save writes it (cells, other lines, bookmarks,
    // or the encoding it is read in): after the signals above, once for a
    // command that changed any of them.
    void tableTextChanged();

private:
    void announce(const table::DocumentChange &change);

    table::Document m_document;
    int m_observer = -1;
};
