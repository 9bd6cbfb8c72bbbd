#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QIODevice>
#include <QtCore/QPointer>

#include <memory>

// Where the decoder takes its bytes from. A read gives the count copied (0 at the end), or -1.
class IPPBytesReader
{
public:
    virtual ~IPPBytesReader() = default;
    virtual qint64 readData(char *buffer, qint64 length) { return (void)buffer, (void)length, -1; }

    // Nothing for empty data, an absent stream or a negative descriptor.
    static std::unique_ptr<IPPBytesReader> readerWithData(const QByteArray &data);
    static std::unique_ptr<IPPBytesReader> readerWithStream(QIODevice *stream);
    static std::unique_ptr<IPPBytesReader> readerWithFileHandle(int fileDescriptor);
};

class IPPDataReader : public IPPBytesReader
{
public:
    explicit IPPDataReader(QByteArray data)
        : m_data(std::move(data))
    { }
    qint64 readData(char *buffer, qint64 length) override;
    // The bytes not read yet.
    QByteArray remainingData() const { return m_data.mid(m_position); }

private:
    QByteArray m_data;
    qsizetype m_position = 0;
};

// One read call on the stream per request; the stream is not owned.
class IPPStreamReader : public IPPBytesReader
{
public:
    explicit IPPStreamReader(QIODevice *stream)
        : m_stream(stream)
    { }
    qint64 readData(char *buffer, qint64 length) override;

private:
    QPointer<QIODevice> m_stream;
};

// One read(2) per request; the descriptor is not owned.
class IPPFileHandleReader : public IPPBytesReader
{
public:
    explicit IPPFileHandleReader(int fileDescriptor)
        : m_fileDescriptor(fileDescriptor)
    { }
    qint64 readData(char *buffer, qint64 length) override;

private:
    int m_fileDescriptor;
};
