#pragma once

#include <QDialog>
#include <QFileDialog>
#include <QFont>
#include <QMessageBox>
#include <QStyle>

#include <array>
#include <functional>
#include <utility>
#include <vector>

class QAbstractButton;
class QPushButton;

// Runs a user's command as the main window runs its own: as one command of
// the table, with an error it raises shown in the main window's error box.
using CommandRunner = std::function<void(const std::function<void()> &command)>;

// Clicking `button` runs `command` through `run`: as one command of the
// table, its error shown in the main window's error box.
void RunOnClick(QAbstractButton *button, CommandRunner run, std::function<void()> command);

// The face every window is laid out for: MS Sans Serif, 11 pixels high, or
// where it is missing a face of the same width.
QFont WindowFont();

// For every dialog and message box of the program: the tool windows stay on
// top, and a modal window under them could be neither seen nor answered.
void KeepAboveToolWindows(QWidget *dialog);

// A question in a message box over `parent`, kept above the tool windows,
// its text shown as written (a file's name is never read as markup). Its
// buttons may be given captions of their own.
QMessageBox::StandardButton AskQuestion(QWidget *parent, const QString &title, const QString &text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                                        const std::vector<std::pair<QMessageBox::StandardButton, QString>> &captions = {});

// A file dialog made for one use and then dropped: a dialog kept between
// uses keeps its name completer's list too, which Enter can leave on the
// screen, holding the keys meant for the grid. Open: an existing file; save:
// any name, taken as typed (no suffix added). The dialog starts at `start`
// (folder and name) when one is given, else in the folder last visited.
// Returns the chosen name, or empty when the user cancelled.
QString ChooseFile(QWidget *parent, const char *name, QFileDialog::AcceptMode mode,
                   const QStringList &filters, const QString &start = {});
// The tools' open dialog: any existing file.
QString ChooseAnyFile(QWidget *parent);

// A window of the main window's tools, never blocking the main window. It
// is only ever hidden, so what the user left in it stays between uses.
class ToolWindow : public QDialog
{
    Q_OBJECT

public:
    enum class Kind
    {
        // The two dialogs of the table's design: fixed size, always on top,
        // centred on the main window each time shown.
        Fixed,
        // The program's own tools: above the main window only (a tool window
        // of it, not above every program), resizable down to the least size
        // of its layout, and shown beside the main window where the screen
        // has room, so that the table stays in sight.
        Beside,
    };

    // `clientSize`: the size for Fixed, the first size for Beside.
    ToolWindow(QWidget *mainWindow, const QString &objectName, const QString &caption,
               QSize clientSize, Kind kind = Kind::Fixed);

    void setVisible(bool visible) override;

protected:
    // Called each time the hidden window is about to be shown.
    virtual void aboutToShow() {}

    // A push button with a standard glyph at its place.
    QPushButton *addButton(const char *name, const QString &caption, QStyle::StandardPixmap glyph,
                           const QRect &place, std::function<void()> clicked);

    // The list editors' row of buttons: "OK" (the window's default),
    // "Dodaj", "Usuń", "Anuluj", in this order, each running its command
    // through `run`.
    struct EditCommands
    {
        std::function<void()> ok, add, remove, cancel;
    };
    // `places`: where each goes; left empty, a layout places them.
    std::array<QPushButton *, 4> addEditButtons(const CommandRunner &run, const EditCommands &commands,
                                                const std::array<QRect, 4> &places = {});

private:
    void loadGlyphs();
    void placeBesideMainWindow();

    Kind m_kind;
    QSize m_firstSize;
    // The buttons' glyphs, until the window is first shown.
    std::vector<std::pair<QPushButton *, QStyle::StandardPixmap>> m_glyphs;
};
