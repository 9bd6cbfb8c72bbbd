/*
 * Turns the printer's XML list of consumables into a supplies state. Static initialisation
 * registers a factory with GBLocalSuppliesStateLoader, which can then create this loader without
 * including its header. A response goes to didResolveSuppliesState, which passes each consumable
 * through levelInfoForColor and collects those that are recognised. If none is, the value stays
 * invalid and the local loader turns to its next source.
 */
#include "GBNDXSuppliesStateLoader.h"

#include "GBLocalSuppliesStateLoader.h"
#include "GBSuppliesState.h"
#include "MPNDXConsumableConfigDyn.h"

#include <QtCore/QHash>

namespace {

struct Supply
{
    // Both pointers refer to string literals, so the table entries own nothing and stay valid for
    // the whole run.
    const char *name;
    // One "#rrggbb" value, or several joined without a separator for a cartridge with more than
    // one colour: tri-color holds three, 21 characters in all.
    const char *color;
};

// Keys are lower case, and callers must lower the label code before looking it up.
const QHash<QString, Supply> &labelCodes()
{
    static const QHash<QString, Supply> table {
        { QStringLiteral("c"), { "cyan", "#00aeef" } },
        { QStringLiteral("m"), { "magenta", "#ed0a90" } },
        { QStringLiteral("y"), { "yellow", "#ffde00" } },
        { QStringLiteral("tc"), { "tri-color", "#00aeef#ed0a90#ffde00" } },
        { QStringLiteral("k"), { "black", "#000000" } },
        { QStringLiteral("r"), { "red", "#ff0000" } },
        { QStringLiteral("gn"), { "green", "#00ff00" } },
        { QStringLiteral("b"), { "blue", "#0000ff" } },
        { QStringLiteral("lc"), { "light cyan", "#3dc1f3" } },
        { QStringLiteral("lm"), { "light magenta", "#f148ae" } },
        { QStringLiteral("o"), { "orange", "#ff7f00" } },
        { QStringLiteral("lg"), { "light gray", "#646464" } },
        { QStringLiteral("pk"), { "photo black", "#212121" } },
        { QStringLiteral("lb"), { "light black", "#212121" } },
        { QStringLiteral("mk"), { "matte black", "#0c0c0c" } },
        { QStringLiteral("dg"), { "dark gray", "#3c3c3c" } },
        { QStringLiteral("e"), { "gloss enhancer", "#dbdbdb" } },
        { QStringLiteral("v"), { "violet", "#9500fc" } },
        { QStringLiteral("p"), { "photo", "#212121" } },
        { QStringLiteral("ly"), { "light yellow", "#ffde00" } },
        { QStringLiteral("cmy"), { "tri-color", "#00aeef#ed0a90#ffde00" } },
        { QStringLiteral("w"), { "white", "#ffffff" } },
        { QStringLiteral("g"), { "gray", "#505050" } },
    };
    return table;
}

const bool registeredGBNDXSuppliesStateLoader = [] {
    GBNDXSuppliesStateLoader::registerWithLocalSuppliesStateLoader();
    return true;
}();

} // namespace

void GBNDXSuppliesStateLoader::registerWithLocalSuppliesStateLoader()
{
    GBLocalSuppliesStateLoader::setNDXSuppliesStateLoaderFactory(
        [](const QList<KRIPAddressPtr> &addresses) -> std::shared_ptr<GBStatusLoaderBase> {
            return std::make_shared<GBNDXSuppliesStateLoader>(addresses);
        });
}

QMap<QString, MPNDXRequestPtr> GBNDXSuppliesStateLoader::requestsMap() const
{
    return { { GBStatusProviderKey::SuppliesState,
        MPNDXRequest::requestToRetrieveObjectOfClass<MPNDXConsumableConfigDyn>() } };
}

QMap<QString, GBStatusLoaderNDX::Handler> GBNDXSuppliesStateLoader::handlersMap()
{
    return { { GBStatusProviderKey::SuppliesState,
        [this](const MPNDXResponsePtr &r) { didResolveSuppliesState(r); } } };
}

quint32 GBNDXSuppliesStateLoader::lifeStateFromString(const QString &state)
{
    // An exact match; other spellings and the empty text used for a missing life state give
    // LifeStateUnknown.
    if (state == QLatin1String("ok"))
        return GBSupplyLevelInfo::LifeStateOk;
    if (state == QLatin1String("missing"))
        return GBSupplyLevelInfo::LifeStateMissing;
    return GBSupplyLevelInfo::LifeStateUnknown;
}

GBSupplyLevelInfoPtr GBNDXSuppliesStateLoader::levelInfoForColor(
    const QString &labelCode, const QVariant &level, const QString &type, const QString &lifeState)
{
    // The lowered type serves both the prefix test and the stored result: "InkCartridge" is
    // accepted and kept as "inkcartridge", while a type starting with neither "ink" nor "toner" is
    // dropped.
    const QString lowerType = type.toLower();
    if (!lowerType.startsWith(QLatin1String("ink")) && !lowerType.startsWith(QLatin1String("toner")))
        return nullptr;
    // "CMY" and "cmy" find the same entry. A code outside the table gives null, so the supply is
    // left out and not shown without a name or colour.
    const auto found = labelCodes().constFind(labelCode.toLower());
    if (found == labelCodes().constEnd())
        return nullptr;
    // A level the printer did not give as a number counts as 0, as over the management language.
    const qint64 current = level.isValid() ? level.toLongLong() : 0;
    // The limits are 0 and 100 because the level is a percentage remaining: a reading of 40 is
    // stored as 40 on that scale.
    auto info = std::make_shared<GBSupplyLevelInfo>(
        QString::fromLatin1(found->name), QString::fromLatin1(found->color), lowerType, 0, 100, current);
    info->setLifeState(lifeStateFromString(lifeState));
    return info;
}

void GBNDXSuppliesStateLoader::didResolveSuppliesState(const MPNDXResponsePtr &response)
{
    // Refers to the registration constant, which is otherwise not read; its purpose is the side
    // effect of its initialiser.
    Q_UNUSED(registeredGBNDXSuppliesStateLoader);
    const auto config = response ? response->objectAs<MPNDXConsumableConfigDyn>() : nullptr;
    QList<GBSupplyLevelInfoPtr> supplies;
    if (config && config->consumableInfos()) {
        for (const auto &consumable : *config->consumableInfos()) {
            const auto life = consumable->lifeState();
            // A null result means the consumable was not recognised, and only that entry is
            // skipped; the others keep the printer's order.
            if (auto info = levelInfoForColor(consumable->labelCode(), consumable->percentageLevelRemaining(),
                    consumable->type(), life ? life->state() : QString()))
                supplies.append(info);
        }
    }
    QVariant value;
    // An empty list is not wrapped in a state, so the value stays invalid. The variant must hold
    // the pointer type that holdsSupplies in GBLocalSuppliesStateLoader extracts, or the supplies
    // would go unseen there.
    if (!supplies.isEmpty())
        value = QVariant::fromValue(std::make_shared<GBSuppliesState>(supplies));
    // No error is passed on, even after a failed read; the invalid value alone tells the receiver
    // that nothing was found.
    notifyObtainedValue(value, GBStatusProviderKey::SuppliesState, nullptr);
}
