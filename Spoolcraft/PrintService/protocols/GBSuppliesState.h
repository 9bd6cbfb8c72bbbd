#pragma once

#include "GBSupplyLevelInfo.h"

#include <QtCore/QList>

// The supplies of one printer, in colour order.
class GBSuppliesState : public platform::Coding
{
public:
    // Sorted by colour; supplies that share a place keep their given order.
    explicit GBSuppliesState(const QList<GBSupplyLevelInfoPtr> &levelsInfo);
    static std::shared_ptr<GBSuppliesState> suppliesStateWithLevelsInfo(const QList<GBSupplyLevelInfoPtr> &levelsInfo)
    {
        return std::make_shared<GBSuppliesState>(levelsInfo);
    }
    // Keeps the stored order.
    static std::shared_ptr<GBSuppliesState> decode(platform::KeyedUnarchiver &coder);

    const QList<GBSupplyLevelInfoPtr> &levelsInfo() const { return m_levelsInfo; }

    QString archiveClassName() const override { return QStringLiteral("GBSuppliesState"); }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override;
    QString description() const;

private:
    GBSuppliesState() = default;
    QList<GBSupplyLevelInfoPtr> m_levelsInfo;
};

using GBSuppliesStatePtr = std::shared_ptr<GBSuppliesState>;
Q_DECLARE_METATYPE(GBSuppliesStatePtr)
