#pragma once

#include "FormsFixture.h"

#include "tools/GameFile.h"
#include "widgets/GameFileView.h"
#include "windows/Unit9.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUndoStack>

#include <deque>

// The game file window, opened from the menu over the main window's table,
// its questions answered from the lists below.
class GameFileTest : public FormsTest
{
protected:
    void prepare() override
    {
        fileNames.clear();
        saveNames.clear();
        saveAnswers.clear();
        reloadAnswers.clear();
        questions.clear();
        f->setCell(0x41, "A");
        f->setCell(0x42, "B");
        f->setCell(0x43, "C");
        f->setCell(0x20, " ");
        f->setCell(0xFF, "{/}");
        f->trigger("Plikgry1");
        g = f->form().findChild<TForm9 *>();
        QVERIFY(g);
        QTRY_VERIFY(g->isVisible());
        g->askFileName = [this] { return next(fileNames); };
        g->askSaveName = [this] { return next(saveNames); };
        g->askSaveChanges = [this](const QString &text) {
            questions.append(text);
            return saveAnswers.empty() ? QMessageBox::Cancel : take(saveAnswers);
        };
        // Shown, the window takes the keys.
        QTRY_COMPARE(QApplication::activeWindow(), g);
        g->askReload = [this](const QString &text) {
            questions.append(text);
            return !reloadAnswers.empty() && take(reloadAnswers);
        };
    }

    // A game file: two strings, then bytes no key reads, `size` in all.
    QString game(std::size_t size = 64)
    {
        std::string bytes = "ABC\xFF" "CAB\xFF";
        bytes.resize(size, '\0');
        const QString name = f->path(QStringLiteral("game.bin"));
        FormsFixture::writeFile(name, bytes);
        return name;
    }

    void open(const QString &name)
    {
        fileNames.push_back(name);
        QTest::mouseClick(g->OtworzPlik, Qt::LeftButton);
        QVERIFY(g->file());
    }

    // The view's cell of a byte on screen, as a user clicks it.
    QPoint hexCell(std::size_t offset)
    {
        const std::size_t row = (offset - g->Widok->topOffset()) / std::size_t(g->Widok->bytesPerRow());
        const int column = int(offset % std::size_t(g->Widok->bytesPerRow()));
        const int charWidth = g->Widok->fontMetrics().horizontalAdvance(QLatin1Char('0'));
        const int hexX = charWidth / 2 + 10 * charWidth;
        return {hexX + column * 3 * charWidth + charWidth, int(row) * g->Widok->fontMetrics().height() + 3};
    }

    // A text typed over the one shown, each line's end with Enter, then
    // written with Ctrl+Enter.
    void typeText(const QString &text)
    {
        g->Tekst->selectAll();
        FormsFixture::typeLines(g->Tekst, text);
        QTest::keyClick(g->Tekst, Qt::Key_Return, Qt::ControlModifier);
    }

    template <class T>
    static T take(std::deque<T> &answers)
    {
        T answer = answers.front();
        answers.pop_front();
        return answer;
    }
    static QString next(std::deque<QString> &answers) { return answers.empty() ? QString() : take(answers); }

protected:
    TForm9 *g = nullptr;
    std::deque<QString> fileNames;
    std::deque<QString> saveNames;
    std::deque<QMessageBox::StandardButton> saveAnswers;
    std::deque<bool> reloadAnswers;
    QStringList questions;
};
