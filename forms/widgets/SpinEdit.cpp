/*
 * Keeps unfinished or out-of-range numbers in a spin box while they are typed: validate turns away
 * only text that is not an optional sign and digits, and fixup clamps the rest later. typedValue
 * reads the text itself, so it can return a number outside the range.
 */
#include "widgets/SpinEdit.h"

#include "model/Editing.h"
#include "widgets/ToolControls.h"

#include <QKeyEvent>
#include <QRegularExpression>

#include <algorithm>

int SpinEdit::typedValue() const
{
    return valueFromText(cleanText());
}

QValidator::State SpinEdit::validate(QString &input, int &pos) const
{
    Q_UNUSED(pos);
    static const QRegularExpression signAndDigits(
        QRegularExpression::anchoredPattern(QStringLiteral("[+-]?[0-9]*")));
    if (!signAndDigits.match(input).hasMatch())
        return QValidator::Invalid;
    const auto number = table::ParseInteger(input.toStdString());
    // With a range of 1 to 100, 500 is Intermediate: it stays as typed until fixup makes it 100.
    return number && *number >= minimum() && *number <= maximum() ? QValidator::Acceptable
                                                                   : QValidator::Intermediate;
}

void SpinEdit::fixup(QString &input) const
{
    const auto number = table::ParseInteger(input.toStdString());
    input = QString::number(std::clamp(number ? *number : minimum(), minimum(), maximum()));
}

int SpinEdit::valueFromText(const QString &text) const
{
    const auto number = table::ParseInteger(text.toStdString());
    return number ? *number : minimum();
}

void SpinEdit::keyPressEvent(QKeyEvent *event)
{
    // A spin box would first settle the number; here the default button
    // gets the number as typed.
    if (IsEnter(event)) {
        // An ignored key goes on to the parent widget.
        event->ignore();
        return;
    }
    QSpinBox::keyPressEvent(event);
}
