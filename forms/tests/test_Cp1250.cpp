#include "Cp1250.h"

#include <QTest>

class TestCp1250 : public QObject
{
    Q_OBJECT

private slots:
    void everyByteRoundTrips()
    {
        std::string all;
        for (int b = 0; b < 256; ++b)
            all.push_back(static_cast<char>(b));
        const QString shown = Cp1250::toDisplay(all);
        QCOMPARE(shown.size(), 256);
        QCOMPARE(QSet<QChar>(shown.begin(), shown.end()).size(), 256);   // one to one
        QCOMPARE(Cp1250::toBytes(shown), std::optional<std::string>(all));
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
        QTest::newRow("undefined 81") << 0x81 << QStringLiteral("\u0081");
    }

    void showsPolishLetters()
    {
        QFETCH(int, byte);
        QFETCH(QString, shown);
        QCOMPARE(Cp1250::toDisplay(std::string(1, char(byte))), shown);
    }

    void refusesWhatNoByteHolds()
    {
        QVERIFY(!Cp1250::toBytes(QStringLiteral("ab\u65E5")));   // a kanji
        QVERIFY(!Cp1250::canEncode(QStringLiteral("\u00E3")));   // a with tilde is not Windows-1250
        QVERIFY(Cp1250::canEncode(QStringLiteral("zażółć gęślą jaźń")));
    }
};

QTEST_GUILESS_MAIN(TestCp1250)
#include "test_Cp1250.moc"
