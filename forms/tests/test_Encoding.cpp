#include "FormsFixture.h"

#include "models/CellRoles.h"
#include "io/TableFile.h"
#include "text/TextCodec.h"
#include "models/BookmarkModel.h"
#include "windows/Unit3.h"
#include "widgets/ValueListEditor.h"

#include <filesystem>

// The table's encoding in the main window: what a file opens in, how cells
// show and take typed text in each encoding, the switch, the cells whose
// bytes are not UTF-8, and the marks on bytes that begin multi-byte entries.
class TestEncoding : public FormsTest
{
    Q_OBJECT

private slots:
    void corpusFilesShowTheirCharacters_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("byte");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("utf8");
        const struct
        {
            const char *file;
            int byte;
            const char *shown;   // UTF-8
            bool utf8;
        } cases[] = {
            {"Sanqui-romhacking--medarot1.tbl", 0x01, "ヴ", true},
            {"Sanqui-romhacking--medarot1.tbl", 0xE0, "わ", true},
            {"Sanqui-romhacking--original.tbl", 0x01, "ア", true},
            {"Sanqui-romhacking--original.tbl", 0xE0, "«END»", true},
            {"Sanqui-romhacking--patch.tbl", 0xE1, "«EOT»", true},
            {"mgsgbLz--table.tbl", 0x60, "А", true},   // Cyrillic
            {"mgsgbLz--table.tbl", 0x27, "…", true},
            {"armips--encoding.tbl", 0x48, "H", true},
            {"own--utf8-polish.tbl", 0xB9, "ą", true},
            {"own--utf8-polish.tbl", 0xAF, "Ż", true},
            {"own--multibyte-keys.tbl", 0x41, "A", true},
            {"own--lowercase-crlf.tbl", 0xAB, "ż", true},
            // Its only multi-byte character is in a line a later one overwrites.
            {"own--duplicate-keys.tbl", 0x27, "'", true},
            {"own--raw-del.tbl", 0x7F, "\u2421", true},
            {"own--raw-del.tbl", 0x80, "\u0080", true},
            {"own--bom-crlf.tbl", 0x41, "A", true},
            {"own--bom-crlf.tbl", 0xB9, "ą", true},
            {"own--cp1250-crlf.tbl", 0xB9, "ą", false},
            {"own--cp1250-crlf.tbl", 0x9C, "ś", false},
            {"asar--pushtable1.tbl", 0x41, "", false},
        };
        for (const auto &c : cases)
            QTest::addRow("%s %02X", c.file, c.byte)
                << QString::fromLatin1(c.file) << c.byte << QString::fromUtf8(c.shown) << c.utf8;
    }

    void corpusFilesShowTheirCharacters()
    {
        QFETCH(QString, file);
        QFETCH(int, byte);
        QFETCH(QString, shown);
        QFETCH(bool, utf8);
        open(corpus(file));
        QCOMPARE(f->action("UTF81")->isChecked(), utf8);
        QCOMPARE(f->action("Windows12501")->isChecked(), !utf8);
        QCOMPARE(cellIndex(byte).data().toString(), shown);
        f->select(byte);
        QCOMPARE(f->editor()->text(), shown);
        QCOMPARE(f->form().positionText(),
                 QString(13, QLatin1Char(' ')) + QStringLiteral("$%1=°").arg(byte, 2, 16, QLatin1Char('0')).toUpper()
                     + shown + QStringLiteral("°"));
    }

    // Whatever the encoding shown, a save writes the bytes the table holds:
    // what the library writes for the file, its byte order mark included.
    void everyCorpusFileSavesItsBytesInEitherEncoding()
    {
        int files = 0;
        for (const auto &entry : std::filesystem::directory_iterator(MORVANE_CORPUS_DIR)) {
            if (entry.path().extension() != ".tbl")
                continue;
            const QString name = QString::fromStdString(entry.path().string());
            ++files;
            table::Grid grid;
            std::string otherLines;
            table::BookmarkRows bookmarks;
            table::FileLayout layout;
            table::LoadTable(entry.path().string(), grid, otherLines, bookmarks, &layout);
            const std::string expected = table::TableText(grid, otherLines, bookmarks, layout.byteOrderMark);

            open(name);
            const QString shown = saveAs(QStringLiteral("shown-%1").arg(files));
            QVERIFY2(FormsFixture::readFile(shown) == expected, qPrintable(name));
            f->trigger(f->action("UTF81")->isChecked() ? "Windows12501" : "UTF81");
            const QString switched = saveAs(QStringLiteral("switched-%1").arg(files));
            QVERIFY2(FormsFixture::readFile(switched) == expected, qPrintable(name));
        }
        QVERIFY(files >= 19);
    }

    void byteOrderMarkIsWrittenBackAtTheStart()
    {
        open(corpus(QStringLiteral("own--bom-crlf.tbl")));
        QCOMPARE(f->cell(0x41), std::string("A"));   // the first line is an entry
        QCOMPARE(FormsFixture::readFile(saveAs(QStringLiteral("bom"))),
                 std::string("\xEF\xBB\xBF" "41=A\r\nB9=\xC4\x85\r\n8140=\xE3\x80\x80\r\n"));
        // A new table has none.
        f->trigger("Nowy1");
        f->setCell(0x41, "A");
        QCOMPARE(FormsFixture::readFile(saveAs(QStringLiteral("new"))), std::string("41=A\r\n"));
    }

    void typedTextBecomesBytes_data()
    {
        QTest::addColumn<QString>("file");   // empty: a new table
        QTest::addColumn<bool>("switchToUtf8");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("bytes");
        const QString utf8 = QStringLiteral("own--utf8-polish.tbl");
        QTest::newRow("ą, new table") << QString() << false << QStringLiteral("ą") << QByteArray("\xB9");
        QTest::newRow("ą, UTF-8 table") << utf8 << false << QStringLiteral("ą") << QByteArray("\xC4\x85");
        QTest::newRow("ж, UTF-8 table") << utf8 << false << QStringLiteral("ж") << QByteArray("\xD0\xB6");
        QTest::newRow("ж, new table, refused") << QString() << false << QStringLiteral("ж") << QByteArray();
        QTest::newRow("ж, new table switched to UTF-8") << QString() << true << QStringLiteral("ж")
                                                       << QByteArray("\xD0\xB6");
        QTest::newRow("kana, UTF-8 table") << utf8 << false << QStringLiteral("あ") << QByteArray("\xE3\x81\x82");
    }

    void typedTextBecomesBytes()
    {
        QFETCH(QString, file);
        QFETCH(bool, switchToUtf8);
        QFETCH(QString, typed);
        QFETCH(QByteArray, bytes);
        if (!file.isEmpty())
            open(corpus(file));
        if (switchToUtf8)
            f->trigger("UTF81");
        f->select(0x20);
        FormsFixture::type(f->editor(), typed);
        QCOMPARE(QByteArray::fromStdString(f->cell(0x20)), bytes);
        const std::string saved = FormsFixture::readFile(saveAs(QStringLiteral("typed")));
        const std::string line = "20=" + bytes.toStdString() + "\r\n";
        QCOMPARE(saved.find(line) != std::string::npos, !bytes.isEmpty());
    }

    void switchingShowsTheSameBytesAnotherWay()
    {
        open(corpus(QStringLiteral("own--utf8-polish.tbl")));
        f->select(0xB9);
        QCOMPARE(f->editor()->text(), QStringLiteral("ą"));
        f->trigger("Windows12501");
        QVERIFY(f->action("Windows12501")->isChecked());
        QVERIFY(!f->action("UTF81")->isChecked());
        QCOMPARE(f->editor()->text(), QStringLiteral("Ä…"));   // C4 85 as two bytes
        QVERIFY(f->form().positionText().endsWith(QStringLiteral("$B9=°Ä…°")));
        QCOMPARE(f->cell(0xB9), std::string("\xC4\x85"));
        // Typed now, ą is one byte, beside the two already there.
        f->editor()->end(false);
        FormsFixture::type(f->editor(), QStringLiteral("ą"));
        QCOMPARE(f->cell(0xB9), std::string("\xC4\x85\xB9"));
        f->trigger("UTF81");
        QCOMPARE(f->editor()->text(), QStringLiteral("ą\uFFFD"));
    }

    // A cell whose bytes are not UTF-8 shows a mark for each bad byte, and
    // is not edited in place; its bytes show on hover in both encodings.
    void badBytesAreMarkedAndKept()
    {
        const QString name = f->path(QStringLiteral("bad.tbl"));
        FormsFixture::writeFile(name, "\xEF\xBB\xBF" "41=\xC4\x85\r\n42=a\xB9\r\n");
        open(name);
        QVERIFY(f->action("UTF81")->isChecked());
        QCOMPARE(cellIndex(0x42).data().toString(), QStringLiteral("a\uFFFD"));
        QCOMPARE(cellIndex(0x42).data(Qt::ToolTipRole).toString(), QStringLiteral("Bajty: 61 B9"));
        f->select(0x42);
        QVERIFY(f->editor()->isReadOnly());
        QCOMPARE(f->editor()->toolTip(), QStringLiteral("Bajty: 61 B9"));
        FormsFixture::type(f->editor(), QStringLiteral("x"));
        QTest::keyClick(f->editor(), Qt::Key_Backspace);
        QCOMPARE(f->cell(0x42), std::string("a\xB9"));
        QVERIFY(!f->grid().model()->setData(cellIndex(0x42), QStringLiteral("y")));

        f->trigger("Windows12501");
        QCOMPARE(cellIndex(0x42).data(Qt::ToolTipRole).toString(), QStringLiteral("Bajty: 61 B9"));
        QVERIFY(!f->editor()->isReadOnly());
        QCOMPARE(f->editor()->text(), QStringLiteral("aą"));
        f->editor()->end(false);
        FormsFixture::type(f->editor(), QStringLiteral("x"));
        QCOMPARE(f->cell(0x42), std::string("a\xB9x"));

        // A good cell stays editable in UTF-8.
        f->trigger("UTF81");
        f->select(0x41);
        QVERIFY(!f->editor()->isReadOnly());
        QCOMPARE(QByteArray::fromStdString(FormsFixture::readFile(saveAs(QStringLiteral("kept")))),
                 QByteArray("\xEF\xBB\xBF" "41=\xC4\x85\r\n42=a\xB9x\r\n"));
    }

    void bookmarksFollowTheEncoding()
    {
        const QString name = f->path(QStringLiteral("marks.tbl"));
        FormsFixture::writeFile(name, "41=\xC4\x85\r\n(1)\xC5\xBC\r\n");
        open(name);
        QAbstractItemModel *list = f->forms->Form3->Tablica->model();
        QCOMPARE(list->index(0, 1).data().toString(), QStringLiteral("ż"));
        QVERIFY(list->setData(list->index(0, 1), QStringLiteral("ж")));
        QCOMPARE(f->forms->Form3->bookmarks()->list().list().front().content, std::string("\xD0\xB6"));
        f->trigger("Windows12501");
        QVERIFY(!list->setData(list->index(0, 1), QStringLiteral("ж")));
    }

    void aNewTableIsWindows1250()
    {
        open(corpus(QStringLiteral("own--utf8-polish.tbl")));
        QVERIFY(f->action("UTF81")->isChecked());
        f->trigger("Nowy1");
        QVERIFY(f->action("Windows12501")->isChecked());
    }

    void bytesThatBeginMultiByteEntriesAreMarked()
    {
        open(corpus(QStringLiteral("own--multibyte-keys.tbl")));
        const std::map<int, int> marked = {{0x81, 2}, {0x82, 2}, {0x8E, 1}, {0x00, 1}};
        for (int byte = 0; byte < 256; ++byte) {
            const auto found = marked.find(byte);
            const int count = found == marked.end() ? 0 : found->second;
            QCOMPARE(cellIndex(byte).data(CellRole::MultiByteEntries).toInt(), count);
        }
        QCOMPARE(cellIndex(0x81).data(Qt::ToolTipRole).toString(), QStringLiteral("Wpisy wielobajtowe: 2"));
        f->trigger("Nowy1");
        QCOMPARE(cellIndex(0x81).data(CellRole::MultiByteEntries).toInt(), 0);
    }

    // A marker read with a label shows the label in the markers' look, also
    // to its editor, and its hint names the line it was read from.
    void markersShowTheirLabels()
    {
        open(corpus(QStringLiteral("mgsgbLz--table.tbl")));
        const QModelIndex end = cellIndex(0xFF);
        QCOMPARE(end.data().toString(), QStringLiteral("[end]\\n\\n"));
        QVERIFY(end.data(CellRole::Marker).toBool());
        QCOMPARE(end.data(Qt::ToolTipRole).toString(),
                 QStringLiteral("Znacznik końca napisu\nWiersz w pliku: /ff=[end]\\n\\n\nBajty: 7B 2F 7D"));
        QCOMPARE(end.data(Qt::EditRole).toString(), QStringLiteral("[end]\\n\\n"));
        QVERIFY(!cellIndex(0x0A).data(CellRole::Marker).toBool());

        f->setCell(0xFE, "{*}");   // typed: no line, no label; FE also begins a control code
        QCOMPARE(cellIndex(0xFE).data().toString(), QStringLiteral("{*}"));
        QVERIFY(cellIndex(0xFE).data(CellRole::Marker).toBool());
        QCOMPARE(cellIndex(0xFE).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("Znacznik końca wiersza\nBajty: 7B 2A 7D\nWpisy wielobajtowe: 1\nKody sterujące: 1"));
        // The control codes' lead bytes are marked as multi-byte lead bytes
        // are, and as control codes.
        QCOMPARE(cellIndex(0xF0).data(CellRole::MultiByteEntries).toInt(), 1);
        QCOMPARE(cellIndex(0xF0).data(CellRole::ControlCodes).toInt(), 1);
    }

    // Typing over a labelled marker in its editor: the label typed back is
    // the marker again, with its line, so the save writes the label.
    void theLabelTypedBackKeepsTheMarker()
    {
        const QString name = f->path(QStringLiteral("labels.tbl"));
        FormsFixture::writeFile(name, "41=A\r\n/42=[end]\r\n");
        open(name);
        f->select(0x42);
        QLineEdit *editor = f->grid().cellEditor();
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("[end]"));
        // Untouched, or the label typed as it stands: nothing changes.
        QVERIFY(f->grid().model()->setData(cellIndex(0x42), QStringLiteral("[end]")));
        QCOMPARE(f->cell(0x42), std::string("{/}"));
        editor->setCursorPosition(5);
        QTest::keyClick(editor, Qt::Key_X);
        QCOMPARE(f->cell(0x42), std::string("[end]x"));
        QVERIFY(!cellIndex(0x42).data(CellRole::Marker).toBool());
        QTest::keyClick(editor, Qt::Key_Backspace);
        QCOMPARE(f->cell(0x42), std::string("{/}"));
        QCOMPARE(cellIndex(0x42).data().toString(), QStringLiteral("[end]"));
        const QString saved = f->path(QStringLiteral("saved.tbl"));
        f->saveAnswers = {saved};
        f->trigger("Zapiszjako1");
        QVERIFY(FormsFixture::readFile(saved).find("/42=[end]\r\n") != std::string::npos);
        // Another cell's text that reads as the label is only text.
        f->select(0x41);
        f->grid().model()->setData(cellIndex(0x41), QStringLiteral("[end]"));
        QCOMPARE(f->cell(0x41), std::string("[end]"));
    }

    // A space is drawn so that a cell holding one differs from an empty
    // cell; a control code's lead byte differs from a two-byte key's.
    void spacesAndControlCodesShow()
    {
        f->form().document()->loadText("8140=a\r\n$90=[wait]\r\n");
        f->setCell(0x21, " ");
        f->select(0x00);
        const auto drawn = [this](int byte) {
            return f->grid().viewport()->grab(f->grid().visualRect(cellIndex(byte))).toImage();
        };
        QVERIFY(drawn(0x21) != drawn(0x22));
        QVERIFY(drawn(0x90) != drawn(0x81));
        QCOMPARE(cellIndex(0x21).data().toString(), QStringLiteral(" "));   // the text itself stays
    }

private:
    static QString corpus(const QString &name)
    {
        return QStringLiteral(MORVANE_CORPUS_DIR "/") + name;
    }

    void open(const QString &name)
    {
        f->openAnswers = {name};
        f->trigger("Otw1");
        QVERIFY(f->messages.empty());
    }

    // Saves under a new name in the test's folder; the name written.
    QString saveAs(const QString &name)
    {
        f->saveAnswers = {f->path(name)};
        f->trigger("Zapiszjako1");
        return f->path(name) + QStringLiteral(".tbl");
    }

    QModelIndex cellIndex(int byte) { return f->grid().model()->index(byte / 16 + 1, byte % 16 + 1); }
};

QTEST_MAIN(TestEncoding)
#include "test_Encoding.moc"
