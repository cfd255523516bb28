#include "FormsFixture.h"

#include "windows/Unit4.h"
#include "windows/Unit5.h"


// The lines kept but not shown: how many, and which, with their line
// numbers in the file.
class TestUnit5 : public FormsTest
{
    Q_OBJECT

private slots:
    void theLinesNeitherGridNorEntriesShow()
    {
        const QString name = f->path(QStringLiteral("t.tbl"));
        // Blank lines, bookmarks, entries and markers count as lines of the
        // file but are shown elsewhere.
        FormsFixture::writeFile(name, "\xEF\xBB\xBF; one\r\n41=A\r\n\r\n8140=x\r\n'\xC3\x84' = $10\r\n"
                                      "(1)b\r\n/FF\r\n 4A=x");
        open(name);
        QCOMPARE(f->action("Wierszeniepokazane1")->text(), QStringLiteral("Wiersze &niepokazane (3)..."));
        TForm5 &form = showList();
        QCOMPARE(lines(form), (QStringList{QStringLiteral("1: ; one"), QStringLiteral("5: 'Ä' = $10"),
                                           QStringLiteral("8:  4A=x")}));

        // Deleting an entry before them moves them in the other lines, not
        // in the file as read.
        f->trigger("Wpisywielobajtowe1");
        auto *entries = f->form().findChild<TForm4 *>();
        entries->Lista->setCurrentIndex(entries->Lista->model()->index(0, 0));
        entries->BitBtn4Click();
        entries->BitBtn2Click();
        QCOMPARE(lines(form), (QStringList{QStringLiteral("1: ; one"), QStringLiteral("5: 'Ä' = $10"),
                                           QStringLiteral("8:  4A=x")}));

        f->trigger("Nowy1");
        QCOMPARE(f->action("Wierszeniepokazane1")->text(), QStringLiteral("Wiersze &niepokazane (0)..."));
        QCOMPARE(form.Lista->model()->rowCount(), 0);
    }

    void linesAreShownInTheTablesEncoding()
    {
        open(QStringLiteral(MORVANE_CORPUS_DIR "/asar--nihongo-emoji.tbl"));
        TForm5 &form = showList();
        QVERIFY(lines(form).contains(QStringLiteral("4: '🤣' = $20")));
        f->trigger("Windows12501");
        QVERIFY(lines(form).contains(QStringLiteral("4: '\u0111\u017A\u00A4\u0141' = $20")));
    }

    // A long line shows its start, and no character of it is cut in two.
    void aLongLineShowsItsStartWhole()
    {
        const QString name = f->path(QStringLiteral("long.tbl"));
        std::string line = "; " + std::string(1021, 'x');
        for (int i = 0; i < 2000; ++i)
            line += "\xC4\x85";   // "ą", two bytes
        FormsFixture::writeFile(name, "\xEF\xBB\xBF" + line + "\r\n");
        open(name);
        TForm5 &form = showList();
        const QString shown = form.Lista->model()->index(0, 1).data().toString();
        QCOMPARE(shown.size(), 1024);
        QCOMPARE(shown, QString::fromUtf8(line).left(1024));
    }

private:
    void open(const QString &name)
    {
        f->openAnswers = {name};
        f->trigger("Otw1");
        QVERIFY(f->messages.empty());
    }

    TForm5 &showList()
    {
        f->trigger("Wierszeniepokazane1");
        auto *form = f->form().findChild<TForm5 *>(QStringLiteral("Form5"));
        if (!form)
            qFatal("no list of lines");
        return *form;
    }

    static QStringList lines(const TForm5 &form)
    {
        return FormsFixture::rowsOf(*form.Lista->model(), QStringLiteral(": "));
    }
};

QTEST_MAIN(TestUnit5)
#include "test_Unit5.moc"
