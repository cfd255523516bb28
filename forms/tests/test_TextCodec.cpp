/*
 * Checks the conversion between table bytes and the text shown for them, in Windows-1250 and in
 * UTF-8. Data-driven slots pair a byte string with its display text and try the way there and,
 * where the bytes can be edited, the way back. Control bytes appear as visible control pictures,
 * so a picture in typed text stands for its byte. Text that no byte sequence can hold must give an
 * empty optional and not a partial result.
 */
#include "text/TextCodec.h"

#include <QTest>

class TestTextCodec : public QObject
{
    Q_OBJECT

private slots:
    void everyByteRoundTrips()
    {
        std::string all;
        for (int b = 0; b < 256; ++b)
            all.push_back(static_cast<char>(b));
        // The string holds byte 00 as its first character, so the codec has to go by the length
        // and not stop at a NUL.
        const QString shown = TextCodec::toDisplay(all, table::Encoding::Windows1250);
        // 256 characters for 256 bytes, none of them twice: two bytes sharing one picture would
        // make the way back ambiguous.
        QCOMPARE(shown.size(), 256);
        QCOMPARE(QSet<QChar>(shown.begin(), shown.end()).size(), 256);   // one to one
        QCOMPARE(TextCodec::toBytes(shown, table::Encoding::Windows1250), std::optional<std::string>(all));
    }

    void showsPolishLetters_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a ogonek") << 0xB9 << QStringLiteral("ą");
        QTest::newRow("s acute") << 0x9C << QStringLiteral("ś");
        QTest::newRow("L stroke") << 0xA3 << QStringLiteral("Ł");
        QTest::newRow("degree") << 0xB0 << QStringLiteral("°");
        QTest::newRow("euro") << 0x80 << QStringLiteral("€");
        QTest::newRow("NUL") << 0x00 << QStringLiteral("\u2400");
        // Windows-1250 assigns no letter to 81; it is shown as the code point of the same number,
        // which keeps it distinct from the other bytes.
        QTest::newRow("undefined 81") << 0x81 << QStringLiteral("\u0081");
    }

    void showsPolishLetters()
    {
        QFETCH(int, byte);
        QFETCH(QString, shown);
        // The count of 1 makes a one-byte string even for 00, where a C string would come out
        // empty.
        QCOMPARE(TextCodec::toDisplay(std::string(1, char(byte)), table::Encoding::Windows1250), shown);
    }

    void refusesWhatNoByteHolds()
    {
        QVERIFY(!TextCodec::toBytes(QStringLiteral("ab\u65E5"), table::Encoding::Windows1250));   // a kanji
        QVERIFY(!TextCodec::canEncode(QStringLiteral("\u00E3"), table::Encoding::Windows1250));   // a with tilde is not Windows-1250
        QVERIFY(TextCodec::canEncode(QStringLiteral("zażółć gęślą jaźń"), table::Encoding::Windows1250));
    }

    void utf8Shown_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("editable");
        QTest::newRow("a ogonek") << QByteArray("\xC4\x85") << QStringLiteral("ą") << true;
        QTest::newRow("zhe") << QByteArray("\xD0\xB6") << QStringLiteral("ж") << true;
        QTest::newRow("kana") << QByteArray("\xE3\x81\x82") << QStringLiteral("あ") << true;
        QTest::newRow("emoji") << QByteArray("\xF0\x9F\xA4\xA3") << QStringLiteral("🤣") << true;
        // The length 3 is needed: without it the array would end before the 00.
        QTest::newRow("controls") << QByteArray("a\x00\x7F", 3) << QStringLiteral("a\u2400\u2421") << true;
        QTest::newRow("C1") << QByteArray("\xC2\x80") << QStringLiteral("\u0080") << true;
        QTest::newRow("Windows-1250 byte") << QByteArray("x\xB9y") << QStringLiteral("x\uFFFDy") << false;
        // Each byte of a broken sequence gets its own replacement character, so two bytes give
        // two.
        QTest::newRow("cut sequence") << QByteArray("\xE3\x81") << QStringLiteral("\uFFFD\uFFFD") << false;
        QTest::newRow("overlong") << QByteArray("\xC0\xAF") << QStringLiteral("\uFFFD\uFFFD") << false;
        // Shown as the picture of byte 00, so it would come back as 00.
        QTest::newRow("a control picture") << QByteArray("\xE2\x90\x80") << QStringLiteral("\u2400") << false;
    }

    void utf8Shown()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QFETCH(bool, editable);
        const std::string_view view(bytes.constData(), std::size_t(bytes.size()));
        QCOMPARE(TextCodec::toDisplay(view, table::Encoding::Utf8), shown);
        QCOMPARE(TextCodec::isEditable(view, table::Encoding::Utf8), editable);
        // A replacement character no longer tells which byte it stood for, so the way back is
        // tried for editable rows alone.
        if (editable)
            QCOMPARE(TextCodec::toBytes(shown, table::Encoding::Utf8), std::optional<std::string>(view));
        // Windows-1250 edits every byte string.
        QVERIFY(TextCodec::isEditable(view, table::Encoding::Windows1250));
    }

    void typedBytes_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("accepted");
        // The encoding travels as an int, a type QTest columns take without registration, and is
        // cast back in the test.
        const int cp1250 = int(table::Encoding::Windows1250);
        const int utf8 = int(table::Encoding::Utf8);
        QTest::newRow("ą, Windows-1250") << cp1250 << QStringLiteral("ą") << QByteArray("\xB9") << true;
        QTest::newRow("ą, UTF-8") << utf8 << QStringLiteral("ą") << QByteArray("\xC4\x85") << true;
        QTest::newRow("ж, UTF-8") << utf8 << QStringLiteral("ж") << QByteArray("\xD0\xB6") << true;
        QTest::newRow("ж, Windows-1250") << cp1250 << QStringLiteral("ж") << QByteArray() << false;
        QTest::newRow("emoji, UTF-8") << utf8 << QStringLiteral("🤣") << QByteArray("\xF0\x9F\xA4\xA3") << true;
        QTest::newRow("picture, UTF-8") << utf8 << QStringLiteral("\u2401") << QByteArray("\x01") << true;
        // D83E is the first half of a surrogate pair; alone it is no character and has no UTF-8
        // form.
        QTest::newRow("half a pair, UTF-8") << utf8 << QString(QChar(0xD83E)) << QByteArray() << false;
        // A control is entered as its picture, as in the row for 01 above; the raw character is
        // refused.
        QTest::newRow("raw control, UTF-8") << utf8 << QStringLiteral("\t") << QByteArray() << false;
    }

    void typedBytes()
    {
        QFETCH(int, encoding);
        QFETCH(QString, typed);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, accepted);
        const auto e = table::Encoding(encoding);
        // Both functions have to agree: what canEncode accepts, toBytes must convert.
        QCOMPARE(TextCodec::canEncode(typed, e), accepted);
        const auto result = TextCodec::toBytes(typed, e);
        QCOMPARE(result.has_value(), accepted);
        if (accepted)
            QCOMPARE(QByteArray::fromStdString(*result), bytes);
    }

    void hexBytes()
    {
        // The length 4 keeps the 00 and the byte after it; 0a also shows that digits are upper
        // case and padded to two.
        QCOMPARE(TextCodec::hexBytes(std::string("\xC4\x85\x00\x0a", 4)), QStringLiteral("C4 85 00 0A"));
        QCOMPARE(TextCodec::hexBytes({}), QString());
    }
};

QTEST_GUILESS_MAIN(TestTextCodec)
#include "test_TextCodec.moc"
