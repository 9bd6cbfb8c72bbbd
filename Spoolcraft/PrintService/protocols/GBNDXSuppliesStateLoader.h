#pragma once

#include "GBStatusLoaderNDX.h"
#include "GBSupplyLevelInfo.h"

// Reads ink and toner levels from the printer's consumables resource. Answers without an error:
// a failed read gives no supplies.
class GBNDXSuppliesStateLoader : public GBStatusLoaderNDX, public GBSuppliesStateLoader
{
public:
    using GBStatusLoaderNDX::GBStatusLoaderNDX;

    void obtainSuppliesState() override { obtainStatusValueForKey(GBStatusProviderKey::SuppliesState); }
    QMap<QString, MPNDXRequestPtr> requestsMap() const override;
    QMap<QString, Handler> handlersMap() override;

    void didResolveSuppliesState(const MPNDXResponsePtr &response);
    // A supply for an ink or toner of a known label code; null otherwise.
    static GBSupplyLevelInfoPtr levelInfoForColor(
        const QString &labelCode, const QVariant &level, const QString &type, const QString &lifeState);
    static quint32 lifeStateFromString(const QString &state);
    // Makes the local supplies loader ask this loader first; done when the library loads.
    static void registerWithLocalSuppliesStateLoader();
};
