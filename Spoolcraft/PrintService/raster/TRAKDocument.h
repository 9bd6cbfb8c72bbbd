#pragma once

#include "GBDocument.h"

#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtGui/QTransform>

#include <optional>

class TRAKRasterData;

// Answers how many rows a band of the page has.
class TRAKRasterBanding
{
public:
    virtual ~TRAKRasterBanding() = default;
    virtual quint64 bandHeight() const = 0;
};

// Works on each rendered band before it goes to the kit.
class TRAKRasterProcessing
{
public:
    virtual ~TRAKRasterProcessing() = default;
    virtual void processData(TRAKRasterData &data) = 0;
};

// A print document of the raster path: how high its bands are, who draws its pages, what works
// on the bands and what progress text to show.
class TRAKDocument
{
public:
    virtual ~TRAKDocument() = default;
    virtual GBPrintInfo::Ptr printInfo() const = 0;
    virtual quint64 pageCount() const = 0;
    virtual GBContentRendering *contentRenderer() = 0;
    virtual std::shared_ptr<GBPrintableContentProtocol> printableContent() const = 0;

    virtual TRAKRasterBanding *rasterBander() = 0;
    // Null when nothing works on the bands.
    virtual TRAKRasterProcessing *rasterProcessor() = 0;
    // The job's paper in points, set before rendering.
    virtual QSizeF pageSize() const = 0;
    virtual void setPageSize(const QSizeF &size) = 0;
    // Empty to let the job processor build one.
    virtual QString progressMessage() const = 0;
    // Whether a band could not be drawn (its file cannot be read any more): the band is white,
    // and a page printed from it would be a blank page that was never asked for.
    virtual bool hasRenderingFailed() const { return false; }
    // Whether the bands of a page may be rendered on several threads at once, from now until
    // endConcurrentRendering(); no by default.
    virtual bool beginConcurrentRendering() { return false; }
    virtual void endConcurrentRendering() { }

    // Whether renderBandRGB() may draw this document's bands (for some layouts at least).
    virtual bool drawsBandsDirectly() const { return false; }
    enum class BandRendering { Unsupported, Rendered, Failed };
    // Draws `rows` rows of `width` pixels of page `pageIndex` straight into packed RGB rows
    // (white where the page is not), `toDevice` taking page points to band pixels. Unsupported
    // when only the painter's path can draw this band; Failed when the page cannot be drawn.
    virtual BandRendering renderBandRGB(
        quint64 pageIndex, const QTransform &toDevice, quint64 width, quint64 rows, uint8_t *rgb, quint64 bytesPerRow)
    {
        Q_UNUSED(pageIndex);
        Q_UNUSED(toDevice);
        Q_UNUSED(width);
        Q_UNUSED(rows);
        Q_UNUSED(rgb);
        Q_UNUSED(bytesPerRow);
        return BandRendering::Unsupported;
    }
};
