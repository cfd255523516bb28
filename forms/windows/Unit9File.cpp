/*
 * Keeps the bytes in the window and the file on disk in step, with the clean mark of m_undo
 * telling whether edits are still unsaved. Both ways of saving end in saved(), and a reload,
 * whether asked for or offered after an outside change, ends in reload(). These two lay the file
 * watch afresh and clear m_toldOfChange, the flag that keeps checkFile() from telling the same
 * news twice. A failed save or read ends as a note and leaves the undo stack alone.
 */
#include "windows/Unit9.h"

#include "tools/GameFile.h"
#include "widgets/GameFileView.h"
#include "model/TableError.h"
#include "text/FileNames.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLabel>
#include <QUndoStack>

// The game file window's file on disk: saving it, under its name or
// another, reading it again, and what another program does to it.

void TForm9::watch(bool afresh)
{
    const QString name = m_file ? nameOf(*m_file) : QString();
    const QStringList watched = m_watcher->files();
    // A plain call leaves a watch already on this very name alone; `afresh` lays it again even so,
    // since a watch can be lost when a new file takes the old one's place.
    if (!afresh && watched == QStringList(name))
        return;
    if (!watched.isEmpty())
        m_watcher->removePaths(watched);
    if (m_file)
        m_watcher->addPath(name);
}

// True means the caller may go on. After Save the clean mark decides, as the save may have failed
// or no new name been given; the window then stays open.
bool TForm9::settleChanges()
{
    if (!m_file || m_undo.isClean())
        return true;
    switch (askSaveChanges(QStringLiteral("Plik %1 ma niezapisane zmiany. Zapisać je?").arg(m_fileName))) {
    case QMessageBox::Save:
        ZapiszClick();
        return m_undo.isClean();
    case QMessageBox::Discard:
        reload();
        return true;
    default:
        return false;
    }
}

void TForm9::reject()
{
    if (settleChanges())
        ToolWindow::reject();
}

void TForm9::ZapiszClick()
{
    if (!m_file)
        return;
    const QString name = nameOf(*m_file);
    // With no changed byte there is nothing to write, yet the stack may still hold steps; marking
    // it clean keeps settleChanges() from asking about them.
    if (m_file->changedBytes() == 0) {
        m_undo.setClean();
        note(QStringLiteral("Nie ma zmian do zapisania."));
        return;
    }
    try {
        m_file->save();
    } catch (const table::TableError &error) {
        note(QStringLiteral("Nie zapisano pliku %1: %2.").arg(name, reasonOf(error)));
        // What cannot go where it was can go under another name.
        if (!table::MayWrite(m_file->name()))
            ZapiszJakoClick();
        return;
    }
    saved(name);
}

void TForm9::ZapiszJakoClick()
{
    if (!m_file)
        return;
    const QString name = askSaveName();
    if (name.isEmpty())
        return;
    try {
        m_file->saveAs(encodeName(name));
    } catch (const table::TableError &error) {
        note(QStringLiteral("Nie zapisano pliku %1: %2.").arg(name, reasonOf(error)));
        return;
    }
    showFileName();
    showTitle();
    saved(name);
}

void TForm9::saved(const QString &name)
{
    m_undo.setClean();
    m_toldOfChange = false;
    // The file saved is a new one in the old one's place.
    watch(true);
    Widok->refresh();
    note(QStringLiteral("Zapisano plik %1.").arg(name));
}

void TForm9::WczytajClick()
{
    if (!m_file)
        return;
    if (!m_undo.isClean()
        && !askReload(QStringLiteral("Wczytać plik %1 ponownie? Zmiany nie zapisane tutaj przepadną "
                                     "(można je zapisać pod inną nazwą: „Zapisz jako...”).")
                          .arg(m_fileName)))
        return;
    reload();
}

void TForm9::reload()
{
    const std::size_t cursor = Widok->cursor();
    try {
        m_file->reload();
    } catch (const table::TableError &error) {
        note(QStringLiteral("Nie można wczytać pliku %1: %2.")
                           .arg(nameOf(*m_file), reasonOf(error)));
        return;
    }
    // Cleared once the read has succeeded, as undo steps made for the old bytes would not fit the
    // new ones.
    m_undo.clear();
    m_rooms.clear();
    m_toldOfChange = false;
    showFileInView();
    // Held to the last byte: cursor 0x180 in a file now 0x100 bytes long lands on 0xFF.
    Widok->setCursor(std::min(cursor, m_file->size() - 1));
    showFileName();
    // Read again, it may be another file by the same name.
    watch(true);
    fileShown();
    showTitle();
}

void TForm9::checkFile()
{
    if (!m_file || m_toldOfChange)
        return;
    const QString name = m_fileName;
    const table::GameFile::OnDisk onDisk = m_file->onDisk();
    QString text;
    switch (onDisk) {
    case table::GameFile::OnDisk::Same:
        return;
    case table::GameFile::OnDisk::Changed:
        text = QStringLiteral("Inny program zmienił plik %1.").arg(name);
        break;
    case table::GameFile::OnDisk::Shortened:
        text = QStringLiteral("Inny program skrócił plik %1: części pokazanych bajtów już w nim nie ma.").arg(name);
        break;
    case table::GameFile::OnDisk::Gone:
        text = QStringLiteral("Pliku %1 już nie ma na dysku.").arg(name);
        break;
    }
    // Set before the question, so that a further call while it is open returns at the top. A “no”
    // leaves it set, and the user is not asked again until a save or a reload clears it.
    m_toldOfChange = true;
    note(text);
    Widok->refresh();
    if (onDisk == table::GameFile::OnDisk::Gone)
        return;
    const QString question = text + QStringLiteral(" Wczytać go ponownie?")
                             + (m_undo.isClean() ? QString()
                                                  : QStringLiteral(" Zmiany nie zapisane tutaj przepadną; by je zachować, "
                                                                   "odpowiedz „Nie” i zapisz je pod inną nazwą "
                                                                   "(„Zapisz jako...”)."));
    if (askReload(question))
        reload();
}
