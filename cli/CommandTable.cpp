#include "CommandTable.h"

#include "io/FileAccess.h"
#include "io/TableFile.h"
#include "text/Unicode.h"
#include "text/Utf8.h"

std::string_view TableText(const table::MappedFile &file, table::Encoding &encoding)
{
    table::FileLayout layout;
    const std::string_view text = layout.afterByteOrderMark(file.bytes());
    if (!layout.byteOrderMark)
        layout.utf8.add(text);
    encoding = layout.encoding();
    return text;
}

std::vector<table::TableKey> tableKeys(const std::string &name, table::Encoding *encoding)
{
    // The keys alone: a command needs no grid, bookmarks or copy of the
    // other lines, which for a table of millions of lines cost more than the
    // keys.
    table::Encoding found = table::Encoding::Utf8;
    std::vector<table::TableKey> keys = table::ReadTableKeys(name, found);
    if (encoding)
        *encoding = found;
    return table::Utf8Keys(std::move(keys), found);
}

std::string ScriptOut(std::string_view text, table::Encoding encoding)
{
    if (encoding == table::Encoding::Utf8)
        return std::string(text);
    table::FromUtf8Result converted = table::FromUtf8(text, encoding);
    return converted.bad ? std::string(text) : std::move(converted.text);
}

std::string_view ScriptIn(std::string_view script, table::Encoding encoding, std::string &converted)
{
    table::Utf8Check check;
    check.add(script);
    if (check.valid())
        return script;
    converted = table::ToUtf8(script, encoding);
    return converted;
}
