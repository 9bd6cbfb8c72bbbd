/*
 * Models the offered settings as a tree. At the top is the supported processing elements object,
 * with one child for each of bins, margins, qualities and colours; the bins child is a composite
 * of input bins, and a bin has its own lists of media sizes and media types. The list classes
 * differ mainly in two names, that of the list (resourceName) and that of an entry (elementName).
 * Media lists also carry a default, which they get from a shared base class.
 */
#pragma once

#include "GBCloudPrintCompositeObject.h"

// The settings a cloud printer offers: input bins (each with its media sizes, media types and
// duplex ability), margin types, print qualities and colour modes.

// A list of names with the list's default in its "Default" attribute.
class GBCloudPrintPrinterNamesWithDefault : public GBCloudPrintCompositeObject
{
public:
    // Nothing here checks that the default is one of the listed names, so a caller should be ready
    // for one that is not, or for a null string.
    QString defaultName() const { return m_defaultName; }
    void setDefaultName(const QString &name) { m_defaultName = name; }

protected:
    void visitFields(GBCloudPrintFieldVisitor &visitor) override
    {
        // Visited ahead of the base class's fields, unlike in the other classes. In XML an
        // attribute belongs to the start tag, before the child elements, and this order matches
        // that.
        visitor.string(QStringLiteral("Default"), m_defaultName, GBCloudPrintFieldVisitor::Attribute);
        GBCloudPrintCompositeObject::visitFields(visitor);
    }

private:
    QString m_defaultName;
};

// The media sizes of one bin. The default size accessors are other names for the inherited
// default, not a second value.
class GBCloudPrintPrinterMediaSizesSupported : public GBCloudPrintPrinterNamesWithDefault
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintPrinterMediaSizesSupported)
    QString resourceName() const override { return QStringLiteral("MediaSizeNamesSupported"); }
    // An entry of this list is called "Name", as is the bin's own name field. They are told apart
    // by level: the bin's name stands beside the "MediaSizeNamesSupported" list, the sizes inside
    // it.
    QString elementName() const override { return QStringLiteral("Name"); }
    QString defaultMediaSize() const { return defaultName(); }
    void setDefaultMediaSize(const QString &name) { setDefaultName(name); }
};

// The media types of one bin, built like the sizes but with "Type" as the entry name.
class GBCloudPrintPrinterMediaTypesSupported : public GBCloudPrintPrinterNamesWithDefault
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintPrinterMediaTypesSupported)
    QString resourceName() const override { return QStringLiteral("MediaTypesSupported"); }
    QString elementName() const override { return QStringLiteral("Type"); }
    QString defaultMediaType() const { return defaultName(); }
    void setDefaultMediaType(const QString &name) { setDefaultName(name); }
};

// The print qualities. This list derives straight from the composite class, as the colour and
// margin lists do, so it has no "Default" attribute.
class GBCloudPrintPrinterQualitySupported : public GBCloudPrintCompositeObject
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintPrinterQualitySupported)
    QString resourceName() const override { return QStringLiteral("PrintQualities"); }
    // The entry name is the short "PQ", although the list is called "PrintQualities".
    QString elementName() const override { return QStringLiteral("PQ"); }
};

class GBCloudPrintPrinterColorSupported : public GBCloudPrintCompositeObject
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintPrinterColorSupported)
    QString resourceName() const override { return QStringLiteral("Colors"); }
    QString elementName() const override { return QStringLiteral("Color"); }
};

// The margin types. The attributes record keeps its margin names under a different key, where
// ProcessingElementsAddition looks for "MarginLess".
class GBCloudPrintPrinterMarginTypesSupported : public GBCloudPrintCompositeObject
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintPrinterMarginTypesSupported)
    QString resourceName() const override { return QStringLiteral("Margins"); }
    QString elementName() const override { return QStringLiteral("Margin"); }
};

// One input bin with its own media lists, so a size offered by one bin need not be offered by
// another.
class GBCloudPrintPrinterInputBin : public GBCloudPrintObject
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintPrinterInputBin)

    QString resourceName() const override { return QStringLiteral("InputBin"); }

    // Visited as "InputBinType", not "Type", which is the entry name in the media types list.
    QString type() const { return m_type; }
    void setType(const QString &type) { m_type = type; }
    // Stored as plain text without being interpreted. For the attributes record,
    // InputBinAddition::isDuplexSupported takes "AutoDuplex" and "Duplex" as two-sided.
    QString plex() const { return m_plex; }
    void setPlex(const QString &plex) { m_plex = plex; }
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    std::shared_ptr<GBCloudPrintPrinterMediaSizesSupported> mediaSizesSupported() const
    {
        return m_mediaSizesSupported.get();
    }
    void setMediaSizesSupported(std::shared_ptr<GBCloudPrintPrinterMediaSizesSupported> sizes)
    {
        m_mediaSizesSupported.set(std::move(sizes));
    }
    std::shared_ptr<GBCloudPrintPrinterMediaTypesSupported> mediaTypesSupported() const
    {
        return m_mediaTypesSupported.get();
    }
    void setMediaTypesSupported(std::shared_ptr<GBCloudPrintPrinterMediaTypesSupported> types)
    {
        m_mediaTypesSupported.set(std::move(types));
    }

protected:
    void visitFields(GBCloudPrintFieldVisitor &visitor) override;

private:
    QString m_type;
    QString m_plex;
    QString m_name;
    GBCloudPrintChild<GBCloudPrintPrinterMediaSizesSupported> m_mediaSizesSupported { this };
    GBCloudPrintChild<GBCloudPrintPrinterMediaTypesSupported> m_mediaTypesSupported { this };
};

// Its entries are whole GBCloudPrintPrinterInputBin objects, hence the typed composite in place of
// the list of names used above.
class GBCloudPrintPrinterInputBinsSupported : public GBCloudPrintCompositeOf<GBCloudPrintPrinterInputBin>
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintPrinterInputBinsSupported)
    QString resourceName() const override { return QStringLiteral("InputBins"); }
    QString elementName() const override { return QStringLiteral("InputBin"); }
};

// The root of the settings tree, which GBCloudPrintPrinter holds as a child. It is also a resource
// of its own, with a media type and a path component.
class GBCloudPrintPrinterSupportedProcessingElements : public GBCloudPrintObject
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintPrinterSupportedProcessingElements)

    QString resourceName() const override { return QStringLiteral("PrinterSupportedProcessingElements"); }
    QString resourceMediaType() const override
    {
        return GBCloudPrint::mediaTypeOfType(QStringLiteral("PrinterSupportedProcessingElements"));
    }
    // Lower case throughout, unlike the resource name, so the two strings are kept separately.
    QString pathComponent() const override { return QStringLiteral("supportedprocessingelements"); }

    std::shared_ptr<GBCloudPrintPrinterInputBinsSupported> inputBinsSupported() const
    {
        return m_inputBinsSupported.get();
    }
    void setInputBinsSupported(std::shared_ptr<GBCloudPrintPrinterInputBinsSupported> bins)
    {
        m_inputBinsSupported.set(std::move(bins));
    }
    std::shared_ptr<GBCloudPrintPrinterMarginTypesSupported> marginTypesSupported() const
    {
        return m_marginTypesSupported.get();
    }
    void setMarginTypesSupported(std::shared_ptr<GBCloudPrintPrinterMarginTypesSupported> margins)
    {
        m_marginTypesSupported.set(std::move(margins));
    }
    std::shared_ptr<GBCloudPrintPrinterQualitySupported> qualitySupported() const { return m_qualitySupported.get(); }
    void setQualitySupported(std::shared_ptr<GBCloudPrintPrinterQualitySupported> qualities)
    {
        m_qualitySupported.set(std::move(qualities));
    }
    std::shared_ptr<GBCloudPrintPrinterColorSupported> colorSupported() const { return m_colorSupported.get(); }
    void setColorSupported(std::shared_ptr<GBCloudPrintPrinterColorSupported> colors)
    {
        m_colorSupported.set(std::move(colors));
    }

protected:
    void visitFields(GBCloudPrintFieldVisitor &visitor) override;

private:
    // Each holder gets this object as its owner. A further setting needs a holder like these and a
    // line in visitFields.
    GBCloudPrintChild<GBCloudPrintPrinterInputBinsSupported> m_inputBinsSupported { this };
    GBCloudPrintChild<GBCloudPrintPrinterMarginTypesSupported> m_marginTypesSupported { this };
    GBCloudPrintChild<GBCloudPrintPrinterQualitySupported> m_qualitySupported { this };
    GBCloudPrintChild<GBCloudPrintPrinterColorSupported> m_colorSupported { this };
};
