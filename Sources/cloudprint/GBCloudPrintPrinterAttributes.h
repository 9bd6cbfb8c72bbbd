#pragma once

#include <QtCore/QStringList>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

// The printer attributes record: the flat dictionary of what was read about a cloud printer,
// kept and archived by its print service. These are its keys and the readers over it.
namespace GBCloudPrintPrinterAttributes {
inline const QString Email = QStringLiteral("email");
inline const QString Link = QStringLiteral("link");
inline const QString Name = QStringLiteral("name");
inline const QString Info = QStringLiteral("info");
// A dictionary of Street1, Street2, City, State, Country and PostalCode.
inline const QString Location = QStringLiteral("location");
inline const QString Street1 = QStringLiteral("street1");
inline const QString Street2 = QStringLiteral("street2");
inline const QString City = QStringLiteral("city");
inline const QString State = QStringLiteral("state");
inline const QString Country = QStringLiteral("country");
inline const QString PostalCode = QStringLiteral("postalCode");
// A dictionary of Latitude and Longitude (text).
inline const QString GeoLocation = QStringLiteral("geoLocation");
inline const QString Latitude = QStringLiteral("latitude");
inline const QString Longitude = QStringLiteral("longitude");
inline const QString MakeAndModel = QStringLiteral("makeAndModel");
inline const QString MoreInfo = QStringLiteral("moreInfo");
inline const QString ModelNumber = QStringLiteral("modelNumber");
inline const QString SerialNumber = QStringLiteral("serialNumber");
// The cloud printer ID.
inline const QString ID = QStringLiteral("ID");
inline const QString UILanguage = QStringLiteral("UILanguage");
inline const QString AddedManually = QStringLiteral("AddedManually");

// The processing elements dictionary: Quality, InputBin (a list of bin dictionaries), MarginType
// and Color.
inline const QString ProcessingElements = QStringLiteral("processingElements");
inline const QString Quality = QStringLiteral("quality");
inline const QString InputBin = QStringLiteral("inputBin");
inline const QString MarginType = QStringLiteral("marginType");
inline const QString Color = QStringLiteral("color");
// Keys of one bin dictionary (and Name).
inline const QString Type = QStringLiteral("type");
inline const QString Plex = QStringLiteral("plex");
inline const QString SupportedMediaSize = QStringLiteral("supportedMediaSize");
inline const QString DefaultMediaSize = QStringLiteral("defaultMediaSize");
inline const QString SupportedMediaType = QStringLiteral("supportedMediaType");
inline const QString DefaultMediaType = QStringLiteral("defaultMediaType");

// The status dictionary: Connection and IsAcceptingJobs (booleans) and State.
inline const QString Status = QStringLiteral("status");
inline const QString Connection = QStringLiteral("connection");
inline const QString IsAcceptingJobs = QStringLiteral("isAcceptingJobs");

// Values the service sends that the application tests.
inline const QString PlexAutoDuplex = QStringLiteral("AutoDuplex");
inline const QString PlexDuplex = QStringLiteral("Duplex");
inline const QString MarginLess = QStringLiteral("MarginLess");
} // namespace GBCloudPrintPrinterAttributes

// Readers over the attributes record. Each answers null (an empty value) when its key is missing.
namespace AttributesAddition {
QString name(const QVariantMap &attributes);
QString makeAndModel(const QVariantMap &attributes);
QString modelNumber(const QVariantMap &attributes);
QString serialNumber(const QVariantMap &attributes);
QString printerID(const QVariantMap &attributes);
QVariantMap supportedProcessingElements(const QVariantMap &attributes);
QVariantMap status(const QVariantMap &attributes);
bool isAddedManually(const QVariantMap &attributes);
} // namespace AttributesAddition

// Readers over the status dictionary.
namespace StatusAddition {
QString state(const QVariantMap &status);
bool isConnected(const QVariantMap &status);
} // namespace StatusAddition

// Readers over the processing elements dictionary.
namespace ProcessingElementsAddition {
bool isBorderLessAllowed(const QVariantMap &processingElements);
QVariantList supportedCPInputBins(const QVariantMap &processingElements);
QStringList supportedCPQuality(const QVariantMap &processingElements);
QStringList supportedCPColor(const QVariantMap &processingElements);
} // namespace ProcessingElementsAddition

// Readers over a list of bin dictionaries.
namespace InputBinsAddition {
// The first bin of that name; empty when there is none.
QVariantMap CPInputBinWithName(const QVariantList &bins, const QString &name);
// The names of all bins, each once, in no fixed order.
QStringList supportedCPMediaSizes(const QVariantList &bins);
QStringList supportedCPMediaTypes(const QVariantList &bins);
// Whether any bin prints two-sided.
bool isDuplexSupported(const QVariantList &bins);
} // namespace InputBinsAddition

// Readers over one bin dictionary.
namespace InputBinAddition {
QString name(const QVariantMap &bin);
QStringList supportedCPMediaSizes(const QVariantMap &bin);
QStringList supportedCPMediaTypes(const QVariantMap &bin);
bool isDuplexSupported(const QVariantMap &bin);
} // namespace InputBinAddition
