#pragma once

#include "OVLink.h"
#include "OVModelProperty.h"
#include "OVSection.h"
#include "OVUser.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <optional>

// A print location as the print-locations service offers it.
class OVService
{
    OV_PROPERTY(QString, serviceId, setServiceId)
    OV_PROPERTY(QString, directoryId, setDirectoryId)
    // "online" means available.
    OV_PROPERTY(QString, status, setStatus)
    OV_PROPERTY(std::optional<double>, top, setTop)
    // Sent back with every print job.
    OV_PROPERTY(QString, serviceHash, setServiceHash)
    OV_PROPERTY(std::optional<double>, popularity, setPopularity)
    OV_PROPERTY(QString, settings, setSettings)
    // The file types taken: comma-separated extensions, "*" for all.
    OV_PROPERTY(QString, content, setContent)
    // The service's place in the answer that listed it.
    OV_PROPERTY(std::optional<double>, xmlOrder, setXmlOrder)
    OV_PROPERTY(QString, name, setName)
    OV_PROPERTY(QString, display, setDisplay)
    OV_PROPERTY(QString, icon, setIcon)
    OV_PROPERTY(QString, smallIcon, setSmallIcon)
    OV_PROPERTY(QString, brand, setBrand)
    OV_PROPERTY(qint32, segmentType, setSegmentType)
    OV_PROPERTY(QString, segmentIcon, setSegmentIcon)
    OV_PROPERTY(QString, segmentText, setSegmentText)
    // Degrees.
    OV_PROPERTY(std::optional<double>, geoLatitude, setGeoLatitude)
    OV_PROPERTY(std::optional<double>, geoLongitude, setGeoLongitude)
    // Metres.
    OV_PROPERTY(std::optional<double>, geoDistance, setGeoDistance)
    OV_PROPERTY(qint32, geoDistanceRank, setGeoDistanceRank)
    OV_PROPERTY(qint32, connectionType, setConnectionType)
    OV_PROPERTY(QString, connectionData, setConnectionData)
    OV_PROPERTY(QString, companyName, setCompanyName)
    OV_PROPERTY(QString, companyDepartment, setCompanyDepartment)
    OV_PROPERTY(QString, companyOrganization, setCompanyOrganization)
    OV_PROPERTY(QString, companyLogo, setCompanyLogo)
    OV_PROPERTY(qint32, releaseTypeId, setReleaseTypeId)
    OV_PROPERTY(qint32, releaseTerminalId, setReleaseTerminalId)
    OV_PROPERTY(qint32, releasePaymentId, setReleasePaymentId)
    OV_PROPERTY(QString, releaseTypeIcon, setReleaseTypeIcon)
    OV_PROPERTY(QString, releaseTerminalIcon, setReleaseTerminalIcon)
    OV_PROPERTY(QString, releasePaymentIcon, setReleasePaymentIcon)
    OV_PROPERTY(QString, releaseTypeText, setReleaseTypeText)
    OV_PROPERTY(QString, releaseTerminalText, setReleaseTerminalText)
    OV_PROPERTY(QString, releasePaymentText, setReleasePaymentText)
    OV_PROPERTY(QList<OVSectionPtr>, sections, setSections)
    OV_PROPERTY(bool, deviceColor, setDeviceColor)
    OV_PROPERTY(QString, deviceModelName, setDeviceModelName)
    OV_PROPERTY(qint32, deviceType, setDeviceType)
    // Where print jobs for this service go.
    OV_PROPERTY(QString, networkHost, setNetworkHost)
    OV_PROPERTY(QString, networkHostStatus, setNetworkHostStatus)
    OV_PROPERTY(QString, networkContentAccount, setNetworkContentAccount)
    OV_PROPERTY(QList<OVLinkPtr>, links, setLinks)
    // The user whose search or sync returned the service.
    OV_PROPERTY(std::shared_ptr<OVUser>, user, setUser)

public:
    // Filled-in objects for tests and demonstrations.
    static std::shared_ptr<OVService> testService();
    // Ten services of two directories.
    static QList<std::shared_ptr<OVService>> testServices();

    void addSection(OVSectionPtr section) { m_sections.append(std::move(section)); }
    void addLink(OVLinkPtr link) { m_links.append(std::move(link)); }
};

using OVServicePtr = std::shared_ptr<OVService>;
