#pragma once

#include "tiles/Tiles.h"
#include "windows/ToolWindow.h"

#include <QImage>
#include <QMessageBox>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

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
// is tied to a key ("Pierwszy klucz": two digits for a byte, four for a
// two-byte key), the next ones to the keys after it. Clicking a glyph
// selects its cell in the main grid (its entry in the multi-byte entries for
// a two-byte key), and the grid's cell shows its glyph here; typing over a
// glyph writes its cell or entry. "Rozpoznaj" proposes the characters the
// selected glyphs show (the glyphs shown, when one glyph is selected);
// "Zastosuj" writes the accepted ones as one command, which undo takes back.
// The layout is remembered for each file.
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
    QCheckBox *WTablicy = nullptr;   // the glyphs shown in the main grid's cells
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
    // Makes the entry with this key (two bytes) current among the multi-byte
    // entries, showing them.
    std::function<void(const std::string &key)> selectEntry;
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
    // The glyph of one-byte key `byte`, black on white, while this window
    // shows a file and its glyphs are to be shown in the grid; else null.
    QImage glyphImage(std::uint8_t byte) const;

    // The key of glyph `index` (one byte or two), if the link gives it one.
    std::optional<std::string> keyOf(std::size_t index) const;

signals:
    // What glyphImage gives has changed.
    void glyphsChanged();

protected:
    void aboutToShow() override;
    void hideEvent(QHideEvent *event) override;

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
    // The first key's value and how many bytes a key has.
    std::optional<std::pair<unsigned, int>> firstKey() const;
    // What the cell or entry of `key` holds now.
    std::string textOf(const std::string &key) const;
    void loadSettings();
    void saveSettings() const;

    TableDocument &m_document;
    CommandRunner m_run;
    std::unique_ptr<table::MappedFile> m_file;
    QString m_fileName;
    bool m_loading = false;   // settings going into the controls
};
