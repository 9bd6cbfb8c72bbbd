#pragma once

#include "TRAKDocument.h"

#include <QtCore/QString>
#include <QtGui/QImage>

// The raster processor of image documents: every band of a medium-sized photo goes through the
// enhancement engine, or a small photo is enlarged once by resolution synthesis. Whatever the
// engine declines passes unchanged.
class TRAKImageEnhancer : public TRAKRasterProcessing
{
public:
    // Enabled unless the user default "enhancement_enabled" exists and is false.
    TRAKImageEnhancer();

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

    void processData(TRAKRasterData &data) override;
    // The enlarged image, or the image itself when any step fails.
    QImage newScaledImageForImage(const QImage &image) const;

    QString description() const;

private:
    bool m_enabled = true;
};
