#include "text/DocumentCodec.h"

#include "TableDocument.h"

#include <QWidget>

void DocumentCodec::update(const TableDocument &document)
{
    const table::Document &table = document.document();
    const auto madeFrom = std::tuple(table.cellsGeneration(), table.otherLinesGeneration(), table.encoding());
    if (m_madeFrom == madeFrom)
        return;
    const auto entriesFrom = std::pair(table.otherLinesGeneration(), table.encoding());
    if (m_entryKeysMadeFrom != entriesFrom) {
        // The old keys go first: a large table's would be held twice.
        m_codec = table::Codec();
        m_entryKeys.reset();
        m_entryKeys = std::make_shared<const table::KeyIndex>(table::Utf8Keys(table.entryKeys(), table.encoding()));
        m_entryKeysMadeFrom = entriesFrom;
    }
    m_codec = table::Codec(table::Utf8Keys(table.cellKeys(), table.encoding()), m_entryKeys);
    m_madeFrom = madeFrom;
}

void FollowKeys(const TableDocument &document, QWidget *window, const std::function<void()> &changed)
{
    const auto follow = [window, changed] {
        if (window->isVisible())
            changed();
    };
    QObject::connect(&document, &TableDocument::cellsChanged, window, follow);
    QObject::connect(&document, &TableDocument::otherLinesChanged, window, follow);
    QObject::connect(&document, &TableDocument::encodingChanged, window, follow);
}
