#include "windows/Unit9.h"

#include "TableDocument.h"
#include "text/FileNames.h"

#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>

// What the game file window remembers from one run to the next, in an INI
// file of its own: the files opened last, the game file of each table, and
// where the window was.

namespace {

QString settingsName()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/plik-gry.ini");
}

// A table's file name as a key: any name, whatever its characters.
QString tableKey(const std::string &table)
{
    return QStringLiteral("tables/")
           + QString::fromLatin1(QByteArray::fromStdString(table).toBase64(QByteArray::Base64UrlEncoding));
}

} // namespace

QStringList TForm9::recentFiles() const
{
    return QSettings(settingsName(), QSettings::IniFormat).value(QStringLiteral("recent")).toStringList();
}

void TForm9::remember(const QString &name)
{
    QSettings settings(settingsName(), QSettings::IniFormat);
    QStringList recent = settings.value(QStringLiteral("recent")).toStringList();
    recent.removeAll(name);
    recent.prepend(name);
    while (recent.size() > MaxRecent)
        recent.removeLast();
    settings.setValue(QStringLiteral("recent"), recent);
    if (const std::string &table = m_document->FileName(); !table.empty())
        settings.setValue(tableKey(table), name);
    showRecent();
}

QString TForm9::gameFileOfTable() const
{
    const std::string &table = m_document->FileName();
    if (table.empty())
        return {};
    return QSettings(settingsName(), QSettings::IniFormat).value(tableKey(table)).toString();
}

void TForm9::showRecent()
{
    QMenu *menu = Ostatnie->menu();
    menu->clear();
    const QStringList recent = recentFiles();
    for (const QString &name : recent)
        menu->addAction(name, this, [this, name] { openFile(name); });
    Ostatnie->setEnabled(!recent.isEmpty());
}

void TForm9::restorePlace()
{
    if (m_placeRestored)
        return;
    m_placeRestored = true;
    const QByteArray place = QSettings(settingsName(), QSettings::IniFormat).value(QStringLiteral("geometry")).toByteArray();
    if (!place.isEmpty())
        restoreGeometry(place);
}

void TForm9::hideEvent(QHideEvent *event)
{
    QSettings(settingsName(), QSettings::IniFormat).setValue(QStringLiteral("geometry"), saveGeometry());
    ToolWindow::hideEvent(event);
}

void TForm9::openTablesGameFile()
{
    // Shown over a table whose game file was opened before, the window
    // opens that file again, if it is still there.
    if (m_file)
        return;
    const QString name = gameFileOfTable();
    if (!name.isEmpty() && QFileInfo(name).isFile())
        openFile(name);
}
