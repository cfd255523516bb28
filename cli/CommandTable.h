#pragma once

#include "Document.h"
#include "codec/Codec.h"
#include "io/FileAccess.h"
#include "text/Unicode.h"

#include <string>
#include <string_view>
#include <vector>

// A table as the commands use it: the document read from the file, the
// file's text for the check, and the keys with their texts in UTF-8.
struct Table
{
    explicit Table(const std::string &name) : file(name)
    {
        document.loadText(file.bytes());
        text = file.bytes();
        if (document.byteOrderMark())
            text.remove_prefix(table::ByteOrderMark.size());
        keys = table::Utf8Keys(table::TableKeys(document.grid(), document.OtherLines()), document.encoding());
    }

    table::MappedFile file;
    std::string_view text;   // without a byte order mark
    table::Document document;
    std::vector<table::TableKey> keys;
};
