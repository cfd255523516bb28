#include "TableDocument.h"

TableDocument::TableDocument(QObject *parent)
    : QObject(parent)
{
    // The observer goes with the document, which is a member.
    m_document.addObserver([this](const table::DocumentChange &change) { announce(change); });
}

void TableDocument::announce(const table::DocumentChange &change)
{
    using Change = table::DocumentChange;
    // The codec lets go of what changed before anyone may ask for it.
    m_codec.changed(change);
    if (change.has(Change::Cells))
        emit cellsChanged(QRect(QPoint(change.firstCol, change.firstRow), QPoint(change.lastCol, change.lastRow)));
    if (change.has(Change::OtherLines))
        emit otherLinesChanged();
    if (change.has(Change::Bookmarks))
        emit bookmarksChanged(change.bookmarkRows);
    if (change.has(Change::Encoding))
        emit encodingChanged();
    if (DocumentCodec::changesKeys(change))
        emit keysChanged();
    if (change.has(Change::FileName))
        emit fileNameChanged();
    if (change.has(Change::Undo))
        emit undoChanged();
    if (change.has(Change::Cells) || change.has(Change::OtherLines) || change.has(Change::Bookmarks)
        || change.has(Change::Encoding))
        emit tableTextChanged();
}
