/*
 * Reads typed settings out of a loosely typed capabilities map. The public functions look up fixed
 * keys and pass them to boolValue or listValue, or check for a nested map themselves. The stored
 * type is tested before converting, because QVariant would otherwise turn unrelated types into
 * plausible values. Nothing is cached or shared, so the calls can come in any order.
 */
#include "GBDeviceCapabilitiesAdditions.h"

#include <cmath>

namespace GBDeviceCapabilitiesAdditions {
namespace {

// A missing key gives an invalid QVariant, which falls to the default branch and reads as false.
// Numbers count as true when non-zero. A string such as "yes" is refused here, although toBool()
// alone would make it true.
bool boolValue(const QVariantMap &capabilities, const QString &key)
{
    const QVariant value = capabilities.value(key);
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return value.toBool();
    default:
        return false;
    }
}

// An empty list comes back as an engaged optional holding no items, so callers can tell it from an
// absent key. A QStringList has another type id and gives nullopt.
std::optional<QVariantList> listValue(const QVariantMap &capabilities, const QString &key)
{
    const QVariant value = capabilities.value(key);
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    return value.toList();
}

// Inches as a single-precision number, to the nearest whole point (halves away from zero).
double marginPoints(const QVariantMap &margins, const QString &side)
{
    bool ok = false;
    const float inches = margins.value(side).toFloat(&ok);
    // Text that is no number, infinity and NaN become 0, so the rounding below sees finite input.
    // For example, 0.0625 inches is 4.5 points and rounds to 5.
    if (!ok || !std::isfinite(inches))
        return 0;
    return std::round(inches * 72.0f);
}

} // namespace

bool shouldTrackInputData(const QVariantMap &capabilities)
{
    return boolValue(capabilities, QStringLiteral("NeedTrackingInputData"));
}

bool isBeaconFeatureUnsupported(const QVariantMap &capabilities)
{
    return boolValue(capabilities, QStringLiteral("BeaconFeatureUnsupported"));
}

bool isDocumentPrintingUnsupported(const QVariantMap &capabilities)
{
    return boolValue(capabilities, QStringLiteral("DocumentPrintingUnsupported"));
}

bool isMediaMismatchSupported(const QVariantMap &capabilities)
{
    return boolValue(capabilities, QStringLiteral("MediaMismatchSupported"));
}

bool isAutoTraySupported(const QVariantMap &capabilities)
{
    return boolValue(capabilities, QStringLiteral("AutoSelectSourceTray"));
}

bool is5x7PhotoTraySuported(const QVariantMap &capabilities)
{
    return boolValue(capabilities, QStringLiteral("5x7PhotoTray"));
}

std::optional<QVariantList> extendedPaperSizes(const QVariantMap &capabilities)
{
    return listValue(capabilities, QStringLiteral("ExtendedPaperSizes"));
}

std::optional<QVariantMap> supportedPaperSizes(const QVariantMap &capabilities)
{
    const QVariant value = capabilities.value(QStringLiteral("SupportedPaperSizes"));
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value.toMap();
}

std::optional<QVariantList> supportedPaperTypes(const QVariantMap &capabilities)
{
    return listValue(capabilities, QStringLiteral("SupportedPaperTypes"));
}

std::optional<QVariantList> supportedSourceTrays(const QVariantMap &capabilities)
{
    return listValue(capabilities, QStringLiteral("SupportedSourceTrays"));
}

std::optional<QMarginsF> marginsValue(const QVariantMap &capabilities)
{
    const QVariant value = capabilities.value(QStringLiteral("Margins"));
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    // With left 0.25 and top 0.125 and no other sides, the result is QMarginsF(18, 9, 0, 0).
    const QVariantMap margins = value.toMap();
    // QMarginsF takes left, top, right, bottom.
    return QMarginsF(marginPoints(margins, QStringLiteral("left")), marginPoints(margins, QStringLiteral("top")),
        marginPoints(margins, QStringLiteral("right")), marginPoints(margins, QStringLiteral("bottom")));
}

} // namespace GBDeviceCapabilitiesAdditions
