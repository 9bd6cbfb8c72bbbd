/*
 * Holds one lockable area's two flags and stores the part that must survive a launch. Setters
 * signal real changes only, which matters because the restrictions manager saves on each change of
 * the requirement.
 */
#include "KRRestrictionArea.h"

const QString KRRestrictionArea::webAreaName = QStringLiteral("Web");

KRRestrictionArea::KRRestrictionArea(QString name, QString humanReadableName)
    : m_name(std::move(name))
    , m_humanReadableName(std::move(humanReadableName))
{ }

void KRRestrictionArea::setPasscodeRequired(bool required)
{
    if (m_passcodeRequired == required)
        return;
    // Stored before the signal, since a listener that archives the area reads this member.
    m_passcodeRequired = required;
    emit passcodeRequiredChanged(required);
}

void KRRestrictionArea::setPasscodeAccepted(bool accepted)
{
    if (m_passcodeAccepted == accepted)
        return;
    m_passcodeAccepted = accepted;
    emit passcodeAcceptedChanged(accepted);
}

// These keys must match the ones decode() reads.
void KRRestrictionArea::encodeWithCoder(platform::KeyedArchiver &coder) const
{
    coder.encodeValue(m_name, QStringLiteral("name"));
    coder.encodeValue(m_humanReadableName, QStringLiteral("humanReadableName"));
    coder.encodeBool(m_passcodeRequired, QStringLiteral("passcodeRequired"));
}

std::shared_ptr<KRRestrictionArea> KRRestrictionArea::decode(platform::KeyedUnarchiver &coder)
{
    const QString name = coder.decodeString(QStringLiteral("name"));
    if (name.isEmpty())
        return nullptr;
    auto area = std::make_shared<KRRestrictionArea>(name, coder.decodeString(QStringLiteral("humanReadableName")));
    // Written to the member directly, so loading emits no change signal; acceptance stays at its
    // default, false.
    area->m_passcodeRequired = coder.decodeBool(QStringLiteral("passcodeRequired"));
    return area;
}
