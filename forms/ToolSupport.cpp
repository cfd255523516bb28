#include "ToolSupport.h"

#include "Document.h"
#include "HexDigits.h"
#include "Unicode.h"

#include <QLabel>
#include <QFileInfo>
#include <QEvent>
#include <QPushButton>

std::vector<table::TableKey> Utf8Keys(const table::Document &document)
{
    // The document's keys as kept, read again only where they changed.
    return table::Utf8Keys(document.keys(), document.encoding());
}

QString FileBytes::open(const QString &name)
{
    close();
    const auto failure = [&] {
        const QString message = QStringLiteral("Nie można otworzyć pliku %1: %2").arg(name, m_file.errorString());
        m_file.close();
        return message;
    };
    m_file.setFileName(name);
    if (!m_file.open(QIODevice::ReadOnly))
        return failure();
    const qint64 size = m_file.size();
    if (size > 0) {
        const uchar *data = m_file.map(0, size);
        if (!data)
            return failure();
        m_bytes = {reinterpret_cast<const char *>(data), std::size_t(size)};
    }
    m_name = name;
    return {};
}

void FileBytes::close()
{
    m_file.close();   // unmaps too
    m_name.clear();
    m_bytes = {};
}

QString FileBytes::caption() const
{
    return QStringLiteral("%1 (%2 B)").arg(QFileInfo(m_name).fileName()).arg(m_bytes.size());
}

QString OneLine(const std::string &utf8)
{
    return QString::fromUtf8(utf8).replace(QLatin1Char('\n'), QChar(0x21B5));
}

QString HexText(std::string_view bytes)
{
    return QString::fromStdString(table::HexBytes(bytes, " "));
}

namespace {

class CommandButton : public QPushButton
{
public:
    using QPushButton::QPushButton;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::Shortcut && isEnabled()) {
            setFocus(Qt::ShortcutFocusReason);
            click();
            return true;
        }
        return QPushButton::event(event);
    }
};

} // namespace

QLabel *MakeNote(QWidget *parent)
{
    auto *note = new QLabel(parent);
    note->setObjectName(QStringLiteral("Uwagi"));
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    return note;
}

QPushButton *MakeButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = new CommandButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}
