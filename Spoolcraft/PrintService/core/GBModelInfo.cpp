/*
 * Turns one variant map into a typed model row, leaving out values whose stored type is not the
 * expected one.
 */
#include "GBModelInfo.h"

namespace {

// The type is tested first because toString() also converts numbers: a stored 42 would become "42"
// instead of counting as absent. Absent values give a null string.
QString modelStringValue(const QVariantMap &dictionary, const QString &key)
{
    const QVariant value = dictionary.value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

} // namespace

GBModelInfoImpl::GBModelInfoImpl(const QVariantMap &dictionary)
    : m_makeAndModelName(modelStringValue(dictionary, QStringLiteral("MakeAndModelName")))
    , m_TRAKFamilyName(modelStringValue(dictionary, QStringLiteral("TRAKFamilyName")))
{
    const QVariant capabilities = dictionary.value(QStringLiteral("DeviceCapabilities"));
    if (capabilities.typeId() == QMetaType::QVariantMap)
        m_deviceCapabilities = capabilities.toMap();
}

QString GBModelInfoImpl::description() const
{
    return QStringLiteral("{makeAndModelName: %1, TRAKFamilyName:%2}")
        .arg(m_makeAndModelName.isNull() ? QStringLiteral("(null)") : m_makeAndModelName,
            m_TRAKFamilyName.isNull() ? QStringLiteral("(null)") : m_TRAKFamilyName);
}
