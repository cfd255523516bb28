#include "TableDocument.h"

TableDocument::TableDocument(QObject *parent)
    : QObject(parent)
{
    m_observer = m_document.addObserver([this](const table::DocumentChange &change) { announce(change); });
}

TableDocument::~TableDocument()
{
    m_document.removeObserver(m_observer);
}

void TableDocument::announce(const table::DocumentChange &change)
{
    using Change = table::DocumentChange;
    if (change.has(Change::Cells))
        emit cellsChanged(QRect(QPoint(change.firstCol, change.firstRow), QPoint(change.lastCol, change.lastRow)));
    if (change.has(Change::OtherLines))
        emit otherLinesChanged();
    if (change.has(Change::Bookmarks))
        emit bookmarksChanged();
    if (change.has(Change::Encoding))
        emit encodingChanged();
    if (change.has(Change::FileName))
        emit fileNameChanged();
    if (change.has(Change::Undo))
        emit undoChanged();
    if (change.has(Change::Cells) || change.has(Change::OtherLines) || change.has(Change::Bookmarks)
        || change.has(Change::Encoding))
        emit tableTextChanged();
}
