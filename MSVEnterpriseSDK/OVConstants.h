#pragma once

#include <QtCore/QString>

// Code-to-text tables of the SDK.
class OVConstants
{
public:
    // Descriptions of the user-handling status codes 101 to 104; the empty text for any other.
    static QString getOVErrorDescription(qint32 code);
    // Names of a response header's status code; the service's own spellings are kept.
    static QString MSVResponseStatusString(qint32 code);
    static QString MSVResponseStatusSeverityString(qint32 severity);
    static QString MSVAuthorizationStatusString(qint32 status);
    // The content-type word of one search content bit; the empty text for anything else.
    static QString searchContentTypeString(qint32 contentType);
    // Image names "a1".."i1" for the indexes 0 to 44; the empty text for any other.
    static QString GetMSVImageName(qint32 index);
};
