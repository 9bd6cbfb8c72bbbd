/*
 * Holds what the printer reports about its supplies, as three nested records: the config owns a
 * list of supplies, and a supply owns its life state. The records have getters but no setters, and
 * are filled by their createWithXMLCoder factories.
 */
#pragma once

#include "MPNDXTree.h"

#include <QtCore/QList>
#include <QtCore/QVariant>

#include <optional>

class MPNDXConsumableLifeState : public MPNDXRecord
{
public:
    static std::shared_ptr<MPNDXConsumableLifeState> createWithXMLCoder(MPXMLCoder &coder);
    QString state() const { return m_state; }

private:
    QString m_state;
};

// One supply as the printer lists it.
class MPNDXConsumableInfo : public MPNDXRecord
{
public:
    static std::shared_ptr<MPNDXConsumableInfo> createWithXMLCoder(MPXMLCoder &coder);
    QString type() const { return m_type; }
    QString labelCode() const { return m_labelCode; }
    // Invalid when the text is not a number.
    QVariant percentageLevelRemaining() const { return m_percentageLevelRemaining; }
    std::shared_ptr<MPNDXConsumableLifeState> lifeState() const { return m_lifeState; }

private:
    QString m_type;
    QString m_labelCode;
    // A QVariant rather than an int, so that an unreadable level differs from a level of 0. Test
    // isValid() first, because toInt() on an invalid QVariant also gives 0.
    QVariant m_percentageLevelRemaining;
    std::shared_ptr<MPNDXConsumableLifeState> m_lifeState;
};

using MPNDXConsumableInfoPtr = std::shared_ptr<MPNDXConsumableInfo>;

class MPNDXConsumableConfigDyn : public MPNDXRecord
{
public:
    // The prefix is part of the type: MPNDXDiscoveryTree::treeForResourceType compares whole
    // strings, so the text without it would not match.
    static QString resourceType() { return QStringLiteral("ndx:nqNdxConsumableConfigDyn"); }
    static std::shared_ptr<MPNDXConsumableConfigDyn> createWithXMLCoder(MPXMLCoder &coder);
    // Absent without "ConsumableInfo" elements.
    const std::optional<QList<MPNDXConsumableInfoPtr>> &consumableInfos() const { return m_consumableInfos; }

private:
    std::optional<QList<MPNDXConsumableInfoPtr>> m_consumableInfos;
};

using MPNDXConsumableConfigDynPtr = std::shared_ptr<MPNDXConsumableConfigDyn>;
