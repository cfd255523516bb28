#pragma once

#include "TableCheck.h"
#include "ToolWindow.h"

#include <vector>

class QListWidget;
class QPlainTextEdit;
class QPushButton;
class TForm1;

// "Sprawdź tablicę": what in the table may not work as meant, each problem
// with its line of the table's text as a save writes it. Choosing a problem
// shows its line and selects its cell.
class TForm8 : public ToolWindow
{
    Q_OBJECT

public:
    explicit TForm8(TForm1 *form1);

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

    TForm1 *m_form1;
    std::vector<table::TableProblem> m_problems;
};
