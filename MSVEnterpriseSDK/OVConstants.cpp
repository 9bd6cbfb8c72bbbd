/*
 * Translates numeric codes into fixed texts without keeping any state. Codes that run without gaps
 * index an array, so the order of the names carries the meaning; sparse codes go through a switch.
 * An unknown code never fails: it gives either "Unknown" or the empty text, depending on the
 * table.
 */
#include "OVConstants.h"

#include <array>

QString OVConstants::getOVErrorDescription(qint32 code)
{
    switch (code) {
    case 101:
        return QStringLiteral("Failed while requesting a userTag from the server");
    case 102:
        return QStringLiteral("Failed while requesting activation for the userTag");
    case 103:
        return QStringLiteral("Failed saving the user on the SDK");
    case 104:
        return QStringLiteral("No usertag found for this user");
    default:
        return QStringLiteral("");
    }
}

QString OVConstants::MSVResponseStatusString(qint32 code)
{
    // The position is the code, in the order of MSVResponseHeader::StatusCode from 0 to 14; a name
    // added or moved in the middle would shift all those after it.
    static const std::array<const char *, 15> names { "Ok", "Unauthorized", "NotAvailable", "ServerError",
        "ServiceSuspended", "Discontinued", "ServerTimeout", "ReuquestInvalid", "RedirectionRequested", "ServiceReset",
        "UserTagNeedsActivation", "AppIdNotAuthorized", "OperationNotAllowed", "PasswordMissmatch",
        "AuthenticationReset" };
    // The negative test has to come before the index is cast to size_t, where -1 would become a
    // huge position. The size is cast to a signed type so that the comparison stays signed.
    if (code < 0 || code >= qint32(names.size()))
        return QStringLiteral("Unknown");
    return QString::fromLatin1(names[size_t(code)]);
}

QString OVConstants::MSVResponseStatusSeverityString(qint32 severity)
{
    static const std::array<const char *, 4> names { "NotRelevant", "Information", "Warning", "Fatal" };
    if (severity < 0 || severity >= qint32(names.size()))
        return QStringLiteral("Unknown");
    return QString::fromLatin1(names[size_t(severity)]);
}

QString OVConstants::MSVAuthorizationStatusString(qint32 status)
{
    // The cases follow the values of MSVAuthorizationStatus.
    switch (status) {
    case 0:
        return QStringLiteral("ErrorRequestingUserTag");
    case 1:
        return QStringLiteral("UserTagActivated");
    case 2:
        return QStringLiteral("UserTagNotActivated");
    case 3:
        return QStringLiteral("UserTagActivationRequested");
    case 4:
        return QStringLiteral("UserTagActivationUnauthorized");
    case 5:
        return QStringLiteral("UserTagNotValid");
    case 6:
        return QStringLiteral("UserTagAlreadyActivated");
    case 8:
        return QStringLiteral("NoUserTag");
    case 9:
        return QStringLiteral("ServiceNotAvailable");
    default:
        return QStringLiteral("Unknown");
    }
}

QString OVConstants::searchContentTypeString(qint32 contentType)
{
    // Expects exactly one bit. A combination such as 6, which is 2 and 4 together, matches no case
    // and gives the empty text.
    switch (contentType) {
    case 2:
        return QStringLiteral("img");
    case 4:
        return QStringLiteral("pdf");
    case 8:
        return QStringLiteral("mso");
    case 16:
        return QStringLiteral("htm");
    case 32:
        return QStringLiteral("txt");
    case 64:
        return QStringLiteral("war");
    default:
        return QStringLiteral("");
    }
}

QString OVConstants::GetMSVImageName(qint32 index)
{
    // How many numbered images each letter has, in letter order.
    static const std::array<int, 9> countsPerLetter { 5, 4, 4, 5, 6, 11, 8, 1, 1 };
    if (index < 0)
        return QStringLiteral("");
    int first = 0;
    for (size_t letter = 0; letter < countsPerLetter.size(); ++letter) {
        // Here first is the index of the letter's image number 1. For index 9, "a" covers 0 to 4
        // and "b" 5 to 8, so first reaches 9 at "c" and the result is "c1".
        if (index < first + countsPerLetter[letter])
            return QStringLiteral("%1%2").arg(QChar(char16_t(u'a' + letter))).arg(index - first + 1);
        first += countsPerLetter[letter];
    }
    // Reached from index 45 on, the sum of all the counts.
    return QStringLiteral("");
}
