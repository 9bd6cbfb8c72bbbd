#pragma once

#include "platform/Operation.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

// Writes a zip archive (deflate, default level) from a table of files. An archive that could not be
// written whole is removed, so a caller that finds no archive knows it failed.
class GBZipCompressOperation : public platform::Operation
{
public:
    explicit GBZipCompressOperation(const QString &destinationPath);
    ~GBZipCompressOperation() override;

    const QString &destinationPath() const { return m_destinationPath; }
    // Adding the same source again replaces its entry name.
    void addFilePath(const QString &sourcePath, const QString &destinationPath);
    const QList<QPair<QString, QString>> &contentPaths() const { return m_contentPaths; }

    void main() override;
    // Whether the last run wrote every file into a closed archive.
    bool succeeded() const { return m_succeeded; }

    bool openZipFile(const QString &path);
    bool closeZipFile();
    // Fails for a source that cannot be read, rather than storing an empty entry.
    bool compressFileWithSourcePath(const QString &sourcePath, const QString &destinationPath);

protected:
    // The archive itself; subclasses lay out their entries first.
    void writeArchive();

private:
    QString m_destinationPath;
    QList<QPair<QString, QString>> m_contentPaths;
    void *m_archive = nullptr;
    bool m_succeeded = false;
};
