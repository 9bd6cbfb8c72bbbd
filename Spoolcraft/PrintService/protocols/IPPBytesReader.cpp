/*
 * Pulls bytes from memory, a Qt device or a file descriptor through one readData() call. A read
 * may return fewer bytes than asked, so a caller that needs an exact count must repeat it.
 */
#include "IPPBytesReader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

std::unique_ptr<IPPBytesReader> IPPBytesReader::readerWithData(const QByteArray &data)
{
    if (data.isEmpty())
        return nullptr;
    return std::make_unique<IPPDataReader>(data);
}

std::unique_ptr<IPPBytesReader> IPPBytesReader::readerWithStream(QIODevice *stream)
{
    if (!stream)
        return nullptr;
    return std::make_unique<IPPStreamReader>(stream);
}

std::unique_ptr<IPPBytesReader> IPPBytesReader::readerWithFileHandle(int fileDescriptor)
{
    if (fileDescriptor < 0)
        return nullptr;
    return std::make_unique<IPPFileHandleReader>(fileDescriptor);
}

qint64 IPPDataReader::readData(char *buffer, qint64 length)
{
    if (length <= 0)
        return 0;
    // With 10 bytes of which 8 are read, a request for 4 gives 2 and the next gives 0.
    const qint64 count = qMin<qint64>(length, m_data.size() - m_position);
    if (count > 0) {
        std::memcpy(buffer, m_data.constData() + m_position, size_t(count));
        m_position += count;
    }
    return count;
}

qint64 IPPStreamReader::readData(char *buffer, qint64 length)
{
    // The QPointer turns null when the stream is deleted elsewhere.
    if (!m_stream)
        return -1;
    return m_stream->read(buffer, length);
}

qint64 IPPFileHandleReader::readData(char *buffer, qint64 length)
{
    ssize_t n;
    // A read interrupted by a signal is repeated, not reported as an error.
    do {
        n = ::read(m_fileDescriptor, buffer, size_t(length));
    } while (n < 0 && errno == EINTR);
    return n;
}
