/*
 * Builds supply records from the printer's XML. Each factory makes an empty record and fills it
 * through the coder by element name, with the config asking for the list of supplies and each
 * supply for its own life state. No value is checked or translated here.
 */
#include "MPNDXConsumableConfigDyn.h"

std::shared_ptr<MPNDXConsumableLifeState> MPNDXConsumableLifeState::createWithXMLCoder(MPXMLCoder &coder)
{
    auto state = std::make_shared<MPNDXConsumableLifeState>();
    state->m_state = coder.decodeStringForKey(QStringLiteral("ConsumableState"));
    return state;
}

std::shared_ptr<MPNDXConsumableInfo> MPNDXConsumableInfo::createWithXMLCoder(MPXMLCoder &coder)
{
    auto info = std::make_shared<MPNDXConsumableInfo>();
    info->m_type = coder.decodeStringForKey(QStringLiteral("ConsumableTypeEnum"));
    info->m_labelCode = coder.decodeStringForKey(QStringLiteral("ConsumableLabelCode"));
    info->m_percentageLevelRemaining = coder.decodeNumberForKey(QStringLiteral("ConsumablePercentageLevelRemaining"));
    info->m_lifeState = coder.decodeObjectOfClass<MPNDXConsumableLifeState>(QStringLiteral("ConsumableLifeState"));
    return info;
}

std::shared_ptr<MPNDXConsumableConfigDyn> MPNDXConsumableConfigDyn::createWithXMLCoder(MPXMLCoder &coder)
{
    auto config = std::make_shared<MPNDXConsumableConfigDyn>();
    // The optional is stored as the coder returns it, so a missing list stays distinct from a list
    // with entries.
    config->m_consumableInfos
        = coder.decodeArrayOfObjectsOfClass<MPNDXConsumableInfo>(QStringLiteral("ConsumableInfo"));
    return config;
}
