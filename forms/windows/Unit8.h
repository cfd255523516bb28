#pragma once

#include "tools/TableCheck.h"
#include "windows/ToolWindow.h"

#include <vector>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class StringGrid;
class TableDocument;

// "Sprawdź tablicę": what in the table may not work as meant, each problem
// with its line of the table's text as a save writes it. Choosing a problem
// shows its line and selects its cell.
class TForm8 : public ToolWindow
{
    Q_OBJECT

public:
    // Over the main window, checking `document`; a problem of one cell
    // selects it in `grid`.
    TForm8(const TableDocument &document, QWidget *mainWindow, StringGrid &grid);

    QListWidget *Problemy = nullptr;
    QPlainTextEdit *Wiersze = nullptr;
    QPushButton *Sprawdz = nullptr;
    QLabel *Uwagi = nullptr;

    // Commands.
    void SprawdzClick();

    const std::vector<table::TableProblem> &problems() const { return m_problems; }
    // Whether the table has changed since the problems shown were found.
    bool isOutdated() const { return m_outdated; }

    // The list shows at most this many problems.
    static constexpr std::size_t MaxShown = 10000;
    // A table of more bytes than this is checked again only when asked:
    // checking it and showing its text takes long enough to stall every
    // keystroke typed in the grid.
    static constexpr std::size_t MaxFollowed = 256 * 1024;

protected:
    void aboutToShow() override;

private:
    void tableChanged();
    bool isLarge() const;
    void problemChosen(int row);

    const TableDocument &m_document;
    StringGrid &m_grid;
    std::vector<table::TableProblem> m_problems;
    bool m_outdated = false;
};
