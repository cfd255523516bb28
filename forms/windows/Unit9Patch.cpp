/*
 * Adds the patch button and the pointer panel to a window whose other controls are already laid
 * out, and writes the patch. makeSharing() finds the rows that hold ZapiszJako and Trafienia and
 * fits the new widgets in beside them; fileShown() needs both new widgets, so it is called last
 * there. A click asks for a name, takes the format from its extension, builds the patch in memory
 * and then writes it out.
 */
#include "windows/Unit9.h"

#include "io/FileAccess.h"
#include "model/TableError.h"
#include "text/FileNames.h"
#include "text/TextCodec.h"
#include "tools/GameFile.h"
#include "tools/GamePatch.h"
#include "widgets/ToolControls.h"
#include "windows/Unit9Pointers.h"

#include <QBoxLayout>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

using TextCodec::byteCount;

// The game file window's pointers and its patch: what it adds beside the
// bytes and their text.

namespace {

// The row of `layout` that holds `widget`.
QBoxLayout *rowOf(QLayout *layout, QWidget *widget)
{
    // Looks one level down: items that are plain widgets or other kinds of layout are passed over,
    // and no match gives null, which the callers test.
    for (int i = 0; i < layout->count(); ++i)
        if (auto *row = qobject_cast<QBoxLayout *>(layout->itemAt(i)->layout()); row && row->indexOf(widget) >= 0)
            return row;
    return nullptr;
}

} // namespace

void TForm9::makeSharing()
{
    ZapiszLatke = MakeButton(this, "ZapiszLatke", QStringLiteral("Zapi&sz łatkę…"));
    if (QBoxLayout *row = rowOf(layout(), ZapiszJako))
        row->insertWidget(row->indexOf(ZapiszJako) + 1, ZapiszLatke);
    // Under the list of places found, the view keeping its width.
    Wskazniki = new GamePointers(*this);
    if (QBoxLayout *row = rowOf(layout(), Trafienia)) {
        // Index and stretch are read before the list is taken out, so the column can go into the
        // same slot with the same share of the width.
        const int at = row->indexOf(Trafienia);
        const int stretch = row->stretch(at);
        row->removeWidget(Trafienia);
        auto *column = new QVBoxLayout;
        column->addWidget(Trafienia, 1);
        column->addWidget(Wskazniki);
        row->insertLayout(at, column, stretch);
    }
    connect(ZapiszLatke, &QPushButton::clicked, this, &TForm9::ZapiszLatkeClick);
    askPatchName = [this] {
        const QFileInfo game(m_file ? nameOf(*m_file) : QString());
        QString filter;
        QString name = QFileDialog::getSaveFileName(this, QStringLiteral("Zapisz łatkę"),
                                                    game.path() + QLatin1Char('/') + game.completeBaseName() + QStringLiteral(".ips"),
                                                    QStringLiteral("Łatka IPS (*.ips);;Łatka BPS (*.bps)"), &filter);
        // A bare name gets the extension of the filter chosen: “gra” under BPS becomes “gra.bps”.
        // “gra.bin” keeps its own and is turned down in ZapiszLatkeClick().
        if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty())
            name += filter.contains(QStringLiteral("bps")) ? QStringLiteral(".bps") : QStringLiteral(".ips");
        return name;
    };
    fileShown();
}

void TForm9::fileShown()
{
    ZapiszLatke->setEnabled(m_file != nullptr);
    Wskazniki->fileShown();
}

void TForm9::ZapiszLatkeClick()
{
    if (!m_file)
        return;
    const QString name = askPatchName();
    if (name.isEmpty())
        return;
    const QString kind = QFileInfo(name).suffix().toUpper();
    if (kind != QStringLiteral("IPS") && kind != QStringLiteral("BPS")) {
        Uwagi->setText(QStringLiteral("Łatka musi mieć rozszerzenie .ips albo .bps: „%1”.").arg(name));
        return;
    }
    if (m_file->changedSinceOpened().empty()) {
        Uwagi->setText(QStringLiteral("Plik nie różni się od otwartego: łatka nie miałaby czego zmienić."));
        return;
    }
    try {
        // The patch is complete before the output is opened, and commit() follows the full write,
        // so a failure on the way skips it and ends in the note below.
        const std::string patch = kind == QStringLiteral("IPS") ? table::MakeIps(*m_file) : table::MakeBps(*m_file);
        table::AtomicFile out(encodeName(name));
        out.write(patch);
        out.commit();
        Uwagi->setText(QStringLiteral("Zapisano łatkę %1 (%2, %3).")
                           .arg(name, kind, byteCount(patch.size())));
    } catch (const table::TableError &error) {
        Uwagi->setText(QStringLiteral("Nie zapisano łatki %1: %2.").arg(name, reasonOf(error)));
    }
}
