#pragma once

#include "widgets/SpinEdit.h"
#include "windows/ToolWindow.h"

#include <functional>

class QGroupBox;
class QPushButton;
class QRadioButton;
class TableDocument;

// The delete-cells dialog: empties a run of cells at the main window's
// current cell. It is only ever hidden, so the number, the choice and the
// place stay between uses.
class TForm2 : public ToolWindow
{
    Q_OBJECT

public:
    // Over the main window, emptying cells of `document` from the grid's
    // current byte; `run` runs the buttons' commands.
    TForm2(TableDocument &document, QWidget *mainWindow, const CommandRunner &run, std::function<int()> currentByte);

    QGroupBox *GroupBox1 = nullptr;
    SpinEdit *nr = nullptr;
    QRadioButton *RCol = nullptr;
    QRadioButton *RRow = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;

    // Commands.
    void Button1Click();
    void Button2Click();

private:
    TableDocument &m_document;
    std::function<int()> m_currentByte;
};
