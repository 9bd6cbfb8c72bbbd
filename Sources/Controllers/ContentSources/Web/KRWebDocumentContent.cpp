/*
 * Writes a response's body to a temporary file while it arrives. The first appendData, even an
 * empty one, makes the file, and closeDataStream ends the writing; closing again does nothing.
 */
#include "KRWebDocumentContent.h"

#include "Spoolcraft/PrintService/core/GBPrintingEnvironment.h"

KRWebDocumentContent::~KRWebDocumentContent()
{
    closeDataStream();
}

void KRWebDocumentContent::makeSavedFile()
{
    // Set before anything can fail, so that the attempt is made once and not again for each chunk.
    m_fileMade = true;
    const QUrl URL = GBPrintingEnvironment::environment().uniqueTemporaryURLForSuggestedFileName(suggestedFileName());
    if (!URL.isLocalFile())
        return;
    m_savedFile = KRAutoremovableFile::fileWithURL(URL);
    const QString path = URL.toLocalFile();
    // A file already at this path is removed before the new one is opened.
    QFile::remove(path);
    auto stream = std::make_unique<QFile>(path);
    if (stream->open(QIODevice::WriteOnly | QIODevice::Truncate))
        m_receivedDataStream = std::move(stream);
}

void KRWebDocumentContent::appendData(const QByteArray &data)
{
    KRWebContentBase::appendData(data);
    if (!m_fileMade)
        makeSavedFile();
    if (!data.isEmpty() && m_receivedDataStream)
        m_receivedDataStream->write(data);
}

void KRWebDocumentContent::closeDataStream()
{
    if (!m_receivedDataStream)
        return;
    m_receivedDataStream->close();
    m_receivedDataStream.reset();
}
