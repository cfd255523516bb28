#pragma once

#include "tiles/Tiles.h"
#include "windows/ToolWindow.h"

#include <QMessageBox>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class TableDocument;
class TileView;
namespace table {
class MappedFile;
}

// "Kafelki": a game's font in its file, beside the table. The file's bytes
// show as glyphs of a console's tile layout from an offset; the first glyph
// is tied to a key ("Pierwszy klucz"), the next ones to the keys after it.
// Clicking a glyph selects its cell in the main grid, and the grid's cell
// shows its glyph here; typing over a glyph writes its cell. "Rozpoznaj"
// proposes the characters the glyphs show; "Zastosuj" writes the accepted
// ones as one command, which undo takes back. The layout is remembered for
// each file.
class TForm10 : public ToolWindow
{
    Q_OBJECT

public:
    // Over the main window, writing cells into `document` by `run`.
    TForm10(TableDocument &document, QWidget *mainWindow, CommandRunner run);
    ~TForm10() override;

    QPushButton *OtworzPlik = nullptr;
    QLabel *NazwaPliku = nullptr;
    QComboBox *Format = nullptr;
    QComboBox *Rozmiar = nullptr;
    QComboBox *Kolejnosc = nullptr;
    QLineEdit *Adres = nullptr;   // the offset, hex
    QPushButton *BajtWstecz = nullptr;
    QPushButton *BajtDalej = nullptr;
    QPushButton *KafelekWstecz = nullptr;
    QPushButton *KafelekDalej = nullptr;
    QSpinBox *NaWiersz = nullptr;
    QSpinBox *Powiekszenie = nullptr;
    QCheckBox *Odwroc = nullptr;
    QLineEdit *PierwszyKlucz = nullptr;
    TileView *Widok = nullptr;
    QComboBox *Zbior = nullptr;
    QLineEdit *Czcionka = nullptr;
    QPushButton *Rozpoznaj = nullptr;
    QTreeWidget *Propozycje = nullptr;
    QCheckBox *Zastap = nullptr;
    QPushButton *Zastosuj = nullptr;
    QLabel *Uwagi = nullptr;

    // Where the window asks the user and reaches the other windows. Tests
    // answer through them.
    std::function<QString()> askFileName;   // empty: cancelled
    // The file "Plik gry" shows, empty for none: opened here when this
    // window has none.
    std::function<QString()> gameFileName;
    // Makes the byte's cell current in the main grid.
    std::function<void(std::uint8_t byte)> selectCell;
    // Where the layout of each file is kept (an INI file).
    QString settingsFile;

    // Commands.
    void OtworzPlikClick();
    void RozpoznajClick();
    void ZastosujClick();

    bool openFile(const QString &name);
    const QString &fileName() const { return m_fileName; }
    // The main grid's current cell: its glyph becomes current.
    void showKey(std::uint8_t byte);
    // The one-byte key of glyph `index`, if the link gives it one.
    std::optional<std::uint8_t> keyOf(std::size_t index) const;

protected:
    void aboutToShow() override;

private:
    void makeControls();
    void makeRecognitionControls();
    void layOutControls();
    void connectControls();
    // The controls' layout to the view, and remembered for the file.
    void applyLayout();
    void step(std::ptrdiff_t bytes);
    void glyphTyped(std::size_t index, const QString &text);
    void glyphClicked(std::size_t index);
    void loadSettings();
    void saveSettings() const;

    TableDocument &m_document;
    CommandRunner m_run;
    std::unique_ptr<table::MappedFile> m_file;
    QString m_fileName;
    bool m_loading = false;   // settings going into the controls
};
