#include "text/DocumentCodec.h"

#include "Document.h"
#include "model/Grid.h"
#include "TableDocument.h"

#include <QWidget>

#include <algorithm>

bool DocumentCodec::changesKeys(const table::DocumentChange &change)
{
    using Change = table::DocumentChange;
    return change.has(Change::Cells) || change.has(Change::OtherLines) || change.has(Change::Encoding);
}

void DocumentCodec::changed(const table::DocumentChange &change)
{
    if (!changesKeys(change))
        return;
    m_codecMade = false;
    // The old keys go at once: a large table's would be held beside the new.
    m_codec = table::Codec();
    m_oneByte.clear();
    if (change.has(table::DocumentChange::OtherLines) || change.has(table::DocumentChange::Encoding)) {
        m_longer.reset();
        m_oneByteEntries.clear();
    }
}

const table::Codec &DocumentCodec::codec() const
{
    if (!m_codecMade)
        makeCodec();
    return m_codec;
}

table::ContextKeys DocumentCodec::contextKeys() const
{
    if (!m_codecMade)
        makeCodec();
    return table::ContextKeys(m_oneByte, m_longer);
}

void DocumentCodec::makeEntryKeys() const
{
    // Each entry's key once, as a KeyIndex keeps them: a large table's keys
    // take what its distinct keys take, not what its lines take.
    std::vector<table::TableKey> entries =
        table::Utf8Keys(table::DistinctTableKeys(table::Grid(), m_document.OtherLines()), m_document.encoding());
    // Keys of different lengths never replace one another: the one-byte
    // control codes join the cells' keys, after them, as they come after
    // them in the file.
    const auto longer = std::stable_partition(entries.begin(), entries.end(),
                                              [](const table::TableKey &key) { return key.bytes.size() <= 1; });
    m_oneByteEntries.assign(std::make_move_iterator(entries.begin()), std::make_move_iterator(longer));
    entries.erase(entries.begin(), longer);
    m_longer = std::make_shared<const table::KeyIndex>(std::move(entries));
    ++m_made.entryKeys;
}

void DocumentCodec::makeCodec() const
{
    if (!m_longer)
        makeEntryKeys();
    m_oneByte = table::Utf8Keys(table::TableKeys(m_document.grid(), {}), m_document.encoding());
    m_oneByte.insert(m_oneByte.end(), m_oneByteEntries.begin(), m_oneByteEntries.end());
    m_codec = table::Codec(m_oneByte, m_longer);
    m_codecMade = true;
    ++m_made.codecs;
}

void FollowKeys(const TableDocument &document, QWidget *window, const std::function<void()> &changed)
{
    QObject::connect(&document, &TableDocument::keysChanged, window, [window, changed] {
        if (window->isVisible())
            changed();
    });
}
