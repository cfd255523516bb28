#pragma once

#include "Codec.h"
#include "ToolSupport.h"
#include "ToolWindow.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class TForm1;

// "Podgląd": the table at work. Bytes typed in hexadecimal show as the text
// they decode to, and text typed shows as the bytes it encodes to, each as
// the other is typed, with what went wrong beside them. Below, any file seen
// through the table from an offset that moves a byte at a time.
class TForm6 : public ToolWindow
{
    Q_OBJECT

public:
    explicit TForm6(TForm1 *form1);

    QLineEdit *Bajty = nullptr;
    QPlainTextEdit *Tekst = nullptr;
    QLabel *Uwagi = nullptr;
    QPushButton *OtworzPlik = nullptr;
    QLabel *NazwaPliku = nullptr;
    QSpinBox *Przesuniecie = nullptr;
    QPushButton *Wstecz = nullptr;
    QPushButton *Naprzod = nullptr;
    QPlainTextEdit *PlikHex = nullptr;
    QPlainTextEdit *PlikTekst = nullptr;

    // Where the window asks for a file to look into; empty: cancelled.
    std::function<QString()> askFileName;

    // Commands.
    void OtworzPlikClick();
    void WsteczClick();
    void NaprzodClick();

    // Shows the named file from its start. False, with the reason in Uwagi,
    // when it cannot be read.
    bool openFile(const QString &name);
    // Reads the table again and shows everything through it.
    void tableChanged();

    // How many bytes of the file are shown.
    static constexpr int FileWindow = 256;

protected:
    void aboutToShow() override;

private:
    void bytesEdited();
    void textEdited();
    void showFile();

    TForm1 *m_form1;
    table::Codec m_codec;   // texts in UTF-8
    FileBytes m_file;
    bool m_updating = false;
};
