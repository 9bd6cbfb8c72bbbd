#pragma once

#include "documents/Archives/GBZipCompressOperation.h"

#include <QtCore/QVariantMap>

class GBMAFFCompressOperation;

class GBArchivingOperationDelegate
{
public:
    virtual ~GBArchivingOperationDelegate() = default;
    // On the main thread.
    virtual void archivingDidFinish(GBMAFFCompressOperation *operation) { (void)operation; }
};

// A MAFF archive: per page a numbered folder with "index.rdf", "index.html", the resources and the
// metadata folder.
class GBMAFFCompressOperation : public GBZipCompressOperation
{
public:
    static inline const QString MainPathKey = QStringLiteral("MainPathKey");
    static inline const QString ResourceFolderKey = QStringLiteral("ResourceFolderKey");
    static inline const QString MetadataFolderKey = QStringLiteral("MetadataFolderKey");
    static inline const QString URLKey = QStringLiteral("URLKey");
    static inline const QString TitleKey = QStringLiteral("TitleKey");
    static inline const QString CharsetKey = QStringLiteral("CharsetKey");

    // The archive is path/name.maff.
    GBMAFFCompressOperation(const QString &name, const QString &path);

    void addPageWithMainFile(const QString &mainFile, const QString &resourceFolder, const QString &metadataFolderPath,
        const QString &originalURL, const QString &title, const QString &charset);
    const QList<QVariantMap> &pages() const { return m_pages; }
    QString archivePath() const { return destinationPath(); }

    GBArchivingOperationDelegate *delegate() const { return m_delegate; }
    void setDelegate(GBArchivingOperationDelegate *delegate) { m_delegate = delegate; }

    void main() override;

    // Writes a page's RDF description into a new file named by the next page number; empty when it
    // cannot be written.
    static QString createMetaDataFileWithURL(const QString &URL, const QString &title, const QString &charset);
    // The RDF text alone, for the current time.
    static QByteArray metaDataWithURL(const QString &URL, const QString &title, const QString &charset);
    static const QList<QPair<QString, QString>> &predefinedEntityReferences();
    static QString adjustedStringForXML(const QString &string);

private:
    QList<QVariantMap> m_pages;
    GBArchivingOperationDelegate *m_delegate = nullptr;
};
