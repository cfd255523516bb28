/*
 * Builds a button with a caption beside it, and keeps the caption in step with the file that
 * open() maps.
 */
#include "widgets/FileRow.h"

#include "widgets/ToolControls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

FileRow::FileRow(QWidget *parent)
    : QWidget(parent),
      m_button(MakeButton(this, "OtworzPlik", QStringLiteral("Otwórz &plik..."))),
      m_caption(new QLabel(this))
{
    m_caption->setObjectName(QStringLiteral("NazwaPliku"));
    // A name with markup characters in it is shown as it stands.
    m_caption->setTextFormat(Qt::PlainText);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);
    layout->addWidget(m_caption, 1);
}

QString FileRow::open(const QString &name)
{
    const QString problem = m_file.open(name);
    // Asked after the attempt, so a failed open clears the old caption.
    m_caption->setText(m_file.isOpen() ? m_file.caption() : QString());
    return problem;
}
