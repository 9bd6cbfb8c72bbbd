#pragma once

#include "GBStatusLoaderNDX.h"

#include <QtCore/QHash>

// Reads the printer's identity and status from its XML management data. Duplex availability is
// answered NO without asking the printer.
class GBNDXPrinterInfoLoader : public GBStatusLoaderNDX, public GBPrinterInfoLoader
{
public:
    explicit GBNDXPrinterInfoLoader(const QList<KRIPAddressPtr> &IPAddresses);

    void obtainStatusValueForKey(const QString &key) override { GBStatusLoaderNDX::obtainStatusValueForKey(key); }

    QSet<QString> cachableKeys() const override;
    QMap<QString, MPNDXRequestPtr> requestsMap() const override;
    QMap<QString, Handler> handlersMap() override;

    // Status category -> GBPrinterStatus code.
    static const QHash<QString, qint64> &statusCategoryMap();
    // The code of the first category, in the printer's order, that the table knows; nothing
    // when it knows none.
    static QVariant statusForCategories(const QStringList &categories);

    void didResolveDeviceStatus(const MPNDXResponsePtr &response);
    void didResolveSerialNumber(const MPNDXResponsePtr &response);
    void didResolveOrvioerID(const MPNDXResponsePtr &response);
    void didResolveMakeAndModel(const MPNDXResponsePtr &response);
    void didResolveProductNumber(const MPNDXResponsePtr &response);

    // The status categories of the last status read, in the printer's order: why it is in the
    // state the status code names.
    const QStringList &statusCategories() const { return m_statusCategories; }

private:
    QStringList m_statusCategories;
};
