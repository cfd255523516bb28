#pragma once

#include "dictionary/Dictionary.h"
#include "windows/ToolWindow.h"

#include <cstdint>
#include <functional>
#include <vector>

class FileRow;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTreeWidget;
class TableDocument;

// "Słownik": texts for the table's free cells (pairs of letters and longer
// words) that make a script take fewer bytes, written into the cells as one
// command with undo.
class TForm11 : public ToolWindow
{
    Q_OBJECT

public:
    // Over the main window, writing into `document` by `run`; `selection`
    // gives the bytes of the cells selected in the grid.
    TForm11(TableDocument &document, QWidget *mainWindow, CommandRunner run,
            std::function<std::vector<std::uint8_t>()> selection);

    QPushButton *OtworzPlik = nullptr;
    QLabel *NazwaPliku = nullptr;
    QRadioButton *Zaznaczone = nullptr;
    QRadioButton *Puste = nullptr;
    QSpinBox *Dlugosc = nullptr;
    QCheckBox *TylkoPary = nullptr;
    QPushButton *Proponuj = nullptr;
    QTreeWidget *Propozycje = nullptr;
    QLabel *Rozmiar = nullptr;
    QPushButton *Zastosuj = nullptr;

    // Where the window asks the user for the script. Tests answer through it.
    std::function<QString()> askFileName;   // empty: cancelled

    void OtworzPlikClick();
    void ProponujClick();
    void ZastosujClick();

    bool openFile(const QString &name);
    const table::Dictionary &dictionary() const { return m_dictionary; }

private:
    void makeControls();
    void layOutControls();
    // The cells to fill: the selection's or every empty one, less those
    // that cannot take a proposal.
    std::vector<unsigned char> freeCells(const std::vector<table::TableKey> &keys) const;
    void showProposals();

    TableDocument &m_document;
    CommandRunner m_run;
    std::function<std::vector<std::uint8_t>()> m_selection;
    FileRow *m_fileRow = nullptr;
    table::Dictionary m_dictionary;
};
