/*
 * Asks the printer over SNMP for device ID, status, serial number and duplex support, and reports
 * each under its status key. Replies for the first three are told apart by their own OID and
 * settled by one answer. Duplex needs a walk: each media path reply schedules a request for the
 * next index until a reply, a timeout or a failed scheduling ends it. The rows found on the way
 * collect in m_duplexPathIndexes, which finishDuplexWalk turns into one answer and empties.
 */
#include "GBSNMPPrinterInfoLoader.h"

#include "GBSNMPEncoder.h"

namespace {

// Long-edge and short-edge duplex paths; simplex (5) only continues the walk.
constexpr qint64 FirstPathType = 3;
constexpr qint64 LastPathType = 5;
constexpr qint64 LongEdgeDuplex = 3;
constexpr qint64 ShortEdgeDuplex = 4;
// Printers list a handful of media paths; a walk that goes on longer is not a real table.
constexpr qint64 MaximumPathIndex = 64;

bool isInteger(const GBSNMPResponcePtr &responce)
{
    return responce && responce->valueType() == GBSNMPValueTypeInteger && responce->value().isValid();
}

bool isOctetString(const GBSNMPResponcePtr &responce)
{
    return responce && responce->valueType() == GBSNMPValueTypeOctetString
        && responce->value().typeId() == QMetaType::QString;
}

} // namespace

QMap<QString, QString> GBSNMPPrinterInfoLoader::requestsMap() const
{
    // The duplex entry asks only for row 1 of the media path table; SNMPRequest schedules the
    // later rows.
    return {
        { GBStatusProviderKey::DeviceID, DeviceIDOID },
        { GBStatusProviderKey::DuplexAvailability, QStringLiteral("%1.1").arg(MediaPathTypeOID) },
        { GBStatusProviderKey::PrinterStatus, DeviceStatusOID },
        { GBStatusProviderKey::SerialNumber, SerialNumberOID },
    };
}

qint64 GBSNMPPrinterInfoLoader::deviceStatusFromResponse(const GBSNMPResponcePtr &responce)
{
    if (!isInteger(responce))
        return GBPrinterStatusUnknown;
    // The shift below maps 1 to 0 and 5 to 4.
    const qint64 value = responce->value().toLongLong();
    // Host Resources states run from 1 (unknown) to 5 (down); anything else is unknown.
    return value > 0 && value <= 5 ? value - 1 : GBPrinterStatusUnknown;
}

void GBSNMPPrinterInfoLoader::SNMPRequest(const GBSNMPRequestPtr &request, const GBSNMPResponcePtr &responce)
{
    if (!request || !responce)
        return;
    const QString OID = responce->OID();
    if (OID == DeviceIDOID) {
        if (isOctetString(responce))
            notifyObtainedValue(responce->value().toString(), GBStatusProviderKey::DeviceID, nullptr);
        else
            notifyObtainedValue({}, GBStatusProviderKey::DeviceID, unknownError());
        return;
    }
    if (OID == DeviceStatusOID) {
        // A status that cannot be read is reported as unknown without an error, unlike the device
        // ID and serial number.
        notifyObtainedValue(deviceStatusFromResponse(responce), GBStatusProviderKey::PrinterStatus, nullptr);
        return;
    }
    if (OID == SerialNumberOID) {
        // The value starts with two characters that are not part of the number.
        const QString text = isOctetString(responce) ? responce->value().toString() : QString();
        // Three characters are the least that leave something after the cut: "AB1" gives "1".
        if (text.size() >= 3)
            notifyObtainedValue(text.mid(2), GBStatusProviderKey::SerialNumber, nullptr);
        else
            notifyObtainedValue({}, GBStatusProviderKey::SerialNumber, unknownError());
        return;
    }
    const QString prefix = MediaPathTypeOID + QLatin1Char('.');
    // The request's OID decides whether this belongs to the walk, so a reply that names another
    // OID still ends the walk below instead of being dropped.
    if (!request->OID().startsWith(prefix))
        return;
    // A reply that is no integer counts as type 0, which is outside the path types and ends the
    // walk.
    const qint64 type = isInteger(responce) ? responce->value().toLongLong() : 0;
    bool indexOK = false;
    const qint64 index = OID.startsWith(prefix) ? OID.mid(prefix.size()).toLongLong(&indexOK) : 0;
    // Index 63 may still schedule 64, but the reply for 64 ends the walk whatever its type.
    if (type < FirstPathType || type > LastPathType || !indexOK || index < 1 || index >= MaximumPathIndex) {
        finishDuplexWalk();
        return;
    }
    // Types 5, 3 and then 0 at rows 1 to 3 record row 2 only and end with duplex true.
    if (type == LongEdgeDuplex || type == ShortEdgeDuplex)
        m_duplexPathIndexes.append(index);
    // If nothing was scheduled, no reply or timeout will follow, so the answer has to be given
    // now.
    if (!scheduleGetRequest(QStringLiteral("%1.%2").arg(MediaPathTypeOID).arg(index + 1)))
        finishDuplexWalk();
}

void GBSNMPPrinterInfoLoader::SNMPRequestTimeoutDidExpire(const GBSNMPRequestPtr &request)
{
    if (!request)
        return;
    // Without a reply, the request's own OID picks the key. A timeout during the walk is not
    // reported as an error: the rows read so far decide, so a duplex path at row 1 still gives
    // true when row 2 times out.
    const QString OID = request->OID();
    if (OID == DeviceIDOID)
        notifyObtainedValue({}, GBStatusProviderKey::DeviceID, makeStatusProviderError(GBStatusProviderErrorTimeout));
    else if (OID == SerialNumberOID)
        notifyObtainedValue(
            {}, GBStatusProviderKey::SerialNumber, makeStatusProviderError(GBStatusProviderErrorTimeout));
    else if (OID == DeviceStatusOID)
        notifyObtainedValue(qint64(GBPrinterStatusUnknown), GBStatusProviderKey::PrinterStatus,
            makeStatusProviderError(GBStatusProviderErrorTimeout));
    else if (OID.startsWith(MediaPathTypeOID + QLatin1Char('.')))
        finishDuplexWalk();
}

void GBSNMPPrinterInfoLoader::finishDuplexWalk()
{
    const bool duplex = !m_duplexPathIndexes.isEmpty();
    // Emptied before the notification, so a walk started from within it does not inherit old rows.
    m_duplexPathIndexes.clear();
    notifyObtainedValue(duplex, GBStatusProviderKey::DuplexAvailability, nullptr);
}
