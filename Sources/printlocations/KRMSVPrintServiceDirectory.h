#pragma once

#include "OVDirectory.h"
#include "OVService.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

// An SDK directory as the print-location services see it; known at first only by its ID when
// the user's directories were not synchronised.
class KRMSVPrintServiceDirectory
{
public:
    using Ptr = std::shared_ptr<KRMSVPrintServiceDirectory>;

    static inline const QString AllFileTypes = QStringLiteral("*");
    static inline const QString AlwaysDisplay = QStringLiteral("ALWAYS");

    // Only the service's directory ID.
    static Ptr createWithOVService(const OVServicePtr &service);
    static Ptr createWithOVDirectory(const OVDirectoryPtr &directory);

    const OVDirectoryPtr &directory() const { return m_directory; }
    const QString &directoryID() const { return m_directoryID; }

    // Same ID.
    bool isEqual(const KRMSVPrintServiceDirectory &other) const { return m_directoryID == other.m_directoryID; }
    // Takes a directory of the same ID only; its disclaimers are read again on next use.
    bool updateWithOVDirectory(const OVDirectoryPtr &directory);

    // "*" until the SDK directory is known.
    QString fileTypesSupported() const;
    QString disclaimerDisplay() const;
    // The SDK directory's name, else the ID.
    QString directoryName() const;
    // 0 without an SDK directory.
    quint64 maxJobFileNumber() const;
    // In the directory's order; built on first use.
    const QList<std::shared_ptr<OVDisclaimer>> &disclaimers() const;

    static Ptr directoryWithID(const QString &directoryID, const QList<Ptr> &directories);

private:
    OVDirectoryPtr m_directory;
    QString m_directoryID;
    mutable std::optional<QList<std::shared_ptr<OVDisclaimer>>> m_disclaimers;
};
