#pragma once

// What the preview, search and check windows share: the table's document
// as keys with UTF-8 texts (the windows show text as Qt strings, whatever
// the table's encoding), and the bytes of a file opened to look into.

#include "Codec.h"

#include <QFile>
#include <QString>

#include <string_view>
#include <vector>

namespace table {
class Document;
}
class QLabel;
class QPushButton;
class QWidget;

// The table's keys, cells and multi-byte entries, with their texts in UTF-8.
std::vector<table::TableKey> Utf8Keys(const table::Document &document);

// The bytes of a file, mapped read-only: a game image of any size costs no
// copy. An empty file has no bytes and needs no map.
class FileBytes
{
public:
    // Empty on success, else a message that names the file and the reason
    // it could not be read.
    QString open(const QString &name);
    void close();

    std::string_view bytes() const { return m_bytes; }
    // "name (size B)", for a label.
    QString caption() const;
    bool isOpen() const { return !m_name.isEmpty(); }

private:
    QFile m_file;
    QString m_name;
    std::string_view m_bytes;
};

// Text from the table's keys for a one-line view: a line break shows as "↵".
QString OneLine(const std::string &utf8);

// Bytes as upper-case hex pairs with a space between, "4A 81".
QString HexText(std::string_view bytes);

// A push button that leaves Enter to the window's own default, and whose
// access key acts at once. Qt's own would click a moment later, after the
// keys typed next: Alt+Z, Esc, Ctrl+S would save before the command ran.
QPushButton *MakeButton(QWidget *parent, const char *name, const QString &caption);

// The line under a tool window's controls that tells what the last command
// found or refused ("Uwagi"): plain text, wrapped.
QLabel *MakeNote(QWidget *parent);
