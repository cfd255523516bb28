#pragma once

#include <QFile>
#include <QString>

#include <string>

// File names as the table library takes them: the system's own bytes on
// POSIX, UTF-8 on Windows (where the library speaks UTF-16 to the system; the
// ANSI code page would lose letters it lacks).
inline std::string encodeName(const QString &name)
{
#ifdef Q_OS_WIN
    return name.toStdString();
#else
    return QFile::encodeName(name).toStdString();
#endif
}

inline QString decodeName(const std::string &name)
{
#ifdef Q_OS_WIN
    return QString::fromStdString(name);
#else
    return QFile::decodeName(name.c_str());
#endif
}
