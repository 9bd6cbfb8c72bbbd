#pragma once

#include "OVService.h"

#include <QtCore/QDateTime>

// A service record with the time it was obtained.
class OVSecure
{
    OV_PROPERTY(OVServicePtr, Service, setService)
    OV_PROPERTY(QDateTime, Timestamp, setTimestamp)
};
