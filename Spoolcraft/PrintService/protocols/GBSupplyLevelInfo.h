#pragma once

#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

#include <QtCore/QString>

#include <memory>

// The level of one ink or toner supply.
class GBSupplyLevelInfo : public platform::Coding
{
public:
    enum LifeState : quint32 {
        LifeStateUnknown = 0,
        LifeStateOk = 1,
        LifeStateMissing = 2,
    };

    // Levels are normalised: a high level of 0 or less becomes 100, a low level not below the
    // high level becomes 0, and the current level is capped at the high level.
    GBSupplyLevelInfo(const QString &supplyName, const QString &colorName, const QString &type, qint64 lowLevel,
        qint64 highLevel, qint64 currentLevel);
    static std::shared_ptr<GBSupplyLevelInfo> decode(platform::KeyedUnarchiver &coder);

    const QString &supplyName() const { return m_supplyName; }
    const QString &supplyColorName() const { return m_supplyColorName; }
    const QString &supplyType() const { return m_supplyType; }
    qint64 lowLevel() const { return m_lowLevel; }
    qint64 highLevel() const { return m_highLevel; }
    qint64 currentLevel() const { return m_currentLevel; }
    quint32 lifeState() const { return m_lifeState; }
    void setLifeState(quint32 lifeState) { m_lifeState = lifeState; }
    // Not a black, grey, clear or photo supply.
    bool isColor() const { return m_color; }
    bool isToner() const { return m_supplyType.startsWith(QLatin1String("toner")); }
    bool isInk() const { return m_supplyType.startsWith(QLatin1String("ink")); }

    // "light black" (any case, first occurrence) becomes "photo black".
    static QString adjustDescription(const QString &description);
    // Whether a supply of this name counts as colour: the neutral names, and names that name a
    // black or grey and no colour ("Black Cartridge"), do not.
    static bool isColorSupplyName(const QString &name);

    QString archiveClassName() const override { return QStringLiteral("GBSupplyLevelInfo"); }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override;
    QString description() const;

private:
    GBSupplyLevelInfo() = default;

    QString m_supplyName;
    QString m_supplyColorName;
    QString m_supplyType;
    qint64 m_lowLevel = 0;
    qint64 m_highLevel = 100;
    qint64 m_currentLevel = 0;
    quint32 m_lifeState = LifeStateUnknown;
    bool m_color = true;
};

using GBSupplyLevelInfoPtr = std::shared_ptr<GBSupplyLevelInfo>;
