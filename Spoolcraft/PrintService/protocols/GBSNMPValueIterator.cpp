/*
 * Walks one table column by asking for the object after the last one received, collecting a value
 * per answer. startIteration() sends the first request, and SNMPRequest() stores each answer and
 * sends the next. The walk ends in reportCompletion(), which tells the delegate once, unless
 * stopIteration() ended it first. The values stay readable until they are cleared or a new walk
 * starts.
 */
#include "GBSNMPValueIterator.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

#include <algorithm>

namespace {

// Compares dotted OIDs arc by arc; text that is not dotted decimal compares as nothing.
bool isAfter(const QString &later, const QString &earlier)
{
    auto arcs = [](const QString &text) {
        QList<quint64> list;
        // A leading dot would give an empty first piece that reads as 0, so ".1.3" would compare
        // as 0.1.3.
        for (const QString &piece : QString(text).remove(QRegularExpression(QStringLiteral("^\\."))).split(u'.'))
            list.append(piece.toULongLong());
        return list;
    };
    const auto a = arcs(later);
    const auto b = arcs(earlier);
    // Numeric arcs put "6.10" after "6.9", which a text comparison would not. Equal OIDs are not
    // after each other, and a longer OID comes after its own prefix.
    return std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end());
}

} // namespace

GBSNMPValueIterator::GBSNMPValueIterator(const QString &areaOID, const QVariant &defaultValue, ValuesClass valuesClass)
    : m_areaOID(areaOID)
    , m_defaultValue(defaultValue)
    , m_valuesClass(valuesClass)
{ }

GBSNMPValueIterator::~GBSNMPValueIterator()
{
    // Uses the member directly, so destroying an iterator that never ran does not create a
    // service.
    if (m_SNMPService)
        m_SNMPService->removeRequestsWithDelegate(this);
}

std::shared_ptr<GBSNMPService> GBSNMPValueIterator::SNMPService()
{
    // The thread's users schedule the service.
    if (!m_SNMPService)
        m_SNMPService = GBSNMPService::defaultService();
    return m_SNMPService;
}

void GBSNMPValueIterator::startIteration(const QList<KRIPAddressPtr> &addresses, const QString &fromOID)
{
    if (m_iterating)
        return;
    m_iterating = true;
    m_values.clear();
    m_IPAddresses = addresses;
    // A failed first send reports completion before this call returns, so the caller must be ready
    // for the callback by then.
    if (!requestNext(fromOID))
        reportCompletion();
}

void GBSNMPValueIterator::stopIteration()
{
    if (!m_iterating)
        return;
    m_iterating = false;
    // Drops the outstanding request, so no late answer reaches this iterator; values collected so
    // far are kept.
    SNMPService()->removeRequestsWithDelegate(this);
}

QVariant GBSNMPValueIterator::valueAtIndex(int index) const
{
    if (index < 0 || index >= m_values.size())
        return m_defaultValue;
    return m_values[index];
}

bool GBSNMPValueIterator::isOIDBelongsToArea(const QString &OID) const
{
    const QString text = OID.startsWith(u'.') ? OID.mid(1) : OID;
    // A column's rows lie below it: "…6.1" belongs to "…6", "…60" does not.
    return text == m_areaOID || text.startsWith(m_areaOID + u'.');
}

bool GBSNMPValueIterator::isOfValuesClass(const QVariant &value) const
{
    if (m_valuesClass == ValuesClass::String)
        return value.typeId() == QMetaType::QString;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

bool GBSNMPValueIterator::requestNext(const QString &OID)
{
    auto service = SNMPService();
    auto request = service->requestGETNEXTForIPAddresses(m_IPAddresses, OID);
    if (!request)
        return false;
    request->setDelegate(this);
    if (service->scheduleRequest(request))
        return true;
    // The request was not accepted, so it must not keep a pointer to this iterator.
    request->setDelegate(nullptr);
    return false;
}

void GBSNMPValueIterator::SNMPRequest(const GBSNMPRequestPtr &request, const GBSNMPResponcePtr &responce)
{
    if (!m_iterating)
        return;
    // An agent that does not move forward would keep the walk going for ever.
    if (responce->errorStatus() != 0 || !isOIDBelongsToArea(responce->OID())
        || !isAfter(responce->OID(), request->OID())) {
        reportCompletion();
        return;
    }
    // A value of the wrong class is replaced, not skipped, so later rows keep their index and
    // still line up with the other columns.
    m_values.append(isOfValuesClass(responce->value()) ? responce->value() : m_defaultValue);
    if (!requestNext(responce->OID()))
        reportCompletion();
}

void GBSNMPValueIterator::SNMPRequestTimeoutDidExpire(const GBSNMPRequestPtr &request)
{
    Q_UNUSED(request);
    if (m_iterating)
        reportCompletion();
}

void GBSNMPValueIterator::reportCompletion()
{
    // The walk's state is reset before the delegate is told, so the delegate may start a new walk
    // from its callback. The values are left for it to read.
    m_IPAddresses.clear();
    m_iterating = false;
    if (m_delegate)
        m_delegate->SNMPValueIteratorDidFinish(this);
}
