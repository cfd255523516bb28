#pragma once

#include "FixedRowTableView.h"
#include "ToolWindow.h"

class TForm1;
class HiddenLinesModel;

// The lines of the table's file that neither the grid nor the multi-byte
// entries show (comments, lines of other dialects, lines that could not be
// read), each with its line number in the file, read-only: nothing the file
// holds is hidden from the user.
class TForm5 : public ToolWindow
{
    Q_OBJECT

public:
    explicit TForm5(TForm1 *form1);

    FixedRowTableView *Lista = nullptr;

    // The main window's lines changed: a shown list reads them afresh.
    void tableReplaced();

protected:
    void aboutToShow() override;

private:
    void readLines(bool shown);

    TForm1 *m_form1;
    HiddenLinesModel *m_lines = nullptr;
};
