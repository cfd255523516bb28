#include "Unit2.h"

#include "Unit1.h"

TForm2::TForm2(TForm1 *form1)
    : QDialog(form1), m_form1(form1)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Usuń"));
}
