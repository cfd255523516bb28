/*
 * Shows a list of keyed entries to a view and edits it. Reads go through list(), which is either
 * the borrowed list or the model's own copy, and changes go through ownList(), which makes that
 * copy first. While a lead byte is set, rows and entries differ: m_shown holds the entry behind
 * each row, in ascending order, and every change to the list has to keep it in step. reset() must
 * supply the lines before any row can be read.
 */
#include "models/MultiByteModel.h"

#include "text/HexDigits.h"
#include "text/TextCodec.h"

#include <algorithm>
#include <array>

// m_list points here while there is no list to show, so list() can dereference it without a null
// check.
const table::MultiByteList MultiByteModel::NoEntries;

table::MultiByteList &MultiByteModel::ownList()
{
    // Copied once, at the first change. From then on list() returns the copy, and the borrowed
    // list is not read again until reset().
    if (!m_own)
        m_own = *m_list;
    return *m_own;
}

int MultiByteModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return int(m_leadByte ? m_shown.size() : list().size());
}

int MultiByteModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

std::size_t MultiByteModel::entryOf(int row) const
{
    // With m_shown {4, 9, 12}, row 1 is entry 9; with no lead byte set, row 1 is entry 1. The row
    // is not checked here, so callers pass one below rowCount().
    return m_leadByte ? m_shown[std::size_t(row)] : std::size_t(row);
}

QVariant MultiByteModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)
        || (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole))
        return {};
    const table::MultiByteEntry entry = list().entry(entryOf(index.row()), *m_lines);
    if (index.column() == KeyColumn) {
        if (role == Qt::ToolTipRole)
            return entry.control ? QVariant(QStringLiteral("Kod sterujący: etykieta, potem jego parametry"))
                                 : QVariant();
        const QString digits = QString::fromStdString(table::HexBytes(entry.key));
        return entry.control ? QLatin1Char('$') + digits : digits;
    }
    if (role == Qt::ToolTipRole)
        return QStringLiteral("Bajty: ") + TextCodec::hexBytes(entry.text);
    return TextCodec::toDisplay(entry.text, m_encoding);
}

QVariant MultiByteModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return section == KeyColumn ? QStringLiteral("Klucz:") : QStringLiteral("Tekst:");
}

std::optional<MultiByteModel::TypedKey> MultiByteModel::keyFromDigits(const QString &digits)
{
    // The key a file line with these digits would have: the reader's rule.
    // Any character that is not Latin-1 becomes "?", which is no digit.
    const QByteArray line = digits.toLatin1() + '=';
    // Typing "8140" parses the line "8140=" into the key bytes 81 40 with no text. Input that
    // brings its own "=", such as "8140=A", leaves text behind and is refused below.
    auto entry = table::ParseMultiByteLine(std::string_view(line.constData(), std::size_t(line.size())));
    if (!entry || !entry->text.empty())
        return std::nullopt;
    return TypedKey{std::move(entry->key), entry->control};
}

std::optional<MultiByteModel::Holder> MultiByteModel::otherEntryWithKey(const TypedKey &key, int row) const
{
    // A row out of range, such as -1 for an entry not yet added, gives the list's size. No entry
    // has that place, so none is left out of the search.
    const std::size_t self = row >= 0 && row < rowCount() ? entryOf(row) : list().size();
    // The line such an entry begins with, with no text yet.
    const std::optional<std::string> head = table::MultiByteLine(key.bytes, {}, key.control);
    if (!head)
        return std::nullopt;
    const QByteArray digits = QByteArray::fromStdString(*head);
    std::optional<Holder> holder;
    // Comparing the raw start of each line avoids parsing all of them; only the line that matches
    // is parsed. Letter case is ignored because the digits may be written either way. Returning
    // true goes on to the next entry, false ends the walk.
    list().forEachRow(*m_lines, [&](std::size_t entry, std::string_view line) {
        if (entry == self || line.size() < std::size_t(digits.size())
            || qstrnicmp(line.data(), digits.constData(), qsizetype(digits.size())) != 0)
            return true;
        const table::MultiByteEntry found = *table::ParseMultiByteLine(line);
        holder = Holder{entry, QString::fromLatin1(digits) + TextCodec::toDisplay(found.text, m_encoding)};
        return false;
    });
    return holder;
}

int MultiByteModel::rowOfKey(const std::string &key) const
{
    // Before reset() there are no lines to search.
    if (!m_lines)
        return -1;
    const std::optional<std::size_t> entry = list().rowOfKey(key, *m_lines);
    if (!entry)
        return -1;
    if (!m_leadByte)
        return int(*entry);
    // The binary search relies on m_shown being ascending. With {4, 9, 12}, entry 9 is row 1;
    // entry 10 lands on 12, which is not equal, so it exists but is not shown.
    const auto shown = std::ranges::lower_bound(m_shown, *entry);
    return shown != m_shown.end() && *shown == *entry ? int(shown - m_shown.begin()) : -1;
}

std::string MultiByteModel::freeKey(std::uint8_t lead) const
{
    // Marks the second byte of each two-byte key under this lead; keys of other lengths do not
    // count. Control codes do count, as their flag is not looked at. If 00 and 01 are marked, the
    // result ends in 02.
    std::array<bool, 256> taken{};
    list().forEachRow(*m_lines, [&](std::size_t, std::string_view line) {
        if (const auto entry = table::ParseMultiByteLine(line); entry && entry->key.size() == 2 && std::uint8_t(entry->key[0]) == lead)
            taken[std::uint8_t(entry->key[1])] = true;
        return true;
    });
    const auto free = std::ranges::find(taken, false);
    return {char(lead), char(free == taken.end() ? 0 : free - taken.begin())};
}

int MultiByteModel::findRow(const QString &query, int from, bool down) const
{
    const int rows = rowCount();
    if (query.isEmpty() || rows == 0)
        return -1;
    // Lets a caller pass a row that is no longer there, or -1 for no current row.
    from = std::clamp(from, 0, rows - 1);
    const QByteArray digits = query.toLatin1();
    const bool mayBeDigits = std::all_of(digits.begin(), digits.end(), [](char c) { return table::HexDigitOf(c) >= 0; })
                             && query.size() == digits.size();
    const std::optional<std::string> bytes = TextCodec::toBytes(query, m_encoding);
    const auto matches = [&](std::string_view line) {
        const std::size_t equals = line.find('=');
        const std::string_view key = line.substr(0, equals), text = line.substr(equals + 1);
        // Digits match at any position, not only at whole bytes: "14" is found in "8140" from its
        // second digit.
        if (mayBeDigits && key.size() >= std::size_t(digits.size()))
            for (std::size_t at = 0; at + std::size_t(digits.size()) <= key.size(); ++at)
                if (qstrnicmp(key.data() + at, digits.constData(), qsizetype(digits.size())) == 0)
                    return true;
        return bytes && text.find(*bytes) != std::string_view::npos;
    };
    // One pass over the list: the first match from `from` on, going down;
    // the last one up to it, going up; and the first and last anywhere,
    // for going round.
    int first = -1, last = -1, before = -1, after = -1;
    // Advances along m_shown while the walk advances through the list. Both ascend, so one
    // comparison per entry tells whether it is shown and at which row.
    std::size_t shown = 0;   // in m_shown, when limited
    list().forEachRow(*m_lines, [&](std::size_t entry, std::string_view line) {
        int row = int(entry);
        if (m_leadByte) {
            if (shown == m_shown.size() || m_shown[shown] != entry)
                return true;
            row = int(shown++);
        }
        if (!matches(line))
            return true;
        if (first < 0)
            first = row;
        last = row;
        if (row <= from)
            before = row;
        if (row >= from && after < 0)
            after = row;
        // Going down, the first match at or after the start settles the answer. Going up, a later
        // match may still be the better one, so the walk goes on.
        return !(down && after >= 0);
    });
    // With matches in rows 2, 5 and 9 and a start at 6, down gives 9 and up gives 5. From 10, down
    // goes round to 2; from 1, up goes round to 9.
    if (down)
        return after >= 0 ? after : first;
    return before >= 0 ? before : last;
}

bool MultiByteModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    const std::size_t entry = entryOf(index.row());
    table::MultiByteEntry old = list().entry(entry, *m_lines);
    if (index.column() == KeyColumn) {
        auto key = keyFromDigits(value.toString());
        // Another holder is looked for only when the key really changes, so confirming a key as it
        // stands succeeds even if the list already holds it twice.
        if (!key || ((key->bytes != old.key || key->control != old.control) && otherEntryWithKey(*key, index.row())))
            return false;
        old.key = std::move(key->bytes);
        old.control = key->control;
    } else {
        // Bytes the text shown does not tell are kept.
        if (!TextCodec::isEditable(old.text, m_encoding))
            return false;
        const auto text = TextCodec::toBytes(value.toString(), m_encoding);
        if (!text)
            return false;
        old.text = *text;
    }
    // Input refused by the checks above never gets here, so it does not cost a copy of the list.
    if (!ownList().set(entry, old.key, old.text, old.control))
        return false;
    emit dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(1));
    return true;
}

Qt::ItemFlags MultiByteModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // The text is held to the same test as in setData(), so no editor opens on bytes that could
    // not be replaced.
    if (index.column() == KeyColumn
        || TextCodec::isEditable(list().entry(entryOf(index.row()), *m_lines).text, m_encoding))
        flags |= Qt::ItemIsEditable;
    return flags;
}

void MultiByteModel::reset(const table::MultiByteList *list, const std::string *otherLines,
                           table::Encoding encoding)
{
    beginResetModel();
    m_list = list ? list : &NoEntries;
    // Drops earlier changes. For that reason `list` must not be the model's own changed list,
    // which ends here.
    m_own.reset();
    m_lines = otherLines;
    m_encoding = encoding;
    // Comes after the fields are set, because it reads the new list and lines. A lead byte set
    // earlier stays in force.
    filter();
    endResetModel();
}

void MultiByteModel::setEncoding(table::Encoding encoding)
{
    if (encoding == m_encoding)
        return;
    m_encoding = encoding;
    // Keys are shown as digits whatever the encoding, so only the text column is announced.
    if (rowCount() > 0)
        emit dataChanged(index(0, TextColumn), index(rowCount() - 1, TextColumn));
}

// Setting a byte reads the lines at once, so reset() must have supplied them before.
void MultiByteModel::setLeadByte(std::optional<std::uint8_t> byte)
{
    if (byte == m_leadByte)
        return;
    beginResetModel();
    m_leadByte = byte;
    filter();
    endResetModel();
}

void MultiByteModel::filter()
{
    m_shown.clear();
    if (m_leadByte)
        m_shown = list().rowsWithLeadByte(*m_leadByte, *m_lines);
}

int MultiByteModel::appendEntry(const std::string &key, const std::string &text)
{
    const int row = rowCount();
    // Everything is checked before the insertion is announced, since views must not be told of a
    // row that does not come. A key outside the lead byte is refused as it would have no row.
    // Whether the key is already held is not checked here.
    if (!table::MultiByteLine(key, text)
        || (m_leadByte && std::uint8_t(key[0]) != *m_leadByte))
        return -1;
    beginInsertRows({}, row, row);
    ownList().append(key, text);
    // The new entry has the highest place, so adding it at the end keeps m_shown ascending.
    if (m_leadByte)
        m_shown.push_back(list().size() - 1);
    endInsertRows();
    return row;
}

void MultiByteModel::removeEntry(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    beginRemoveRows({}, row, row);
    // Has to be read before m_shown is changed, as the row then means another entry.
    const std::size_t entry = entryOf(row);
    ownList().remove(entry);
    if (m_leadByte) {
        m_shown.erase(m_shown.begin() + row);
        // Entries behind the removed one move up by one place. Removing row 1 from {4, 9, 12}
        // takes out entry 9 and leaves {4, 12}, which becomes {4, 11}.
        for (std::size_t &shown : m_shown)
            if (shown > entry)
                --shown;
    }
    endRemoveRows();
}
