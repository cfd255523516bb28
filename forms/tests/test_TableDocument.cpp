#include "TableDocument.h"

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
};

QTEST_MAIN(TestTableDocument)
#include "test_TableDocument.moc"
