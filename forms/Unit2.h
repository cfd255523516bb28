#pragma once

#include "ToolWindow.h"

#include <QSpinBox>

#include <functional>

class QGroupBox;
class QPushButton;
class QRadioButton;
class TableDocument;

// A spin field in the manner of a classic spin edit: while the user types,
// any whole number may stand in it, one outside the range too; the field
// brings the number into the range only when it loses the keyboard focus.
// Enter goes to the window's default button with the text as typed.
class SpinEdit : public QSpinBox
{
    Q_OBJECT

public:
    using QSpinBox::QSpinBox;

    // The number the text stands for as typed; the minimum when it is none.
    int typedValue() const;

protected:
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
    int valueFromText(const QString &text) const override;
    void keyPressEvent(QKeyEvent *event) override;
};

// The delete-cells dialog: empties a run of cells at the main window's
// current cell. It is only ever hidden, so the number, the choice and the
// place stay between uses.
class TForm2 : public ToolWindow
{
    Q_OBJECT

public:
    // Over the main window, emptying cells of `document` from the grid's
    // current byte; `run` runs the buttons' commands.
    TForm2(TableDocument &document, QWidget *mainWindow, CommandRunner run, std::function<int()> currentByte);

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
    CommandRunner m_run;
    std::function<int()> m_currentByte;
};
