/*
 * Reads single entries of a printer's discovery information through one helper, which gives null
 * for a missing key or a value that is no string, so callers can tell an absent entry from an
 * empty one.
 */
#include "GBBonjourPrintingAttributes.h"

namespace GBBonjourPrintingAttributes {
namespace {

QString attributeStringValue(const QVariantMap &discoveryInfo, const QString &key)
{
    const QVariant value = discoveryInfo.value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

} // namespace

QString printerQueueName(const QVariantMap &discoveryInfo)
{
    return attributeStringValue(discoveryInfo, QStringLiteral("rp"));
}

QString printerLocationNote(const QVariantMap &discoveryInfo)
{
    return attributeStringValue(discoveryInfo, QStringLiteral("note"));
}

QString printerMakeAndModelDescription(const QVariantMap &discoveryInfo)
{
    return attributeStringValue(discoveryInfo, QStringLiteral("ty"));
}

QString printerPPDProduct(const QVariantMap &discoveryInfo)
{
    return attributeStringValue(discoveryInfo, QStringLiteral("product"));
}

std::optional<QStringList> printerPDLMIMETypes(const QVariantMap &discoveryInfo)
{
    const QString value = attributeStringValue(discoveryInfo, QStringLiteral("pdl"));
    if (value.isNull())
        return std::nullopt;
    // An entry that is present but empty gives a list with one empty piece, not an empty list.
    return value.split(QLatin1Char(','));
}

QUrl printerConfigurationURL(const QVariantMap &discoveryInfo)
{
    const QString value = attributeStringValue(discoveryInfo, QStringLiteral("adminurl"));
    if (value.isNull())
        return {};
    // Strict mode refuses malformed text, where the default mode would try to correct it.
    QUrl url(value, QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

} // namespace GBBonjourPrintingAttributes
