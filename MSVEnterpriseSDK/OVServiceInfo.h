/*
 * Holds a reduced service record of identity, display texts, position and links; the coordinates
 * and the rank are optional, so an absent value differs from zero, while the distance is a text.
 */
#pragma once

#include "OVLink.h"
#include "OVModelProperty.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <optional>

// The short form of a service that jobs carry.
class OVServiceInfo
{
    OV_PROPERTY(QString, serviceId, setServiceId)
    OV_PROPERTY(QString, name, setName)
    OV_PROPERTY(QString, display, setDisplay)
    OV_PROPERTY(QString, icon, setIcon)
    OV_PROPERTY(std::optional<double>, geoLatitude, setGeoLatitude)
    OV_PROPERTY(std::optional<double>, geoLongitude, setGeoLongitude)
    OV_PROPERTY(QString, geoDistance, setGeoDistance)
    OV_PROPERTY(std::optional<double>, geoDistanceRank, setGeoDistanceRank)
    OV_PROPERTY(QList<OVLinkPtr>, links, setLinks)

public:
    // Appends in call order, without a check for null or duplicates.
    void addLink(OVLinkPtr link) { m_links.append(std::move(link)); }
};

using OVServiceInfoPtr = std::shared_ptr<OVServiceInfo>;
