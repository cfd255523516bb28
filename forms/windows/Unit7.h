#pragma once

#include "tools/RelativeSearch.h"
#include "windows/ToolWindow.h"

#include <QMessageBox>

#include <functional>
#include <vector>

class FileRow;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TableDocument;

// "Szukanie względne": finds where a file's bytes run as the letters of a
// word the user knows is in it, and writes the alphabet such a place shows
// into the table.
class TForm7 : public ToolWindow
{
    Q_OBJECT

public:
    // Over the main window, writing alphabets into `document` by `run`.
    TForm7(TableDocument &document, QWidget *mainWindow, CommandRunner run);

    QPushButton *OtworzPlik = nullptr;
    QLabel *NazwaPliku = nullptr;
    QLineEdit *Slowo = nullptr;
    QPushButton *Szukaj = nullptr;
    QTreeWidget *Trafienia = nullptr;
    QPushButton *Zastosuj = nullptr;
    QPushButton *PokazWPliku = nullptr;
    QLabel *Uwagi = nullptr;

    // Where the window asks the user. Tests answer through them.
    std::function<QString()> askFileName;   // empty: cancelled
    // The cells that hold another text are listed in `text`: Yes writes
    // over them, No leaves them, Cancel writes nothing.
    std::function<QMessageBox::StandardButton(const QString &text)> askOverwrite;
    // Shows a file with `size` bytes from `offset` selected; none: the
    // command is not offered.
    std::function<void(const QString &name, std::size_t offset, std::size_t size)> showInFile;

    // Commands.
    void OtworzPlikClick();
    void SzukajClick();
    void ZastosujClick();
    void PokazWPlikuClick();

    bool openFile(const QString &name);
    const std::vector<table::RelativeHit> &hits() const { return m_hits; }

    // The list shows at most this many hits.
    static constexpr std::size_t MaxHits = 10000;

private:
    void makeControls();
    void layOutControls();
    void connectControls();

    TableDocument &m_document;
    CommandRunner m_run;
    FileRow *m_fileRow = nullptr;
    std::size_t m_wordSize = 0;
    std::vector<table::RelativeHit> m_hits;
};
