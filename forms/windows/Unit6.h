#pragma once

#include "windows/ToolWindow.h"

#include <cstdint>
#include <functional>

class FileRow;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class TableDocument;

// "Podgląd": the table at work. Bytes typed in hexadecimal show as the text
// they decode to, and text typed shows as the bytes it encodes to, each as
// the other is typed, with what went wrong beside them. Below, any file seen
// through the table from an offset that moves a byte at a time.
class TForm6 : public ToolWindow
{
    Q_OBJECT

public:
    // Over the main window, showing `document` as it changes.
    TForm6(const TableDocument &document, QWidget *mainWindow);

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
    // Shows everything through the table as it is now.
    void tableChanged();

    // How many times the file's bytes were decoded: once for each change of
    // the table while the window is shown, which the tests count.
    std::uint64_t fileDecodes() const { return m_fileDecodes; }

    // How many bytes of the file are shown.
    static constexpr int FileWindow = 256;

protected:
    void aboutToShow() override;

private:
    void makeControls();
    void layOutControls();
    void connectControls();
    void bytesEdited();
    void textEdited();
    void showFile();

    const TableDocument &m_document;
    FileRow *m_fileRow = nullptr;
    bool m_updating = false;
    std::uint64_t m_fileDecodes = 0;
};
