#pragma once

#include "documents/ImageEnhancement/GBHVBitmapInfo.h"
#include "documents/ImageEnhancement/GBHVConfiguration.h"

#include <QtCore/QByteArray>
#include <QtCore/QRectF>
#include <QtCore/QString>

#include <memory>

struct __NQHalvard;

// Runs the image-enhancement engine on one RGB bitmap. When the engine declines the bitmap (or has
// nothing to do for it) every request answers a null QByteArray: the caller leaves its pixels as
// they are.
class GBHalvard
{
public:
    // Null only when no engine can be made. The data is kept (shared) while the engine uses it.
    static std::unique_ptr<GBHalvard> create(
        const GBHVConfiguration &configuration, const GBHVBitmapInfo &bitmapInfo, const QByteArray &data);
    ~GBHalvard();
    GBHalvard(const GBHalvard &) = delete;
    GBHalvard &operator=(const GBHalvard &) = delete;

    // The enhanced pixels of a rectangle (in pixels) or null. The answer shares the one output buffer
    // every call reuses; it is at least the result's image size long and may be longer after an
    // earlier, larger request. bitmapInfo, when given, receives the result's description with the
    // input's alpha info; it is left alone when there is no result.
    QByteArray processedDataForRect(const QRectF &rect, GBHVBitmapInfo *bitmapInfo = nullptr);

    __NQHalvard *impl() const { return m_implHV; }
    const GBHVBitmapInfo &bitmapInfo() const { return m_bitmapInfo; }
    const QByteArray &cachedOutputData() const { return m_cachedOutputData; }
    bool willProcessData() const { return m_willProcessData; }
    void setWillProcessData(bool willProcessData) { m_willProcessData = willProcessData; }
    // The output buffer, made zero-filled on first use and lengthened when shorter; never shortened.
    QByteArray &cachedOutputDataWithLength(qsizetype length);

    QString description() const;

private:
    GBHalvard(__NQHalvard *implHV, const GBHVBitmapInfo &bitmapInfo);

    __NQHalvard *m_implHV = nullptr;
    GBHVBitmapInfo m_bitmapInfo;
    QByteArray m_data;
    QByteArray m_cachedOutputData;
    bool m_willProcessData = false;
};
