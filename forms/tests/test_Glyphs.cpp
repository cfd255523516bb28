#include "FormsFixture.h"

#include "windows/Unit3.h"
#include "windows/Unit4.h"
#include "windows/Unit5.h"
#include "widgets/ValueListEditor.h"

#include <QDir>
#include <QGlyphRun>
#include <QTextLayout>

// Every table of the corpus, opened in the window: each text the grid and
// the lists show is drawn with real glyphs. A character no installed font
// has is drawn as glyph 0, an empty box; on a machine without a CJK font
// that was every Chinese and Japanese text.
class TestGlyphs : public FormsTest
{
    Q_OBJECT

private slots:
    void corpusTextsHaveGlyphs_data()
    {
        QTest::addColumn<QString>("table");
        const QDir corpus(QStringLiteral(MORVANE_CORPUS_DIR));
        for (const QString &name : corpus.entryList({QStringLiteral("*.tbl")}, QDir::Files, QDir::Name))
            QTest::newRow(name.toUtf8().constData()) << corpus.filePath(name);
    }

    void corpusTextsHaveGlyphs()
    {
        QFETCH(QString, table);
        f->openAnswers = {table};
        f->trigger("Otw1");
        QVERIFY(f->messages.empty());

        QStringList boxes;
        const auto check = [&](const QAbstractItemView &view, const char *where) {
            const QAbstractItemModel &model = *view.model();
            for (int row = 0; row < model.rowCount(); ++row)
                for (int col = 0; col < model.columnCount(); ++col) {
                    const QModelIndex index = model.index(row, col);
                    const QVariant font = index.data(Qt::FontRole);
                    const QString text = index.data().toString();
                    const QString missing = withoutGlyphs(text, font.isValid() ? font.value<QFont>() : view.font());
                    if (!missing.isEmpty())
                        boxes << QStringLiteral("%1 (%2, %3) \"%4\": %5").arg(QLatin1String(where)).arg(row).arg(col).arg(text, missing);
                }
        };
        check(f->grid(), "grid");
        f->trigger("Zak1");
        check(*f->forms->Form3->Tablica, "bookmarks");
        f->trigger("Wpisywielobajtowe1");
        check(*f->form().findChild<TForm4 *>()->Lista, "entries");
        f->trigger("Wierszeniepokazane1");
        check(*f->form().findChild<TForm5 *>()->Lista, "lines not shown");
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QLatin1Char('\n'))));
    }

private:
    // The characters of `text` drawn as glyph 0 in `font`, fallbacks
    // included, as a view lays them out. The C1 controls (80 to 9F) are
    // left out: no font draws them, and unlike C0 they have no pictures;
    // how they should show is a question of its own.
    static QString withoutGlyphs(QString text, const QFont &font)
    {
        text.removeIf([](QChar c) { return c.unicode() >= 0x80 && c.unicode() <= 0x9F; });
        if (!hasBox(text, font))
            return {};
        QString missing;
        for (int at = 0; at < text.size();) {
            const int length = text.at(at).isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
            const QString character = text.mid(at, length);
            if (hasBox(character, font))
                missing += QStringLiteral("U+%1 ").arg(character.toUcs4().value(0), 4, 16, QLatin1Char('0')).toUpper();
            at += length;
        }
        return missing.isEmpty() ? QStringLiteral("(only together)") : missing;
    }

    static bool hasBox(const QString &text, const QFont &font)
    {
        QTextLayout layout(text, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        for (const QGlyphRun &run : layout.glyphRuns())
            if (run.glyphIndexes().contains(0))
                return true;
        return false;
    }
};

QTEST_MAIN(TestGlyphs)
#include "test_Glyphs.moc"
