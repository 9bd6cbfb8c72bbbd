#pragma once

#include "GBStatusLoaderNDX.h"

#include <QtCore/QHash>

// Reads the printer's identity and status from its XML management data.
class GBNDXPrinterInfoLoader : public GBStatusLoaderNDX, public GBPrinterInfoLoader
{
public:
    using GBStatusLoaderNDX::GBStatusLoaderNDX;

    void obtainStatusValueForKey(const QString &key) override { GBStatusLoaderNDX::obtainStatusValueForKey(key); }

    QSet<QString> cachableKeys() const override;
    QMap<QString, MPNDXRequestPtr> requestsMap() const override;
    QMap<QString, Handler> handlersMap() override;

    // Status category -> GBPrinterStatus code.
    static const QHash<QString, qint64> &statusCategoryMap();
    // The code of the categories in the printer's order: the first one that names a fault (any
    // code but ready), else the first known one; nothing when none is known.
    static QVariant statusForCategories(const QStringList &categories);

    void didResolveDeviceStatus(const MPNDXResponsePtr &response);
    void didResolveSerialNumber(const MPNDXResponsePtr &response);
    void didResolveOrvioerID(const MPNDXResponsePtr &response);
    void didResolveMakeAndModel(const MPNDXResponsePtr &response);
    void didResolveProductNumber(const MPNDXResponsePtr &response);
    // The printer's duplex setting; nothing when the document does not name one, so that the
    // caller can ask the printer another way.
    void didResolveDuplexAvailability(const MPNDXResponsePtr &response);

    // The status categories of the last status read, in the printer's order: why it is in the
    // state the status code names.
    const QStringList &statusCategories() const { return m_statusCategories; }

private:
    QStringList m_statusCategories;
};
