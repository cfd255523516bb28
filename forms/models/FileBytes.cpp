#include "models/FileBytes.h"

#include "text/TextCodec.h"

#include <QFileInfo>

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
    return QStringLiteral("%1 (%2)").arg(QFileInfo(m_name).fileName(),
                                         TextCodec::byteCount(std::uint64_t(m_bytes.size())));
}
