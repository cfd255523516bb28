// The soak: every open window against the document, and each saved file.

#include "Soak.h"

namespace soak {

// ---- Every open window against the document
//
// After each step every window that is open shows the document as it is
// now, read afresh here from the table alone: the grid's marks, the
// bookmark list, the entries list (when it holds no changes of its own), the
// hidden lines, Podgląd's decoding and the check's result.

void Soak::checkWindows()
{
    const table::Document &doc = form().document().document();
    const std::vector<table::MultiByteEntry> entries = table::MultiByteEntries(doc.OtherLines());
    checkMarks(entries);
    if (!m_failed && bookmarkEditor().bookmarks()->list().list() != doc.bookmarks())
        fault(QStringLiteral("the bookmark editor holds other bookmarks than the table"));
    if (TForm4 *e = entriesEditor(); !m_failed && e && e->isVisible())
        checkEntries(*e, doc);
    if (TForm5 *h = hiddenLines(); !m_failed && h && h->isVisible())
        checkHiddenLines(*h, doc);
    if (TForm6 *p = preview(); !m_failed && p && p->isVisible())
        checkPreview(*p, doc);
    if (TForm8 *c = tableCheck(); !m_failed && c && c->isVisible() && !c->isOutdated()
                                  && c->problems() != table::CheckTable(doc.tableText(), doc.encoding()))
        fault(QStringLiteral("Sprawdź tablicę shows the result of another table"));
}

void Soak::checkMarks(const std::vector<table::MultiByteEntry> &entries)
{
    std::array<qulonglong, 256> counts{};
    for (const table::MultiByteEntry &entry : entries)
        ++counts[std::uint8_t(entry.key[0])];
    const QAbstractItemModel &model = *m_f.grid().model();
    for (int byte = 0; byte < 256 && !m_failed; ++byte) {
        const QModelIndex cell = model.index(table::Grid::rowOf(byte), table::Grid::colOf(byte));
        if (cell.data(CellRole::MultiByteEntries).toULongLong() != counts[std::size_t(byte)])
            fault(QStringLiteral("the grid marks %1 entries at %2, the table has %3")
                      .arg(cell.data(CellRole::MultiByteEntries).toULongLong())
                      .arg(byte, 2, 16, QLatin1Char('0'))
                      .arg(counts[std::size_t(byte)]));
    }
}

void Soak::checkEntries(TForm4 &window, const table::Document &doc)
{
    const MultiByteModel &shown = *window.entries();
    if (shown.list().changed())
        return;   // the window's own changes, until OK
    // The same list read afresh, limited as the window says it is.
    MultiByteModel expected;
    expected.reset(&doc.multiByteEntries(), &doc.OtherLines(), doc.encoding());
    const QString filter = window.Filtr1->text();
    if (window.Filtr1->isChecked())
        expected.setLeadByte(std::uint8_t(*table::HexDigitValue(filter.right(2).left(1).toStdString()) * 16
                                          + *table::HexDigitValue(filter.right(1).toStdString())));
    if (shown.rowCount() != expected.rowCount())
        return static_cast<void>(fault(QStringLiteral("the entries list shows %1 rows, the table has %2")
                                           .arg(shown.rowCount()).arg(expected.rowCount())));
    for (int row = 0; row < std::min(shown.rowCount(), 300) && !m_failed; ++row)
        for (int col = 0; col < 2; ++col)
            if (shown.index(row, col).data() != expected.index(row, col).data())
                fault(QStringLiteral("the entries list shows \"%1\" at (%2, %3), the table \"%4\"")
                          .arg(shown.index(row, col).data().toString()).arg(row).arg(col)
                          .arg(expected.index(row, col).data().toString()));
}

void Soak::checkHiddenLines(TForm5 &window, const table::Document &doc)
{
    const QAbstractItemModel &shown = *window.Lista->model();
    const std::vector<table::LinePlace> places = table::LinesOtherThanEntries(doc.OtherLines());
    const std::vector<std::size_t> &numbers = doc.hiddenLineNumbers();
    if (shown.rowCount() != int(places.size()) || numbers.size() != places.size())
        return static_cast<void>(fault(QStringLiteral("the hidden lines show %1 rows, the table has %2")
                                           .arg(shown.rowCount()).arg(places.size())));
    for (std::size_t row = 0; row < std::min<std::size_t>(places.size(), 300) && !m_failed; ++row) {
        const std::string_view line = std::string_view(doc.OtherLines()).substr(places[row].offset, places[row].length);
        if (shown.index(int(row), 0).data().toULongLong() != numbers[row]
            || !TextCodec::toDisplay(line, doc.encoding()).startsWith(shown.index(int(row), 1).data().toString()))
            fault(QStringLiteral("hidden line %1 is shown otherwise than the table holds it").arg(row));
    }
}

table::Codec Soak::tableCodec(const table::Document &doc)
{
    return table::Codec(table::Utf8Keys(table::TableKeys(doc.grid(), doc.OtherLines()), doc.encoding()));
}

void Soak::checkPreview(TForm6 &window, const table::Document &doc)
{
    const table::Codec codec = tableCodec(doc);
    // As a text view gives back what it was given.
    const auto asShown = [](const std::string &utf8) {
        QPlainTextEdit view;
        view.setPlainText(QString::fromUtf8(utf8));
        return view.toPlainText();
    };
    QString digits = window.Bajty->text();
    digits.removeIf([](QChar c) { return c.isSpace(); });
    const QByteArray latin = digits.toLatin1();
    const table::HexReading bytes = table::ReadHexBytes(std::string_view(latin.constData(), std::size_t(latin.size())));
    if (!bytes.fault) {
        // The bytes decoded, or, when the text was typed last, the text
        // encoded.
        const std::string typed = window.Tekst->toPlainText().toStdString();
        const table::DecodeOptions continuing{.stopAtEnd = false, .unmapped = {}};
        if (window.Tekst->toPlainText() != asShown(codec.decode(bytes.bytes, continuing).text)
            && window.Bajty->text() != TextCodec::hexBytes(codec.encode(typed, table::Encoding::Utf8).bytes))
            return static_cast<void>(fault(QStringLiteral("Podgląd shows \"%1\" for bytes %2 of another table")
                                               .arg(window.Tekst->toPlainText().left(60), window.Bajty->text().left(60))));
    }
    // The file's bytes as the window shows them, string after string.
    std::string file;
    for (const QString &row : window.PlikHex->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QByteArray hex = row.mid(row.indexOf(QStringLiteral("  ")) + 2).remove(QLatin1Char(' ')).toLatin1();
        file += table::ReadHexBytes(std::string_view(hex.constData(), std::size_t(hex.size()))).bytes;
    }
    if (window.PlikTekst->toPlainText() != asShown(table::StringsText(codec, file)))
        fault(QStringLiteral("Podgląd shows its file as another table reads it"));
}

void Soak::checkSaved(const QString &written)
{
    // The file loads back to the table saved: cells, other lines and the
    // bookmarks with content.
    table::Grid grid;
    table::FillHeaders(grid);
    Table loaded;
    table::FileLayout layout;
    try {
        table::BookmarkRows rows;
        table::LoadTable(encodeName(written), grid, loaded.otherLines, rows, &layout);
        loaded.bookmarks = rows.list();
    } catch (const table::TableError &error) {
        fault(QStringLiteral("the file saved does not load: %1").arg(QString::fromLocal8Bit(error.what())));
        return;
    }
    loaded.cells = cellsOf(grid);
    const Table saved = asSaved(capture().table);
    const bool markInLine = !form().byteOrderMark() && FormsFixture::readFile(written).starts_with(table::ByteOrderMark);
    if (!representable(saved) || markInLine) {
        // Some text holds a line end (the all-codes fill writes them), or a
        // first other line begins with the bytes of a byte order mark, which
        // reads back as the mark: the file must hold exactly what the writer
        // makes of the table.
        table::Grid shownGrid;
        fill(shownGrid, saved.cells);
        if (FormsFixture::readFile(written)
            != table::TableText(shownGrid, saved.otherLines, table::BookmarkRows(saved.bookmarks), form().byteOrderMark()))
            fault(QStringLiteral("%1 holds another text than the table's").arg(written));
        return;
    }
    if (layout.byteOrderMark != form().byteOrderMark())
        fault(QStringLiteral("%1 loads back with the byte order mark %2").arg(written).arg(layout.byteOrderMark));
    else if (loaded.cells != saved.cells)
        fault(QStringLiteral("%1 loads back to other cells").arg(written));
    else if (loaded.otherLines != saved.otherLines)
        fault(QStringLiteral("%1 loads back to other lines \"%2\", saved \"%3\"")
                  .arg(written, shown(loaded.otherLines), shown(saved.otherLines)));
    else if (loaded.bookmarks != saved.bookmarks)
        fault(QStringLiteral("%1 loads back to %2 bookmarks, saved %3")
                  .arg(written).arg(loaded.bookmarks.size()).arg(saved.bookmarks.size()));
}

} // namespace soak
