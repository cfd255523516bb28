#pragma once

#include "TableCheck.h"
#include "ToolWindow.h"

#include <vector>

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

    // Commands.
    void SprawdzClick();

    const std::vector<table::TableProblem> &problems() const { return m_problems; }

    // The list shows at most this many problems.
    static constexpr std::size_t MaxShown = 10000;

protected:
    void aboutToShow() override;

private:
    void problemChosen(int row);

    const TableDocument &m_document;
    StringGrid &m_grid;
    std::vector<table::TableProblem> m_problems;
};
