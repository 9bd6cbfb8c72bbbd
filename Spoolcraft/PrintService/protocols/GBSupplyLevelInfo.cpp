/*
 * Describes one supply by its names, type, levels and life state, and moves it to and from a keyed
 * archive. The public constructor normalises the levels, while decoding fills a
 * default-constructed object directly. Both derive the colour flag from the supply name, so the
 * flag itself is not archived.
 */
#include "GBSupplyLevelInfo.h"

#include <QtCore/QStringList>

namespace {

// Runs during static initialisation, under the same name that archiveClassName() returns.
const bool registeredGBSupplyLevelInfo = [] {
    platform::KeyedUnarchiver::registerClass<GBSupplyLevelInfo>(QStringLiteral("GBSupplyLevelInfo"));
    return true;
}();

} // namespace

GBSupplyLevelInfo::GBSupplyLevelInfo(const QString &supplyName, const QString &colorName, const QString &type,
    qint64 lowLevel, qint64 highLevel, qint64 currentLevel)
    : m_supplyName(supplyName)
    , m_supplyColorName(colorName)
    , m_supplyType(type)
    , m_highLevel(highLevel > 0 ? highLevel : 100)
    , m_color(isColorSupplyName(supplyName))
{
    // The initialiser list has already settled m_highLevel, which both lines compare against. Low
    // 120, high 0 and current 130 become low 0, high 100 and current 100. Only upper bounds are
    // applied, so negative low and current levels stay as given.
    m_lowLevel = lowLevel < m_highLevel ? lowLevel : 0;
    m_currentLevel = qMin(currentLevel, m_highLevel);
}

bool GBSupplyLevelInfo::isColorSupplyName(const QString &name)
{
    static const QStringList neutral = {
        QStringLiteral("black"),
        QStringLiteral("gray"),
        QStringLiteral("light gray"),
        QStringLiteral("photo black"),
        QStringLiteral("light black"),
        QStringLiteral("matte black"),
        QStringLiteral("dark gray"),
        QStringLiteral("gloss enhancer"),
        QStringLiteral("photo"),
    };
    static const QStringList colours = {
        QStringLiteral("cyan"),
        QStringLiteral("magenta"),
        QStringLiteral("yellow"),
        QStringLiteral("red"),
        QStringLiteral("green"),
        QStringLiteral("blue"),
        QStringLiteral("orange"),
        QStringLiteral("violet"),
        QStringLiteral("gold"),
        QStringLiteral("silver"),
        QStringLiteral("bronze"),
        QStringLiteral("color"),
        QStringLiteral("colour"),
    };
    const QString lower = name.toLower();
    // Whole-name match. It is what makes "photo" and "gloss enhancer" neutral, since the black and
    // grey test at the end would not catch them.
    if (neutral.contains(lower))
        return false;
    // Part of the name is enough here, and this runs before the black and grey test: "cyan-black"
    // counts as colour although it also names black. A name that matches none of the lists,
    // including an empty one, ends up as colour too.
    for (const QString &colour : colours) {
        if (lower.contains(colour))
            return true;
    }
    // Printer descriptions such as "Black Cartridge" or "Black Toner" name only a neutral.
    return !(lower.contains(QLatin1String("black")) || lower.contains(QLatin1String("gray"))
        || lower.contains(QLatin1String("grey")));
}

QString GBSupplyLevelInfo::adjustDescription(const QString &description)
{
    if (description.isNull())
        return {};
    const QString lightBlack = QStringLiteral("light black");
    // The search ignores case but the replacement is fixed lower-case text, so "Light Black Ink"
    // becomes "photo black Ink".
    const qsizetype at = description.indexOf(lightBlack, 0, Qt::CaseInsensitive);
    if (at < 0)
        return description;
    QString adjusted = description;
    return adjusted.replace(at, lightBlack.size(), QStringLiteral("photo black"));
}

void GBSupplyLevelInfo::encodeWithCoder(platform::KeyedArchiver &coder) const
{
    coder.encodeValue(m_supplyName, QStringLiteral("SupplyName"));
    coder.encodeValue(m_supplyColorName, QStringLiteral("SupplyColorName"));
    coder.encodeValue(m_supplyType, QStringLiteral("SupplyType"));
    // Levels are 64-bit in memory but 32-bit in the archive, so only values in the qint32 range
    // come back unchanged.
    coder.encodeInteger(qint32(m_highLevel), QStringLiteral("HighLevel"));
    coder.encodeInteger(qint32(m_lowLevel), QStringLiteral("LowLevel"));
    coder.encodeInteger(qint32(m_currentLevel), QStringLiteral("CurrentLevel"));
    coder.encodeInteger(qint32(m_lifeState), QStringLiteral("LifeState"));
}

std::shared_ptr<GBSupplyLevelInfo> GBSupplyLevelInfo::decode(platform::KeyedUnarchiver &coder)
{
    // Stored values are taken as they are, without normalising.
    std::shared_ptr<GBSupplyLevelInfo> info(new GBSupplyLevelInfo());
    info->m_supplyName = coder.decodeString(QStringLiteral("SupplyName"));
    info->m_supplyColorName = coder.decodeString(QStringLiteral("SupplyColorName"));
    info->m_supplyType = coder.decodeString(QStringLiteral("SupplyType"));
    info->m_highLevel = qint32(coder.decodeInteger(QStringLiteral("HighLevel")));
    info->m_lowLevel = qint32(coder.decodeInteger(QStringLiteral("LowLevel")));
    info->m_currentLevel = qint32(coder.decodeInteger(QStringLiteral("CurrentLevel")));
    info->m_lifeState = quint32(coder.decodeInteger(QStringLiteral("LifeState")));
    // Needs m_supplyName, so it has to follow the decoding of the name.
    info->m_color = isColorSupplyName(info->m_supplyName);
    return info;
}

QString GBSupplyLevelInfo::description() const
{
    return QStringLiteral("<GBSupplyLevelInfo name=%1 color=%2 type=%3 low=%4 high=%5 current=%6 life=%7 isColor=%8>")
        .arg(m_supplyName, m_supplyColorName, m_supplyType)
        .arg(m_lowLevel)
        .arg(m_highLevel)
        .arg(m_currentLevel)
        .arg(m_lifeState)
        .arg(m_color ? QStringLiteral("YES") : QStringLiteral("NO"));
}
