/*
 * Reads single values out of the nested dictionaries that make up a printer's attributes record. A
 * caller goes down one level at a time: AttributesAddition gives the status or processing elements
 * dictionary, ProcessingElementsAddition takes the bin list out of the latter, and the two bin
 * namespaces work on that list and on one bin. Nothing is kept between calls and the input is not
 * changed. Missing keys fall through QVariant's conversions to empty values or false, so calls can
 * be chained without checks in between.
 */
#include "GBCloudPrintPrinterAttributes.h"

#include <QtCore/QSet>

namespace CPAttributeKeys = GBCloudPrintPrinterAttributes;

QString AttributesAddition::name(const QVariantMap &attributes)
{
    return attributes.value(CPAttributeKeys::Name).toString();
}

QString AttributesAddition::makeAndModel(const QVariantMap &attributes)
{
    return attributes.value(CPAttributeKeys::MakeAndModel).toString();
}

QString AttributesAddition::modelNumber(const QVariantMap &attributes)
{
    return attributes.value(CPAttributeKeys::ModelNumber).toString();
}

QString AttributesAddition::serialNumber(const QVariantMap &attributes)
{
    return attributes.value(CPAttributeKeys::SerialNumber).toString();
}

QString AttributesAddition::printerID(const QVariantMap &attributes)
{
    return attributes.value(CPAttributeKeys::ID).toString();
}

QVariantMap AttributesAddition::supportedProcessingElements(const QVariantMap &attributes)
{
    return attributes.value(CPAttributeKeys::ProcessingElements).toMap();
}

QVariantMap AttributesAddition::status(const QVariantMap &attributes)
{
    return attributes.value(CPAttributeKeys::Status).toMap();
}

bool AttributesAddition::isAddedManually(const QVariantMap &attributes)
{
    return attributes.value(CPAttributeKeys::AddedManually).toBool();
}

// Pass the status dictionary, not the whole record: a location dictionary uses the same "state"
// key for part of its postal address.
QString StatusAddition::state(const QVariantMap &status)
{
    return status.value(CPAttributeKeys::State).toString();
}

// A missing entry reads as false, so here an unknown connection looks the same as a lost one.
bool StatusAddition::isConnected(const QVariantMap &status)
{
    return status.value(CPAttributeKeys::Connection).toBool();
}

bool ProcessingElementsAddition::isBorderLessAllowed(const QVariantMap &processingElements)
{
    // The comparison is exact and case-sensitive. A lone string converts to a list of one, so it
    // is matched as well.
    return processingElements.value(CPAttributeKeys::MarginType).toStringList().contains(CPAttributeKeys::MarginLess);
}

QVariantList ProcessingElementsAddition::supportedCPInputBins(const QVariantMap &processingElements)
{
    return processingElements.value(CPAttributeKeys::InputBin).toList();
}

QStringList ProcessingElementsAddition::supportedCPQuality(const QVariantMap &processingElements)
{
    return processingElements.value(CPAttributeKeys::Quality).toStringList();
}

QStringList ProcessingElementsAddition::supportedCPColor(const QVariantMap &processingElements)
{
    return processingElements.value(CPAttributeKeys::Color).toStringList();
}

QVariantMap InputBinsAddition::CPInputBinWithName(const QVariantList &bins, const QString &name)
{
    for (const QVariant &bin : bins) {
        const QVariantMap map = bin.toMap();
        // The key test keeps a bin without a name from matching a search for an empty name, since
        // name() gives an empty string for it.
        if (map.contains(CPAttributeKeys::Name) && InputBinAddition::name(map) == name)
            return map;
    }
    return {};
}

namespace {

// Merges one list from each bin, keeping the order of first appearance: bins with A4, Letter and
// Letter, A5 give A4, Letter, A5. The set answers whether a name was seen, and the list holds the
// order, which a QSet does not keep.
QStringList cloudPrintUnionOfBinLists(const QVariantList &bins, QStringList (*listOfBin)(const QVariantMap &))
{
    QStringList names;
    QSet<QString> seen;
    for (const QVariant &bin : bins) {
        for (const QString &name : listOfBin(bin.toMap())) {
            if (!seen.contains(name)) {
                seen.insert(name);
                names.append(name);
            }
        }
    }
    return names;
}

} // namespace

QStringList InputBinsAddition::supportedCPMediaSizes(const QVariantList &bins)
{
    return cloudPrintUnionOfBinLists(bins, &InputBinAddition::supportedCPMediaSizes);
}

QStringList InputBinsAddition::supportedCPMediaTypes(const QVariantList &bins)
{
    return cloudPrintUnionOfBinLists(bins, &InputBinAddition::supportedCPMediaTypes);
}

bool InputBinsAddition::isDuplexSupported(const QVariantList &bins)
{
    for (const QVariant &bin : bins) {
        if (InputBinAddition::isDuplexSupported(bin.toMap()))
            return true;
    }
    return false;
}

QString InputBinAddition::name(const QVariantMap &bin)
{
    return bin.value(CPAttributeKeys::Name).toString();
}

QStringList InputBinAddition::supportedCPMediaSizes(const QVariantMap &bin)
{
    return bin.value(CPAttributeKeys::SupportedMediaSize).toStringList();
}

QStringList InputBinAddition::supportedCPMediaTypes(const QVariantMap &bin)
{
    return bin.value(CPAttributeKeys::SupportedMediaType).toStringList();
}

// A missing or different plex text counts as one-sided.
bool InputBinAddition::isDuplexSupported(const QVariantMap &bin)
{
    const QString plex = bin.value(CPAttributeKeys::Plex).toString();
    return plex == CPAttributeKeys::PlexAutoDuplex || plex == CPAttributeKeys::PlexDuplex;
}
