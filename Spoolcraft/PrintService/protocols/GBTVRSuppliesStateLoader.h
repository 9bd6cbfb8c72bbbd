#pragma once

#include "GBStatusLoaderBase.h"
#include "GBSupplyLevelInfo.h"

// Reads supplies 1 to 12 from the maker's management-language objects: for each a level and a
// four-byte colour mask, until the printer answers with an error or for an unexpected object.
class GBTVRSuppliesStateLoader : public GBStatusLoaderTVR
{
public:
    static constexpr quint32 MaximumSupplyCount = 12;

    using GBStatusLoaderTVR::GBStatusLoaderTVR;

    void SNMPRequest(const GBSNMPRequestPtr &request, const GBSNMPResponcePtr &responce) override;
    void SNMPRequestTimeoutDidExpire(const GBSNMPRequestPtr &request) override;

    quint32 currentSupply() const { return m_currentSupply; }
    QString supplyOID() const;
    QString supplyLevelOID() const;
    QString supplyColorsOID() const;

    // A supply from a four-character mask (one byte per character, first the most significant)
    // and a level; null for anything else or a mask without a known colour bit.
    static GBSupplyLevelInfoPtr levelInfoForColor(const QVariant &colorMask, const QVariant &level);

protected:
    void scheduleRequestForKey(const QString &key) override;

private:
    void loadNextSupply();
    void requestNextValue();
    void processCompletion();

    quint32 m_currentSupply = 0;
    QVariantList m_levels;
    QStringList m_colors;
};
