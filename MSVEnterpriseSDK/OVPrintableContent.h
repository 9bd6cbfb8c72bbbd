#pragma once

#include "Task.h"

#include <optional>

// One file to print: a file on disk or bytes in memory, under the name the service gets.
class OVPrintableContent : public TaskFileContent
{
public:
    // The file's number in its job; the print task numbers a public user's files.
    const std::optional<double> &fileId() const { return m_fileId; }
    void setFileId(std::optional<double> fileId) { m_fileId = fileId; }
    QString fileName() const override { return m_fileName; }
    void setFileName(const QString &name) { m_fileName = name; }
    // The stored extension, else the name from its last "." on; empty without a name.
    QString fileExtension() const;
    void setFileExtension(const QString &extension) { m_fileExtension = extension; }
    QString filePath() const override { return m_filePath; }
    void setFilePath(const QString &path) { m_filePath = path; }
    QByteArray fileBuffer() const override { return m_fileBuffer; }
    void setFileBuffer(const QByteArray &buffer) { m_fileBuffer = buffer; }
    qint32 fileStatus() const { return m_fileStatus; }
    void setFileStatus(qint32 status) { m_fileStatus = status; }

    // The buffer's length, else the size of the file; none when there is neither.
    std::optional<qint64> getFileSize() const;

private:
    std::optional<double> m_fileId;
    QString m_fileName;
    QString m_fileExtension;
    QString m_filePath;
    QByteArray m_fileBuffer;
    qint32 m_fileStatus = 0;
};
using OVPrintableContentPtr = std::shared_ptr<OVPrintableContent>;
