#pragma once

#include <QSpinBox>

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
