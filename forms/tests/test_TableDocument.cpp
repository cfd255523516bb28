#include "TableDocument.h"

#include "model/Grid.h"

#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

// The table's notices as the windows hear them.
class TestTableDocument : public QObject
{
    Q_OBJECT

private slots:
    void oneCommandIsOneSignalOfEachPart()
    {
        TableDocument doc;
        QSignalSpy cells(&doc, &TableDocument::cellsChanged);
        QSignalSpy lines(&doc, &TableDocument::otherLinesChanged);
        QSignalSpy encoding(&doc, &TableDocument::encodingChanged);
        QSignalSpy bookmarks(&doc, &TableDocument::bookmarksChanged);
        QSignalSpy text(&doc, &TableDocument::tableTextChanged);
        {
            const table::Document::Command command(doc.document());
            doc->setCell(2, 3, "a");
            doc->setCell(5, 1, "b");
            doc->setOtherLines("8140=AB\r\n");
            QCOMPARE(cells.count(), 0);   // not before the command ends
        }
        QCOMPARE(cells.count(), 1);
        QCOMPARE(cells.at(0).at(0).toRect(), QRect(QPoint(2, 1), QPoint(5, 3)));
        QCOMPARE(lines.count(), 1);
        QCOMPARE(encoding.count(), 0);
        QCOMPARE(bookmarks.count(), 0);
        QCOMPARE(text.count(), 1);   // once for the cells and the lines together
        doc->setFileName("x.tbl");
        QCOMPARE(text.count(), 1);   // the name is not the table's text
    }

    void aCommandThatThrowsIsAnnouncedAsFarAsItGot()
    {
        TableDocument doc;
        QSignalSpy cells(&doc, &TableDocument::cellsChanged);
        QSignalSpy undo(&doc, &TableDocument::undoChanged);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, [&] {
            const table::Document::Command command(doc.document());
            doc->setCell(1, 1, "x");
            doc->clearAll();
            throw std::runtime_error("disk full");
        }());
        QCOMPARE(cells.count(), 1);
        QCOMPARE(undo.count(), 1);
        QVERIFY(doc->canUndo());
    }

    void signalsComeInTheirOrder()
    {
        // A view of the other lines in the table's encoding takes the new
        // lines before the new encoding.
        TableDocument doc;
        QStringList heard;
        for (const auto &[signal, name] :
             {std::pair{&TableDocument::otherLinesChanged, "lines"}, {&TableDocument::encodingChanged, "encoding"},
              {&TableDocument::fileNameChanged, "name"}, {&TableDocument::tableTextChanged, "text"}})
            connect(&doc, signal, &doc, [&heard, name] { heard << QString::fromLatin1(name); });
        doc->loadText("\xEF\xBB\xBF" "41=\xC4\x85\r\n8140=AB\r\n");
        doc->setFileName("x.tbl");
        QCOMPARE(heard, (QStringList{"lines", "encoding", "text", "name"}));
    }

    // The one codec every window decodes with: made when first asked for
    // after a change, and then only the part that changed.
    void theCodecIsMadeWhenAskedForAndOnlyWhereTheKeysChanged()
    {
        TableDocument doc;
        QSignalSpy keys(&doc, &TableDocument::keysChanged);
        doc->loadText("41=A\r\n42=B\r\n8140=AB\r\n; a note\r\n8141=X\r\n");
        doc->setCell(table::Grid::colOf(0x43), table::Grid::rowOf(0x43), "C");
        QCOMPARE(keys.count(), 2);
        QCOMPARE(doc.codecMade().codecs, std::uint64_t(0));   // nobody asked
        const auto decoded = [&] { return doc.codec().decode("\x81\x40" "AC\x81\x41").text; };
        QCOMPARE(decoded(), std::string("ABACX"));
        QCOMPARE(decoded(), std::string("ABACX"));
        QCOMPARE(doc.codecMade().codecs, std::uint64_t(1));
        QCOMPARE(doc.codecMade().entryKeys, std::uint64_t(1));

        // Neither the bookmarks, the file name nor the undo offer are keys.
        doc->appendBookmarks({{"2", "y"}});
        doc->setFileName("x.tbl");
        doc->clearAll();
        doc->RestoreSnapshot();
        QCOMPARE(keys.count(), 4);   // the cells, twice
        QCOMPARE(decoded(), std::string("ABACX"));
        QCOMPARE(doc.codecMade().codecs, std::uint64_t(2));   // once for both
        QCOMPARE(doc.codecMade().entryKeys, std::uint64_t(1));

        // A cell: the entries' keys stay.
        doc->setCell(table::Grid::colOf(0x41), table::Grid::rowOf(0x41), "Q");
        QCOMPARE(decoded(), std::string("ABQCX"));
        QCOMPARE(doc.codecMade().entryKeys, std::uint64_t(1));

        // An entry, or the encoding their texts are read in: they are made again.
        doc->setOtherLines("8140=\xC4\x85\r\n");
        QCOMPARE(decoded(), std::string("\xC3\x84\xE2\x80\xA6" "QC<$81>Q"));   // Ä… read as Windows-1250
        doc->setEncoding(table::Encoding::Utf8);
        QCOMPARE(decoded(), std::string("\xC4\x85" "QC<$81>Q"));
        QCOMPARE(doc.codecMade().entryKeys, std::uint64_t(3));
        QCOMPARE(keys.count(), 7);
    }

    // The document's codec against one made of the table's keys as the
    // library lists them: repeated keys, a key taken back with an empty
    // text, a one-byte control code over a cell, a marker with its label.
    void theCodecReadsTheTableAsTheLibraryDoes()
    {
        TableDocument doc;
        doc->loadText("41=A\r\n42=B\r\nF0=x\r\nFF={/}\r\n/FF=[end]\r\n8140=one\r\n8141=two\r\n8140=uno\r\n"
                      "8141=\r\n$F0=[op],%2X\r\nA1A2A3=tri\r\n; note\r\n");
        const table::Codec expected(
            table::Utf8Keys(table::TableKeys(doc->grid(), doc->OtherLines()), doc->encoding()));
        const std::string cases[] = {"AB",           "\x81\x40",       "\x81\x41",         "\xF0\x01\x02" "A",
                                     "B\xFF" "A",    "\xA1\xA2\xA3" "B", "\xA1\xA2" "B", ""};
        for (const std::string &bytes : cases) {
            QCOMPARE(doc.codec().decode(bytes, table::Continuing).text,
                     expected.decode(bytes, table::Continuing).text);
            const std::string text = expected.decode(bytes, table::Continuing).text;
            QCOMPARE(doc.codec().encode(text, table::Encoding::Utf8).bytes,
                     expected.encode(text, table::Encoding::Utf8).bytes);
        }
        // The relative search's contexts read with the same keys, the hit's
        // letters over the cells of one byte.
        const table::RelativeHit hit{.offset = 2, .capitalA = 0x60, .smallA = {}};
        const std::string data = "\x81\x40" "abc\xF0\x01\x02\xA1\xA2\xA3";
        QCOMPARE(table::HitContext(data, hit, 3, doc.contextKeys()),
                 table::HitContext(data, hit, 3,
                                   table::ContextKeys(table::Utf8Keys(
                                       table::TableKeys(doc->grid(), doc->OtherLines()), doc->encoding()))));
    }
};

QTEST_MAIN(TestTableDocument)
#include "test_TableDocument.moc"
