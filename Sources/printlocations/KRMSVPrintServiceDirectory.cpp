/*
 * Keeps a directory's ID apart from the SDK directory behind it, so that an object made from a
 * service alone can be matched by ID at once and filled in later. Until updateWithOVDirectory or
 * createWithOVDirectory supplies the SDK object, the getters answer with fallbacks.
 */
#include "KRMSVPrintServiceDirectory.h"

#include <cmath>

KRMSVPrintServiceDirectory::Ptr KRMSVPrintServiceDirectory::createWithOVService(const OVServicePtr &service)
{
    auto made = std::make_shared<KRMSVPrintServiceDirectory>();
    if (service)
        made->m_directoryID = service->directoryId();
    return made;
}

KRMSVPrintServiceDirectory::Ptr KRMSVPrintServiceDirectory::createWithOVDirectory(const OVDirectoryPtr &directory)
{
    auto made = std::make_shared<KRMSVPrintServiceDirectory>();
    made->m_directory = directory;
    if (directory)
        made->m_directoryID = directory->directoryId();
    return made;
}

bool KRMSVPrintServiceDirectory::updateWithOVDirectory(const OVDirectoryPtr &directory)
{
    // Compares against the ID fixed at creation, which is never reassigned here, so lookups by ID
    // stay valid after an update.
    if (!directory || directory->directoryId() != m_directoryID)
        return false;
    m_directory = directory;
    m_disclaimers.reset();
    return true;
}

QString KRMSVPrintServiceDirectory::fileTypesSupported() const
{
    if (!m_directory)
        return AllFileTypes;
    // A known directory without capabilities gives an empty string, unlike an unknown one, which
    // gives "*".
    const auto &capabilities = m_directory->capabilities();
    return capabilities ? capabilities->fileTypesSupported() : QString();
}

QString KRMSVPrintServiceDirectory::disclaimerDisplay() const
{
    return m_directory ? m_directory->disclaimerDisplay() : QString();
}

QString KRMSVPrintServiceDirectory::directoryName() const
{
    if (m_directory && !m_directory->name().isEmpty())
        return m_directory->name();
    return m_directoryID;
}

quint64 KRMSVPrintServiceDirectory::maxJobFileNumber() const
{
    if (!m_directory || !m_directory->capabilities())
        return 0;
    const auto maximum = m_directory->capabilities()->jobMaximumFiles();
    // A negative or absurd count from the service reads as none.
    if (!maximum || !std::isfinite(*maximum) || *maximum <= 0 || *maximum > 1e9)
        return 0;
    // The fraction is dropped: 2.7 gives 2, and 0.5 gives 0, the same as no count.
    return quint64(*maximum);
}

// The reference points into the cache, so it must not be kept across a successful
// updateWithOVDirectory, which resets it. An empty list is cached too.
const QList<std::shared_ptr<OVDisclaimer>> &KRMSVPrintServiceDirectory::disclaimers() const
{
    if (!m_disclaimers) {
        QList<std::shared_ptr<OVDisclaimer>> built;
        if (m_directory)
            for (const auto &disclaimer : m_directory->disclaimers())
                if (disclaimer)
                    built.append(disclaimer);
        m_disclaimers = built;
    }
    return *m_disclaimers;
}

KRMSVPrintServiceDirectory::Ptr KRMSVPrintServiceDirectory::directoryWithID(
    const QString &directoryID, const QList<Ptr> &directories)
{
    for (const auto &directory : directories)
        if (directory && directory->directoryID() == directoryID)
            return directory;
    return nullptr;
}
