#pragma once

#include "OVModelProperty.h"

#include <QtCore/QString>

#include <memory>

// A link of a service: its type ("PHONE" is acted on), its data and its text.
class OVLink
{
    OV_PROPERTY(QString, type, setType)
    OV_PROPERTY(QString, data, setData)
    OV_PROPERTY(QString, text, setText)
};

using OVLinkPtr = std::shared_ptr<OVLink>;
