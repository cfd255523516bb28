#include "FormsFixture.h"

#include "windows/Unit6.h"
#include "windows/Unit8.h"

#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>

// The line forms of the ROM-hacking community's tables, each read from a
// file and seen through the whole window: what the grid shows, what a save
// writes, what the preview decodes and encodes, what the check says. And the
// preview's file pane against morvane-tbl decode.
class TestLineForms : public FormsTest
{
    Q_OBJECT

private slots:
    void eachLineForm_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("byte");            // its cell, -1 for none
        QTest::addColumn<QString>("shown");       // in the grid
        QTest::addColumn<QByteArray>("saved");    // after the entry 41=A
        QTest::addColumn<QString>("bytes");       // typed into the preview...
        QTest::addColumn<QString>("decoded");     // ...and the text it shows
        QTest::addColumn<QString>("text");        // typed into the preview...
        QTest::addColumn<QString>("encoded");     // ...and the bytes it shows
        QTest::addColumn<QStringList>("check");   // besides "no end marker"

        const QString none;
        QTest::newRow("/FF") << QByteArray("/FF") << 0xFF << "{/}" << QByteArray("/=FF\r\n")
                             << "41 FF 41" << "A{/}A" << "A{/}" << "41 FF" << QStringList();
        QTest::newRow("/=FF") << QByteArray("/=FF") << 0xFF << "{/}" << QByteArray("/=FF\r\n")
                              << "41 FF 41" << "A{/}A" << "A{/}" << "41 FF" << QStringList();
        QTest::newRow("/FF=<END>") << QByteArray("/FF=<END>") << 0xFF << "<END>" << QByteArray("/FF=<END>\r\n")
                                   << "41 FF 41" << "A<END>A" << "A<END>" << "41 FF" << QStringList();
        QTest::newRow("/ff=[end]\\n\\n") << QByteArray("/ff=[end]\\n\\n") << 0xFF << "[end]\\n\\n"
                                         << QByteArray("/ff=[end]\\n\\n\r\n") << "41 FF 41" << "A[end]\n\nA"
                                         << "A[end]\n\n" << "41 FF" << QStringList();
        QTest::newRow("*FE") << QByteArray("*FE") << 0xFE << "{*}" << QByteArray("*=FE\r\n")
                             << "41 FE 41" << "A\nA" << "A\nA" << "41 FE 41" << QStringList();
        QTest::newRow("*FE=<LINE>") << QByteArray("*FE=<LINE>") << 0xFE << "<LINE>" << QByteArray("*FE=<LINE>\r\n")
                                    << "41 FE 41" << "A<LINE>\nA" << "A<LINE>\nA" << "41 FE 41" << QStringList();
        QTest::newRow("FE=\\n") << QByteArray("FE=\\n") << 0xFE << "\\n" << QByteArray("FE=\\n\r\n")
                                << "41 FE 41" << "A\nA" << "A\nA" << "41 FE 41" << QStringList();
        QTest::newRow("$F0=[area],%2X") << QByteArray("$F0=[area],%2X") << 0xF0 << none
                                        << QByteArray("$F0=[area],%2X\r\n") << "F0 07 41" << "[area]<$07>A"
                                        << "[area]<$07>A" << "F0 07 41" << QStringList();
        QTest::newRow("!F8=KATA,0")
            << QByteArray("!F8=KATA,0") << 0xF8 << none << QByteArray("!F8=KATA,0\r\n") << "F8 41" << "<$F8>A"
            << "<$F8>A" << "F8 41"
            << QStringList{QStringLiteral("2: uwaga: przełączenie tablicy (wiersz „!XX=”); zostaje w pliku, "
                                          "ale odczyt i zapis tekstu go nie stosują")};
        QTest::newRow("#comment") << QByteArray("#comment") << -1 << none << QByteArray("#comment\r\n")
                                  << "41" << "A" << "A" << "41"
                                  << QStringList{QStringLiteral("2: uwaga: komentarz; zostaje w pliku")};
        QTest::newRow("blank line") << QByteArray("") << -1 << none << QByteArray() << "41" << "A" << "A" << "41"
                                    << QStringList();
    }

    void eachLineForm()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, byte);
        QFETCH(QString, shown);
        QFETCH(QByteArray, saved);
        QFETCH(QString, bytes);
        QFETCH(QString, decoded);
        QFETCH(QString, text);
        QFETCH(QString, encoded);
        QFETCH(QStringList, check);

        const QString name = f->path(QStringLiteral("t.tbl"));
        FormsFixture::writeFile(name, "41=A\n" + line.toStdString() + "\n");
        f->openAnswers = {name};
        f->trigger("Otw1");
        QVERIFY(f->messages.empty());
        if (byte >= 0)
            QCOMPARE(f->grid().model()->index(byte / 16 + 1, byte % 16 + 1).data().toString(), shown);

        f->trigger("Podglad1");
        auto *preview = f->form().findChild<TForm6 *>();
        QVERIFY(preview);
        QTRY_VERIFY(preview->isVisible());
        QTest::keyClicks(preview->Bajty, bytes);
        QCOMPARE(preview->Tekst->toPlainText(), decoded);
        preview->Tekst->clear();
        preview->Tekst->setFocus();
        FormsFixture::typeLines(preview->Tekst, text);
        QCOMPARE(preview->Tekst->toPlainText(), text);
        QCOMPARE(preview->Bajty->text(), encoded);
        QCOMPARE(preview->Uwagi->text(), QString());
        preview->close();

        f->trigger("Sprawdztablice1");
        auto *checker = f->form().findChild<TForm8 *>();
        QVERIFY(checker);
        QTRY_VERIFY(checker->isVisible());
        QStringList items;
        for (int i = 0; i < checker->Problemy->count(); ++i)
            items.append(checker->Problemy->item(i)->text());
        const bool ends = line.startsWith('/');
        if (!ends)
            check.append(QStringLiteral("uwaga: tablica nie ma znacznika końca {/} (wiersz taki jak „/=FF”); "
                                        "potrzebny tylko, gdy napisy kończy bajt"));
        QCOMPARE(items, check.isEmpty() ? QStringList{QStringLiteral("Tablica nie ma problemów.")} : check);
        checker->close();

        f->trigger("Zapisz1");
        QCOMPARE(QByteArray::fromStdString(FormsFixture::readFile(name)), "41=A\r\n" + saved);
    }

    // The preview's file pane and morvane-tbl decode read the same bytes
    // with the same table into the same strings, one a line.
    void previewAndCommandLineAgree()
    {
        const QString table = QStringLiteral(MORVANE_CORPUS_DIR "/mgsgbLz--table.tbl");
        std::string data;
        for (int i = 0; i < 256; ++i)
            data += char((i * 37 + 11) % 256);   // every byte once, with control codes and end tokens among them
        const QString file = f->path(QStringLiteral("game.bin"));
        FormsFixture::writeFile(file, data);

        f->openAnswers = {table};
        f->trigger("Otw1");
        f->trigger("Podglad1");
        auto *preview = f->form().findChild<TForm6 *>();
        QVERIFY(preview);
        QTRY_VERIFY(preview->isVisible());
        QVERIFY(preview->openFile(file));

        QProcess tool;
        tool.start(QStringLiteral(MORVANE_TBL),
                   {QStringLiteral("decode"), table, file, QStringLiteral("--length"), QString::number(data.size())});
        QVERIFY(tool.waitForFinished());
        QCOMPARE(tool.exitCode(), 0);
        const QString written = QString::fromUtf8(tool.readAllStandardOutput());
        // Every string is a line of its own; the pane leaves the line of a
        // string that the bytes cut before its end open.
        QVERIFY(written.count(QLatin1Char('\n')) > 2);
        QCOMPARE(preview->PlikTekst->toPlainText() + QLatin1Char('\n'), written);
    }
};

QTEST_MAIN(TestLineForms)
#include "test_LineForms.moc"
