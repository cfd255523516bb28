#pragma once

#include "widgets/FixedRowTableView.h"
#include "windows/ToolWindow.h"

class TableDocument;
class HiddenLinesModel;

// The lines of the table's file that neither the grid nor the multi-byte
// entries show (comments, lines of other dialects, lines that could not be
// read), each with its line number in the file, read-only: nothing the file
// holds is hidden from the user.
class TForm5 : public ToolWindow
{
    Q_OBJECT

public:
    // Over the main window, showing `document`'s lines as they change.
    TForm5(const TableDocument &document, QWidget *mainWindow);

    FixedRowTableView *Lista = nullptr;

    // The table's lines or encoding changed: a shown list reads them afresh.
    void tableReplaced();

protected:
    void aboutToShow() override;

private:
    void readLines(bool shown);

    const TableDocument &m_document;
    HiddenLinesModel *m_lines = nullptr;
};
