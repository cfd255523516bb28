#pragma once

#include <QtContainerFwd>

#include <memory>

class QApplication;
class TForm1;
class TForm2;
class TForm3;

// The windows the program makes as it starts, in that order: the main
// window, then the bookmark editor, then the delete-cells dialog. The two
// stay hidden until their commands show them. The main window makes its
// other windows (the multi-byte entries, the hidden lines, the preview, the
// search, the check and the game file) the first time their commands ask
// for them.
struct Forms
{
    Forms();
    ~Forms();

    // The files named on the command line: the first is opened as a drop of
    // it would open it, further ones are ignored; none leaves the window as
    // it starts.
    void openAtStart(const QStringList &files);

    std::unique_ptr<TForm1> Form1;
    TForm3 *Form3 = nullptr;   // owned by Form1
    TForm2 *Form2 = nullptr;   // owned by Form1
};

// Qt's own dialogs and buttons in Polish, when its translations are installed.
void InstallTranslations(QApplication &app);
