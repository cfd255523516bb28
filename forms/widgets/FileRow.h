#pragma once

#include "models/FileBytes.h"

#include <QWidget>

#include <string_view>

class QLabel;
class QPushButton;

// The row of a window that looks into a file of any size: the button that
// opens one ("Otwórz &plik...", OtworzPlik) and, beside it, the name and
// size of the file open (NazwaPliku). The file's bytes stay mapped while it
// is open. The window asks for the name when the button is clicked, and
// gives it to open().
class FileRow : public QWidget
{
    Q_OBJECT

public:
    explicit FileRow(QWidget *parent);

    QPushButton *button() const { return m_button; }
    QLabel *caption() const { return m_caption; }

    // Opens the named file in place of the one open. Empty on success, else
    // a message that names the file and the reason, and no file is open.
    QString open(const QString &name);
    bool isOpen() const { return m_file.isOpen(); }
    const QString &name() const { return m_file.name(); }
    std::string_view bytes() const { return m_file.bytes(); }

private:
    QPushButton *m_button;
    QLabel *m_caption;
    FileBytes m_file;
};
