#pragma once

#include "OVModelProperty.h"

#include <QtCore/QString>

// An account a directory names.
class OVDirectoryAccount
{
    OV_PROPERTY(QString, email, setEmail)
    OV_PROPERTY(QString, purpose, setPurpose)
    OV_PROPERTY(QString, name, setName)
};
