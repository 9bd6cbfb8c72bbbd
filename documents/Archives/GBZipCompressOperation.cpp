/*
 * Turns a table of source paths and entry names into a deflated zip archive through minizip.
 * writeArchive() opens the archive, compresses the entries in the order they were added, closes it
 * and records the result. The open handle is shared state: compressFileWithSourcePath() works only
 * between openZipFile() and closeZipFile().
 */
#include "documents/Archives/GBZipCompressOperation.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <minizip/zip.h>

GBZipCompressOperation::GBZipCompressOperation(const QString &destinationPath) : m_destinationPath(destinationPath)
{
}

GBZipCompressOperation::~GBZipCompressOperation()
{
    // Releases a handle left open by a caller that used openZipFile() directly.
    closeZipFile();
}

void GBZipCompressOperation::addFilePath(const QString &sourcePath, const QString &destinationPath)
{
    for (auto &entry : m_contentPaths) {
        if (entry.first == sourcePath) {
            entry.second = destinationPath;
            return;
        }
    }
    m_contentPaths.append({ sourcePath, destinationPath });
}

bool GBZipCompressOperation::openZipFile(const QString &path)
{
    if (m_archive)
        return true;
    m_archive = zipOpen(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    return m_archive != nullptr;
}

bool GBZipCompressOperation::closeZipFile()
{
    if (!m_archive)
        return true;
    const int result = zipClose(static_cast<zipFile>(m_archive), nullptr);
    // Cleared even when closing failed, so that a later call, such as the destructor's, does not
    // close the handle twice.
    m_archive = nullptr;
    return result == ZIP_OK;
}

bool GBZipCompressOperation::compressFileWithSourcePath(const QString &sourcePath, const QString &destinationPath)
{
    if (!m_archive)
        return false;
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        return false;

    zip_fileinfo info {};
    const QFileInfo attributes(sourcePath);
    const QDateTime modified = attributes.lastModified();
    if (modified.isValid()) {
        const QDate date = modified.date();
        const QTime time = modified.time();
        info.tmz_date.tm_sec = uInt(time.second());
        info.tmz_date.tm_min = uInt(time.minute());
        info.tmz_date.tm_hour = uInt(time.hour());
        info.tmz_date.tm_mday = uInt(date.day());
        // minizip counts months from 0 while QDate counts from 1: March, 3, is stored as 2.
        info.tmz_date.tm_mon = uInt(date.month() - 1);
        info.tmz_date.tm_year = uInt(date.year());
    }
    auto *archive = static_cast<zipFile>(m_archive);
    const QByteArray name = destinationPath.toUtf8();
    if (zipOpenNewFileInZip(archive, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
            Z_DEFAULT_COMPRESSION)
        != ZIP_OK)
        return false;

    const QByteArray bytes = source.readAll();
    // readAll() returns what it got before an error, so only error() tells a partial read from a
    // complete one.
    const bool complete = source.error() == QFileDevice::NoError;
    const int written = zipWriteInFileInZip(archive, bytes.constData(), unsigned(bytes.size()));
    // Closed even after a failed write, so the next entry can be started.
    const int closed = zipCloseFileInZip(archive);
    return complete && written == ZIP_OK && closed == ZIP_OK;
}

void GBZipCompressOperation::writeArchive()
{
    bool ok = openZipFile(m_destinationPath);
    if (ok) {
        // The call stands before "&& ok" so that it runs for the remaining entries after a failure
        // too; results true, false, true leave ok false.
        for (const auto &entry : m_contentPaths)
            ok = compressFileWithSourcePath(entry.first, entry.second) && ok;
    }
    ok = closeZipFile() && ok;
    m_succeeded = ok;
    if (!ok)
        QFile::remove(m_destinationPath);
}

void GBZipCompressOperation::main()
{
    writeArchive();
}
