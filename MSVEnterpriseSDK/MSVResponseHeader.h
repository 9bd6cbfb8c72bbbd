#pragma once

#include "OVModelProperty.h"
#include "OVService.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

// The header of one answer of the print-locations service.
class MSVResponseHeader
{
public:
    // Response status codes.
    enum StatusCode : qint32 {
        Ok = 0,
        Unauthorized = 1,
        NotAvailable = 2,
        ServerError = 3,
        ServiceSuspended = 4,
        Discontinued = 5,
        ServerTimeout = 6,
        RequestInvalid = 7,
        RedirectionRequested = 8,
        ServiceReset = 9,
        UserTagNeedsActivation = 10,
        AppIdNotAuthorized = 11,
        OperationNotAllowed = 12,
        PasswordMismatch = 13,
        AuthenticationReset = 14,
    };

    void addSecure(OVServicePtr service) { m_secure.append(std::move(service)); }

    OV_PROPERTY(QString, queryTime, setQueryTime)
    OV_PROPERTY(QString, version, setVersion)
    OV_PROPERTY(qint32, statusCode, setStatusCode)
    // Carried, decides nothing.
    OV_PROPERTY(qint32, statusSeverity, setStatusSeverity)
    OV_PROPERTY(QString, statusMessage, setStatusMessage)
    OV_PROPERTY(QString, statusOptionalMessage, setStatusOptionalMessage)
    OV_PROPERTY(qint32, infoType, setInfoType)
    // Request-specific: the user tag and its state, or the new service address.
    OV_PROPERTY(QString, infoData, setInfoData)
    OV_PROPERTY(QString, infoDisplay, setInfoDisplay)
    // The accelerated services, in document order.
    OV_PROPERTY(QList<OVServicePtr>, secure, setSecure)
};

using MSVResponseHeaderPtr = std::shared_ptr<MSVResponseHeader>;
