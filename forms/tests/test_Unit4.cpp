#include "FormsFixture.h"

#include "models/CellRoles.h"
#include "models/MultiByteModel.h"
#include "windows/Unit4.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The multi-byte entries editor: its list in file order, add, edit, delete,
// OK and cancel through the real window, and the file each gives.
class TestUnit4 : public FormsTest
{
    Q_OBJECT

private slots:
    void listsTheEntriesInFileOrder()
    {
        open(QStringLiteral(MORVANE_CORPUS_DIR "/own--multibyte-keys.tbl"));
        TForm4 &form = showEditor();
        QCOMPARE(rows(form), (QStringList{QStringLiteral("8140=\u3000"), QStringLiteral("8141=\u3001"),
                                          QStringLiteral("82A0=あ"), QStringLiteral("82A2=い"),
                                          QStringLiteral("8EA1A2=\uFF62"), QStringLiteral("0012A4=天")}));
        form.BitBtn3Click();

        open(QStringLiteral(MORVANE_CORPUS_DIR "/armips--encoding.tbl"));
        showEditor();
        QCOMPARE(rows(form), (QStringList{QStringLiteral("909192=wörl"), QStringLiteral("A0A1A2A3A4=wörld"),
                                          QStringLiteral("B0B1=örld")}));
    }

    // A file with a byte order mark and CR LF lines, changed through the
    // window and saved: only the entries' own lines change.
    void changesGiveTheExpectedFile_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<QByteArray>("saved");
        const QByteArray head = "\xEF\xBB\xBF" "41=A\r\nB9=\xC4\x85\r\n; before\r\n";
        const QByteArray tail = "; after\r\n";
        QTest::newRow("nothing") << int(Nothing) << head + "8140=\xE3\x80\x80\r\n8141=x\r\n" + tail;
        QTest::newRow("text typed") << int(EditText) << head + "8140=\xD0\xB6\r\n8141=x\r\n" + tail;
        QTest::newRow("key typed") << int(EditKey) << head + "0012A4=\xE3\x80\x80\r\n8141=x\r\n" + tail;
        QTest::newRow("added") << int(Add) << head + "8140=\xE3\x80\x80\r\n8141=x\r\n" + tail + "4100=\xC4\x85\r\n";
        QTest::newRow("deleted") << int(Delete) << head + "8141=x\r\n" + tail;
        QTest::newRow("all, then cancel") << int(AllThenCancel) << head + "8140=\xE3\x80\x80\r\n8141=x\r\n" + tail;
        QTest::newRow("all, then the title bar's close")
            << int(AllThenClose) << head + "0012A4=\xD0\xB6\r\n" + tail + "4100=\xC4\x85\r\n";
        QTest::newRow("text still being typed, then the title bar's close")
            << int(TypingThenClose) << head + "8140=\xD0\xB6\r\n8141=x\r\n" + tail;
    }

    void changesGiveTheExpectedFile()
    {
        QFETCH(int, change);
        QFETCH(QByteArray, saved);
        const QString name = f->path(QStringLiteral("t.tbl"));
        FormsFixture::writeFile(name, "\xEF\xBB\xBF" "41=A\r\n; before\r\n8140=\xE3\x80\x80\r\n8141=x\r\n"
                                      "B9=\xC4\x85\r\n; after\r\n");
        open(name);
        f->select(0x41);
        TForm4 &form = showEditor();
        FixedRowTableView *list = form.Lista;
        const auto typeInto = [&](int row, int column, const QString &text, bool enter = true) {
            list->setCurrentIndex(list->model()->index(row, column));
            QTest::keyClick(list, Qt::Key_F2);
            QTRY_VERIFY(list->indexWidget(list->currentIndex()));
            QWidget *editor = list->indexWidget(list->currentIndex());
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            FormsFixture::type(editor, text);
            if (enter)
                QTest::keyClick(editor, Qt::Key_Return);
        };
        const auto click = [&](const char *button) {
            QTest::mouseClick(form.findChild<QPushButton *>(QString::fromLatin1(button)), Qt::LeftButton);
        };
        const bool all = change == AllThenCancel || change == AllThenClose;
        if (change == EditText || all)
            typeInto(0, MultiByteModel::TextColumn, QStringLiteral("ж"));
        if (change == EditKey || all)
            typeInto(0, MultiByteModel::KeyColumn, QStringLiteral("0012a4"));
        if (change == Add || all) {
            click("BitBtn1");   // the new key begins with the current cell's byte
            QCOMPARE(list->currentIndex().row(), 2);
            QTest::keyClick(list->indexWidget(list->currentIndex()), Qt::Key_Return);
            typeInto(2, MultiByteModel::TextColumn, QStringLiteral("ą"));
        }
        if (change == Delete || all) {
            list->setCurrentIndex(list->model()->index(change == Delete ? 0 : 1, 0));
            click("BitBtn4");
        }
        if (change == TypingThenClose)
            typeInto(0, MultiByteModel::TextColumn, QStringLiteral("ж"), false);
        if (change == AllThenCancel)
            click("BitBtn3");
        else if (change == AllThenClose || change == TypingThenClose)
            form.close();
        else
            click("BitBtn2");
        QVERIFY(!form.isVisible());

        f->trigger("Zapisz1");
        QCOMPARE(QByteArray::fromStdString(FormsFixture::readFile(name)), saved);
    }

    void whatWouldLoseBytesIsRefused()
    {
        const QString name = f->path(QStringLiteral("t.tbl"));
        FormsFixture::writeFile(name, "\xEF\xBB\xBF" "8140=a\xB9\r\n8141=b\r\n");
        open(name);
        MultiByteModel *entries = showEditor().entries();
        const QModelIndex key = entries->index(1, MultiByteModel::KeyColumn);
        const QModelIndex badText = entries->index(0, MultiByteModel::TextColumn);
        QCOMPARE(badText.data().toString(), QStringLiteral("a\uFFFD"));
        QCOMPARE(badText.data(Qt::ToolTipRole).toString(), QStringLiteral("Bajty: 61 B9"));
        QVERIFY(!(badText.flags() & Qt::ItemIsEditable));
        QVERIFY(!entries->setData(badText, QStringLiteral("c")));
        for (const char *refused : {"814", "81", "81G0", ""})
            QVERIFY2(!entries->setData(key, QString::fromLatin1(refused)), refused);
        QVERIFY(entries->setData(key, QStringLiteral("8bd5")));
        QCOMPARE(key.data().toString(), QStringLiteral("8BD5"));
    }

    void limitedToTheCurrentCellsByte()
    {
        open(QStringLiteral(MORVANE_CORPUS_DIR "/own--multibyte-keys.tbl"));
        f->select(0x82);
        TForm4 &form = showEditor();
        QCOMPARE(form.Filtr1->text(), QStringLiteral("Tylko klucze od bajtu $82"));
        QCOMPARE(form.Lista->model()->rowCount(), 6);
        QTest::mouseClick(form.Filtr1, Qt::LeftButton, {}, QPoint(4, form.Filtr1->height() / 2));
        QCOMPARE(rows(form), (QStringList{QStringLiteral("82A0=あ"), QStringLiteral("82A2=い")}));
        // Deleting among the entries shown deletes that entry.
        form.Lista->setCurrentIndex(form.Lista->model()->index(1, 0));
        form.BitBtn4Click();
        form.Filtr1->setChecked(false);
        QCOMPARE(form.Lista->model()->rowCount(), 5);
        QVERIFY(!rows(form).contains(QStringLiteral("82A2=い")));
    }

    // Closed while limited, by OK or cancel, the list holds nothing until it
    // is shown again, and then the current byte's entries.
    void closedWhileLimitedHoldsNothing()
    {
        open(QStringLiteral(MORVANE_CORPUS_DIR "/own--multibyte-keys.tbl"));
        f->select(0x82);
        TForm4 &form = showEditor();
        QTest::mouseClick(form.Filtr1, Qt::LeftButton, {}, QPoint(4, form.Filtr1->height() / 2));
        QCOMPARE(form.Lista->model()->rowCount(), 2);
        for (void (TForm4::*close)() : {&TForm4::BitBtn2Click, &TForm4::BitBtn3Click}) {
            (form.*close)();
            QCOMPARE(form.Lista->model()->rowCount(), 0);
            showEditor();
            QCOMPARE(rows(form), (QStringList{QStringLiteral("82A0=あ"), QStringLiteral("82A2=い")}));
        }
        // Closed by its title bar with a change, which reaches the table;
        // the table's notice of it does not read the list again.
        form.Lista->setCurrentIndex(form.Lista->model()->index(0, 0));
        form.BitBtn4Click();
        QList<int> rowsAtReset;
        connect(form.Lista->model(), &QAbstractItemModel::modelReset, &form,
                [&] { rowsAtReset.append(form.Lista->model()->rowCount()); });
        form.close();
        QVERIFY(!rowsAtReset.isEmpty());
        QCOMPARE(rowsAtReset, QList<int>(rowsAtReset.size(), 0));
        QVERIFY(f->form().OtherLines().find("82A0=") == std::string::npos);
    }

    // A table opened while the editor is open replaces what it shows; the
    // changes made to the old one are dropped.
    void anOpenReplacesTheList()
    {
        open(QStringLiteral(MORVANE_CORPUS_DIR "/own--multibyte-keys.tbl"));
        TForm4 &form = showEditor();
        form.Lista->setCurrentIndex(form.Lista->model()->index(0, 0));
        form.BitBtn4Click();
        open(QStringLiteral(MORVANE_CORPUS_DIR "/armips--encoding.tbl"));
        QCOMPARE(form.Lista->model()->rowCount(), 3);
        form.BitBtn2Click();
        QCOMPARE(f->form().OtherLines(),
                 std::string("909192=w\xC3\xB6rl\r\nA0A1A2A3A4=w\xC3\xB6rld\r\nB0B1=\xC3\xB6rld\r\n"));
    }

    // Control codes are rows too, their key after a "$"; the corner marks
    // count them, and an edit keeps the line a control code.
    void controlCodesAreListedMarkedAndEdited()
    {
        const QString name = f->path(QStringLiteral("t.tbl"));
        FormsFixture::writeFile(name, "41=A\n$F0=[area],%2X\n8140=x\n$f1=[fade],val\n/ff=[end]\\n\\n\n");
        open(name);
        const QModelIndex cell = f->grid().model()->index(0xF0 / 16 + 1, 0xF0 % 16 + 1);
        QCOMPARE(cell.data(CellRole::MultiByteEntries).toInt(), 1);
        TForm4 &form = showEditor();
        QCOMPARE(rows(form), (QStringList{QStringLiteral("$F0=[area],%2X"), QStringLiteral("8140=x"),
                                          QStringLiteral("$F1=[fade],val")}));
        MultiByteModel *entries = form.entries();
        QVERIFY(entries->setData(entries->index(0, MultiByteModel::TextColumn), QStringLiteral("[place],%2X")));
        QVERIFY(entries->setData(entries->index(2, MultiByteModel::KeyColumn), QStringLiteral("$F2")));
        QVERIFY(entries->setData(entries->index(1, MultiByteModel::KeyColumn), QStringLiteral("$8140")));
        QVERIFY(!entries->setData(entries->index(1, MultiByteModel::KeyColumn), QStringLiteral("$8")));
        form.BitBtn2Click();
        QCOMPARE(f->grid().model()->index(0xF2 / 16 + 1, 0xF2 % 16 + 1).data(CellRole::MultiByteEntries).toInt(), 1);
        f->trigger("Zapisz1");
        QCOMPARE(FormsFixture::readFile(name),
                 std::string("41=A\r\n/ff=[end]\\n\\n\r\n$F0=[place],%2X\r\n$8140=x\r\n$F2=[fade],val\r\n"));
    }

    void marksFollowTheChanges()
    {
        open(QStringLiteral(MORVANE_CORPUS_DIR "/own--multibyte-keys.tbl"));
        TForm4 &form = showEditor();
        form.Lista->setCurrentIndex(form.Lista->model()->index(4, 0));   // 8EA1A2
        form.BitBtn4Click();
        form.BitBtn2Click();
        const QModelIndex cell = f->grid().model()->index(0x8E / 16 + 1, 0x8E % 16 + 1);
        QCOMPARE(cell.data(Qt::ToolTipRole).toString(), QString());
    }

    // Typing in the list finds, by key or by text: it goes to the search
    // field and changes no entry (a key typed once renamed the first entry).
    void typingInTheListFinds()
    {
        open(QStringLiteral(MORVANE_CORPUS_DIR "/own--multibyte-keys.tbl"));
        TForm4 &form = showEditor();
        QTRY_COMPARE(QApplication::focusWidget(), form.Lista);
        // Each key to the widget with the keyboard, as the user's keys go.
        for (const QChar c : QStringLiteral("82a2"))
            FormsFixture::type(QApplication::focusWidget(), QString(c));
        QCOMPARE(QApplication::focusWidget(), form.Szukaj1);
        QCOMPARE(form.Szukaj1->text(), QStringLiteral("82a2"));
        QCOMPARE(form.Lista->currentIndex().row(), 3);
        QVERIFY(!form.entries()->list().changed());

        // Back in the list, typing starts a new search: by text this time.
        form.Lista->setFocus();
        FormsFixture::type(form.Lista, QStringLiteral("天"));
        QCOMPARE(form.Szukaj1->text(), QStringLiteral("天"));
        QCOMPARE(form.Lista->currentIndex().row(), 5);

        // Next and previous go round the list's ends; Enter in the field is
        // next, not the window's OK.
        form.Szukaj1->clear();
        FormsFixture::type(form.Szukaj1, QStringLiteral("82"));
        QCOMPARE(form.Lista->currentIndex().row(), 2);
        QTest::keyClick(form.Szukaj1, Qt::Key_Return);
        QCOMPARE(form.Lista->currentIndex().row(), 3);
        QVERIFY(form.isVisible());
        QTest::mouseClick(form.Nastepny1, Qt::LeftButton);
        QCOMPARE(form.Lista->currentIndex().row(), 2);
        QTest::mouseClick(form.Poprzedni1, Qt::LeftButton);
        QCOMPARE(form.Lista->currentIndex().row(), 3);
        FormsFixture::type(form.Szukaj1, QStringLiteral("x"));
        QCOMPARE(form.Uwagi->text(), QStringLiteral("Nie znaleziono „82x”."));
        QCOMPARE(form.Lista->currentIndex().row(), 3);
        QVERIFY(!form.entries()->list().changed());
    }

    // An edit starts with Enter, F2 or a double click, and only then.
    void editStartsOnEnterF2OrDoubleClick_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("Enter") << 0;
        QTest::newRow("F2") << 1;
        QTest::newRow("double click") << 2;
    }

    void editStartsOnEnterF2OrDoubleClick()
    {
        QFETCH(int, how);
        open(QStringLiteral(MORVANE_CORPUS_DIR "/own--multibyte-keys.tbl"));
        TForm4 &form = showEditor();
        FixedRowTableView *list = form.Lista;
        const QModelIndex text = list->model()->index(1, MultiByteModel::TextColumn);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(text).center());
        QCOMPARE(list->currentIndex(), text);
        QVERIFY(!list->indexWidget(text));
        if (how == 0)
            QTest::keyClick(list, Qt::Key_Return);
        else if (how == 1)
            QTest::keyClick(list, Qt::Key_F2);
        else
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(text).center());
        QTRY_VERIFY(list->indexWidget(text));
        QVERIFY(form.isVisible());
        QWidget *editor = list->indexWidget(text);
        QTest::keyClick(editor, Qt::Key_End);
        FormsFixture::type(editor, QStringLiteral("ś"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!list->indexWidget(text));
        QCOMPARE(text.data().toString(), QStringLiteral("、ś"));
        QVERIFY(form.isVisible());
    }

    // A key that another entry has is refused as soon as it is typed, and
    // the window names that entry's line; the key stays as it was.
    void keyOfAnotherEntryRefusedAtOnce()
    {
        open(QStringLiteral(MORVANE_CORPUS_DIR "/own--multibyte-keys.tbl"));
        const std::string before = f->form().tableText();
        TForm4 &form = showEditor();
        FixedRowTableView *list = form.Lista;
        const QModelIndex key = list->model()->index(0, MultiByteModel::KeyColumn);
        QWidget *editor = editFirstKey(form);
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        FormsFixture::type(editor, QStringLiteral("82a"));
        QCOMPARE(form.Uwagi->text(), QString());
        FormsFixture::type(editor, QStringLiteral("0"));
        QCOMPARE(form.Uwagi->text(), QStringLiteral("Klucz 82A0 ma już wpis nr 3: 82A0=あ"));
        // Enter cannot take it; the editor stays open on it.
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(list->indexWidget(key));
        FormsFixture::type(editor, QStringLiteral("ff"));
        QCOMPARE(form.Uwagi->text(), QString());
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClick(editor, Qt::Key_Backspace);
        QVERIFY(!form.Uwagi->text().isEmpty());
        // Leaving the editor does not write it either.
        QVERIFY(!form.entries()->setData(key, QStringLiteral("82a0")));
        QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("BitBtn2")), Qt::LeftButton);
        QVERIFY(!form.isVisible());
        QCOMPARE(f->form().tableText(), before);
    }

    // Only hex digits go into a key: a letter past "F", a Latin-1 letter or
    // a "$" after the first place is refused as it is typed.
    void keyTakesOnlyHexDigits()
    {
        open(QStringLiteral(MORVANE_CORPUS_DIR "/own--multibyte-keys.tbl"));
        TForm4 &form = showEditor();
        auto *editor = qobject_cast<QLineEdit *>(editFirstKey(form));
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        FormsFixture::type(editor, QStringLiteral("8\u00E9G\u00FF$\u00C4a\u0661"));
        QCOMPARE(editor->text(), QStringLiteral("8a"));
    }

    // "Dodaj" gives the new entry the first key of the current byte that
    // no entry has, so that adding makes no second line for a key.
    void addedEntryTakesAFreeKey()
    {
        const QString name = f->path(QStringLiteral("t.tbl"));
        FormsFixture::writeFile(name, "8100=a\r\n8102=b\r\n8101=c\r\n810000=d\r\n");
        open(name);
        f->select(0x81);
        TForm4 &form = showEditor();
        QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("BitBtn1")), Qt::LeftButton);
        QCOMPARE(form.Lista->currentIndex().row(), 4);
        QCOMPARE(form.Lista->model()->index(4, MultiByteModel::KeyColumn).data().toString(), QStringLiteral("8103"));
    }

private:
    enum Change { Nothing, EditText, EditKey, Add, Delete, AllThenCancel, AllThenClose, TypingThenClose };

    void open(const QString &name)
    {
        f->openAnswers = {name};
        f->trigger("Otw1");
        QVERIFY(f->messages.empty());
    }

    TForm4 &showEditor()
    {
        f->trigger("Wpisywielobajtowe1");
        auto *form = f->form().findChild<TForm4 *>(QStringLiteral("Form4"));
        if (!form)
            qFatal("no multi-byte entries editor");
        if (!QTest::qWaitForWindowExposed(form))
            qFatal("the multi-byte entries editor is not shown");
        return *form;
    }

    // F2 on the first entry's key opens its editor, which is returned;
    // nothing when none opens.
    static QWidget *editFirstKey(TForm4 &form)
    {
        FixedRowTableView *list = form.Lista;
        const QModelIndex key = list->model()->index(0, MultiByteModel::KeyColumn);
        list->setCurrentIndex(key);
        QTest::keyClick(list, Qt::Key_F2);
        if (!QTest::qWaitFor([&] { return list->indexWidget(key) != nullptr; }))
            return nullptr;
        return list->indexWidget(key);
    }

    static QStringList rows(const TForm4 &form)
    {
        return FormsFixture::rowsOf(*form.Lista->model(), QStringLiteral("="));
    }
};

QTEST_MAIN(TestUnit4)
#include "test_Unit4.moc"
