#include "DocumentCodec.h"

#include "TableDocument.h"
#include "ToolSupport.h"

#include <QWidget>

void DocumentCodec::update(const TableDocument &document)
{
    const table::Document &table = document.document();
    const auto madeFrom = std::tuple(table.cellsGeneration(), table.otherLinesGeneration(), int(table.encoding()));
    if (m_madeFrom != madeFrom) {
        m_codec = table::Codec(Utf8Keys(table));
        m_madeFrom = madeFrom;
    }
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
