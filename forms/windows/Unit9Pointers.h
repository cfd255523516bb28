#pragma once

#include "pointers/PointerSearch.h"

#include <QGroupBox>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class TForm9;

// The pointers to a string of "Plik gry": found in the formats chosen
// (kept for each file), each taking the user to its place; and the string,
// its text as typed here, moved to a free range selected in the view with
// its pointers rewritten, as one step to undo.
class GamePointers : public QGroupBox
{
    Q_OBJECT

public:
    explicit GamePointers(TForm9 &window);

    QComboBox *Mapa = nullptr;
    QComboBox *Rozmiar = nullptr;
    QComboBox *Kolejnosc = nullptr;
    QLineEdit *Przesuniecie = nullptr;
    QLineEdit *Naglowek = nullptr;
    QPushButton *SzukajWskaznikow = nullptr;
    QListWidget *ListaWskaznikow = nullptr;
    QLineEdit *NowyTekst = nullptr;
    QPushButton *Przenies = nullptr;

    // Where the settings of each file are kept.
    QString settingsFile;

    // Finds the pointers to the string at the cursor (or the selection's start).
    void SzukajWskaznikowClick();
    // Moves the string to the selection, its text as NowyTekst has it.
    void PrzeniesClick();
    // Another file is shown, or the same read again: what was found goes.
    void fileShown();

    const std::vector<table::PointerHit> &pointers() const { return m_pointers; }
    // The formats the controls ask for; empty, with the reason, for a value
    // that is not a number.
    std::vector<table::PointerFormat> formats(QString &problem) const;

    // The most pointers listed: a short pointer is found by chance in a big
    // file thousands of times.
    static constexpr std::size_t MaxPointers = 1000;

private:
    void makeControls();
    void layOutControls();
    void showPointers();
    // What was found is of the bytes as they were: a change of them, other
    // than the move, leaves it behind.
    void forget();
    QString settingsGroup() const;
    void loadSettings();
    void saveSettings() const;
    void note(const QString &text) const;

    TForm9 &m_window;
    std::vector<table::PointerHit> m_pointers;
    std::size_t m_target = 0;     // the string the pointers point to
    std::string m_stringBytes;    // its bytes when found, its end token with them
    bool m_found = false;
    bool m_moving = false;
};
