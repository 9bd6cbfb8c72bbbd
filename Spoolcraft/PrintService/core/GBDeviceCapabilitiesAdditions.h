#pragma once

#include <QtCore/QMarginsF>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <optional>

// Typed reads of a model's capabilities dictionary (GBModelInfo::deviceCapabilities). Absent keys
// read as false or nothing; a value of the wrong type reads as absent.
namespace GBDeviceCapabilitiesAdditions {

bool shouldTrackInputData(const QVariantMap &capabilities);
bool isBeaconFeatureUnsupported(const QVariantMap &capabilities);
bool isDocumentPrintingUnsupported(const QVariantMap &capabilities);
bool isMediaMismatchSupported(const QVariantMap &capabilities);
bool isAutoTraySupported(const QVariantMap &capabilities);
bool is5x7PhotoTraySuported(const QVariantMap &capabilities);

std::optional<QVariantList> extendedPaperSizes(const QVariantMap &capabilities);
// Paper size name to its flags ("TwoSidedPrintingAllowed", "BorderlessPrintingUnsupported").
std::optional<QVariantMap> supportedPaperSizes(const QVariantMap &capabilities);
std::optional<QVariantList> supportedPaperTypes(const QVariantMap &capabilities);
std::optional<QVariantList> supportedSourceTrays(const QVariantMap &capabilities);

// "Margins" ("top", "left", "bottom", "right" in inches) in whole points; a missing side is 0.
std::optional<QMarginsF> marginsValue(const QVariantMap &capabilities);

} // namespace GBDeviceCapabilitiesAdditions
