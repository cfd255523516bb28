#pragma once

#include "model/MultiByte.h"
#include "text/Utf8.h"

#include <QAbstractTableModel>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The multi-byte entries and control codes of a table as two columns: the
// key in hexadecimal (after a "$" for a control code) and the text in the
// table's encoding. It shows and changes a list of its
// own (see table::MultiByteList), over the table's other lines, which it
// never writes: the changes reach the table only when the list is handed
// back. A row is read only when it is shown, so millions of entries cost
// no more than their places. Until the first change the model reads the
// list it was given, which then must outlive that use; it makes a copy of
// its own only to change it.
class MultiByteModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { KeyColumn, TextColumn };

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Shows `list` over `otherLines`, which must outlive the model's use of
    // them and change only through the list. `list` is read, not copied,
    // until the model's first change; null shows no entries.
    void reset(const table::MultiByteList *list, const std::string *otherLines,
               table::Encoding encoding);
    const table::MultiByteList &list() const { return m_own ? *m_own : *m_list; }

    table::Encoding encoding() const { return m_encoding; }
    void setEncoding(table::Encoding encoding);

    // Only the entries whose key begins with `byte`; nothing for all.
    void setLeadByte(std::optional<std::uint8_t> byte);

    // Adds an entry at the end; its row, or -1 when it has no line.
    int appendEntry(const std::string &key, const std::string &text);
    void removeEntry(int row);

    // A key as typed in the key column.
    struct TypedKey
    {
        std::string bytes;
        bool control = false;   // typed with a "$" before its digits
    };
    // The key typed as hex digits: its bytes, or nothing when it is not an
    // even number of digits, four or more; or two or more after a "$", for a
    // control code.
    static std::optional<TypedKey> keyFromDigits(const QString &digits);

    // Another entry than the one shown at `row` whose key is `key`: its
    // place in the whole list (from 0) and its line as shown; nothing when
    // there is none. A key is held by one entry only: a second one would
    // be a second line for the same key in the file.
    struct Holder
    {
        std::size_t entry;
        QString line;
    };
    std::optional<Holder> otherEntryWithKey(const TypedKey &key, int row) const;

    // The row shown of the entry (not a control code) whose key is `key`;
    // -1 when none is shown.
    int rowOfKey(const std::string &key) const;
    // Whether the list holds such an entry, shown or not.
    bool hasKey(const std::string &key) const { return m_lines && list().rowOfKey(key, *m_lines); }

    // A two-byte key beginning with `lead` that no entry has, the lowest;
    // `lead` and 00 when every one is taken.
    std::string freeKey(std::uint8_t lead) const;

    // The row shown next from `from` (itself included) whose key's digits
    // or whose text hold `query`, going down or up and round the list's
    // end; -1 when no row does. Digits match in either case, a text as the
    // table's bytes.
    int findRow(const QString &query, int from, bool down) const;

private:
    std::size_t entryOf(int row) const;
    void filter();
    table::MultiByteList &ownList();

    static const table::MultiByteList NoEntries;
    const table::MultiByteList *m_list = &NoEntries;
    std::optional<table::MultiByteList> m_own;   // the list as changed here
    const std::string *m_lines = nullptr;
    table::Encoding m_encoding = table::Encoding::Windows1250;
    std::optional<std::uint8_t> m_leadByte;
    std::vector<std::size_t> m_shown;   // the entries shown, when limited
};
