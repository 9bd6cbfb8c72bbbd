#pragma once

#include "OVModelProperty.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <optional>

// One labelled text of a service section; xmlOrder numbers the tags of a section from 0.
class OVSectionTag
{
    OV_PROPERTY(QString, label, setLabel)
    OV_PROPERTY(QString, text, setText)
    OV_PROPERTY(std::optional<double>, xmlOrder, setXmlOrder)
};

// A section of a service's information ("IMPORTANT" and "CONTACT" are acted on).
class OVSection
{
    OV_PROPERTY(QString, type, setType)
    OV_PROPERTY(QString, title, setTitle)
    OV_PROPERTY(QString, icon, setIcon)
    OV_PROPERTY(QList<std::shared_ptr<OVSectionTag>>, sectionTags, setSectionTags)

public:
    void addSectionTag(std::shared_ptr<OVSectionTag> tag) { m_sectionTags.append(std::move(tag)); }
};

using OVSectionPtr = std::shared_ptr<OVSection>;
