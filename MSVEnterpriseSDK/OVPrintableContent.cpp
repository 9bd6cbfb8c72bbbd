/*
 * Works out extension and size from whichever source is filled in: "scan.final.pdf" gives ".pdf",
 * and a non-empty buffer wins over the path.
 */
#include "OVPrintableContent.h"

QString OVPrintableContent::fileExtension() const
{
    if (!m_fileExtension.isEmpty())
        return m_fileExtension;
    if (m_fileName.isEmpty())
        return QString("");
    const qsizetype dot = m_fileName.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? m_fileName.mid(dot) : QString("");
}

std::optional<qint64> OVPrintableContent::getFileSize() const
{
    if (!m_fileBuffer.isEmpty())
        return m_fileBuffer.size();
    return Task::getFileSize(m_filePath);
}
