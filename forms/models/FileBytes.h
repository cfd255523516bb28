#pragma once

#include <QFile>
#include <QString>

#include <string_view>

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
    // The name it was opened by; empty when none is open.
    const QString &name() const { return m_name; }

private:
    QFile m_file;
    QString m_name;
    std::string_view m_bytes;
};
