#pragma once

#include "codec/Codec.h"
#include "tools/RelativeSearch.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QWidget;
class TableDocument;
namespace table {
class Document;
struct DocumentChange;
}

// The table's keys as one codec whose texts are UTF-8, as the windows show
// text, shared by every window that decodes. It is made when first asked for
// after the keys changed, so that a table no window decodes costs nothing,
// and three windows that decode cost one codec. The entries' keys are kept
// apart and made again only when the other lines or the encoding changed: a
// key typed into a cell costs what the cells' keys cost, however many
// entries the table has. The relative search's contexts share them too.
class DocumentCodec
{
public:
    explicit DocumentCodec(const table::Document &document) : m_document(document) {}
    DocumentCodec(const DocumentCodec &) = delete;
    DocumentCodec &operator=(const DocumentCodec &) = delete;

    // Whether a change of the document changes the keys.
    static bool changesKeys(const table::DocumentChange &change);
    // Told of each change of the document, before any window is: the parts
    // it changed go at once, and are made again when next asked for.
    void changed(const table::DocumentChange &change);

    // The codec as the table is now. Its address stays for the document's
    // life; what it holds changes with the keys.
    const table::Codec &codec() const;
    // The same keys, made ready for the contexts of relative search hits.
    table::ContextKeys contextKeys() const;

    // How many times each part was made: what the windows' tests and
    // benchmarks count a command's work by.
    struct Made
    {
        std::uint64_t codecs = 0;
        std::uint64_t entryKeys = 0;
    };
    Made made() const { return m_made; }

private:
    void makeEntryKeys() const;
    void makeCodec() const;

    const table::Document &m_document;
    // Made when asked for, in a codec() that is const to every window.
    mutable table::Codec m_codec;
    mutable bool m_codecMade = false;
    // The cells' keys, then the entries' keys of one byte (control codes):
    // the keys a relative search's letters replace.
    mutable std::vector<table::TableKey> m_oneByte;
    mutable std::vector<table::TableKey> m_oneByteEntries;
    // The entries' keys of two bytes or more; null until made.
    mutable std::shared_ptr<const table::KeyIndex> m_longer;
    mutable Made m_made;
};

// Calls `changed` once for each command that changed the table's keys or
// encoding while `window` is shown; hidden, a window reads the table when
// shown again.
void FollowKeys(const TableDocument &document, QWidget *window, const std::function<void()> &changed);
