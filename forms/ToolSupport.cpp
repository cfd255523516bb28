#include "ToolSupport.h"

#include "Unicode.h"
#include "Unit1.h"

std::vector<table::TableKey> Utf8Keys(const TForm1 &form)
{
    std::vector<table::TableKey> keys = table::TableKeys(form.grid(), form.OtherLines);
    if (form.encoding() != table::Encoding::Utf8)
        for (table::TableKey &key : keys)
            key.text = table::ToUtf8(key.text, form.encoding());
    return keys;
}

QString FileBytes::open(const QString &name)
{
    close();
    m_file.setFileName(name);
    if (!m_file.open(QIODevice::ReadOnly))
        return m_file.errorString();
    const qint64 size = m_file.size();
    if (size > 0) {
        const uchar *data = m_file.map(0, size);
        if (!data) {
            const QString reason = m_file.errorString();
            m_file.close();
            return reason;
        }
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

QString OneLine(const std::string &utf8)
{
    return QString::fromUtf8(utf8).replace(QLatin1Char('\n'), QChar(0x21B5));
}
