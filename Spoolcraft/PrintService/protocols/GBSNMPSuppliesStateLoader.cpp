/*
 * Loads a printer's supplies by walking four table columns at once and joining them row by row
 * when the last walk ends. scheduleRequestForKey() starts the iterators, each reports back through
 * SNMPValueIteratorDidFinish(), and processCompletion() filters and corrects the rows before
 * passing on one supplies state. The iterators are members that hold a plain pointer to the
 * loader, so it detaches and stops them in its destructor.
 */
#include "GBSNMPSuppliesStateLoader.h"

#include "GBSuppliesState.h"

// The second argument stands in for a cell that is absent or of the wrong class. A missing type
// counts as 5, which supplyTypeName() turns into "ink", so such a row still passes the type
// filter; a missing capacity counts as 100.
GBSNMPSuppliesStateLoader::GBSNMPSuppliesStateLoader(const QList<KRIPAddressPtr> &IPAddresses)
    : GBStatusLoaderBase(IPAddresses)
    , m_names(QStringLiteral("1.3.6.1.2.1.43.11.1.1.6"), QString(""), GBSNMPValueIterator::ValuesClass::String)
    , m_capacities(QStringLiteral("1.3.6.1.2.1.43.11.1.1.8"), qint64(100), GBSNMPValueIterator::ValuesClass::Number)
    , m_levels(QStringLiteral("1.3.6.1.2.1.43.11.1.1.9"), qint64(0), GBSNMPValueIterator::ValuesClass::Number)
    , m_types(QStringLiteral("1.3.6.1.2.1.43.11.1.1.5"), qint64(5), GBSNMPValueIterator::ValuesClass::Number)
{
    for (auto *iterator : { &m_names, &m_capacities, &m_levels, &m_types })
        iterator->setDelegate(this);
}

GBSNMPSuppliesStateLoader::~GBSNMPSuppliesStateLoader()
{
    for (auto *iterator : { &m_names, &m_capacities, &m_levels, &m_types }) {
        iterator->setDelegate(nullptr);
        iterator->stopIteration();
    }
}

QString GBSNMPSuppliesStateLoader::supplyTypeName(qint64 type)
{
    static const char *const names[] = { "other", "unknown", "toner", "wasteToner", "ink", "inkCartridge", "inkRibbon",
        "wasteInk", "opc", "developer", "fuserOil", "solidWax", "ribbonWax", "wasteWax" };
    // Types start at 1 and the array at 0: type 3 reads names[2], "toner".
    if (type >= 1 && type <= 14)
        return QString::fromLatin1(names[type - 1]);
    if (type == 21)
        return QStringLiteral("toner");
    return QStringLiteral("unknown");
}

QString GBSNMPSuppliesStateLoader::supplyColorName(const QString &name)
{
    // The order decides when a name holds several colours: "Black/Red" gives the code for black,
    // because that entry comes before red. The tri-color entry joins three codes in one string.
    static const std::pair<const char *, const char *> colours[] = {
        { "cyan", "#00aeef" },
        { "magenta", "#ed0a90" },
        { "yellow", "#ffde00" },
        { "tri-color", "#00aeef#ed0a90#ffde00" },
        { "black", "#000000" },
        { "red", "#ff0000" },
        { "green", "#00ff00" },
        { "blue", "#0000ff" },
        { "orange", "#ff7f00" },
        { "gray", "#505050" },
        { "gloss enhancer", "#dbdbdb" },
        { "violet", "#9500fc" },
        { "gold", "#fad400" },
        { "silver", "#e3e3e3" },
        { "bronze", "#faab00" },
    };
    const QString lower = name.toLower();
    if (lower.isEmpty())
        return {};
    for (const auto &[colour, code] : colours) {
        if (lower.contains(QLatin1String(colour)))
            return QString::fromLatin1(code);
    }
    return {};
}

const QStringList &GBSNMPSuppliesStateLoader::supportedSupplyTypes()
{
    static const QStringList types = { QStringLiteral("toner"), QStringLiteral("ink"), QStringLiteral("inkCartridge"),
        QStringLiteral("inkRibbon"), QStringLiteral("tonerCartridge") };
    return types;
}

void GBSNMPSuppliesStateLoader::scheduleRequestForKey(const QString &key)
{
    if (key != GBStatusProviderKey::SuppliesState) {
        notifyObtainedValue({}, key, makeStatusProviderError(GBStatusProviderErrorNoRequest));
        return;
    }
    // The iterators share the thread's service; the loader schedules it for them.
    SNMPService();
    // An iterator ignores a start while it is running, so walks left from an earlier request are
    // stopped first.
    for (auto *iterator : { &m_names, &m_capacities, &m_levels, &m_types })
        iterator->stopIteration();
    // Must be set before the first start: a walk whose first send fails reports its completion
    // from within startIteration().
    m_entriesToLoad = 4;
    for (auto *iterator : { &m_names, &m_levels, &m_capacities, &m_types })
        iterator->startIteration(IPAddresses());
}

void GBSNMPSuppliesStateLoader::SNMPValueIteratorDidFinish(GBSNMPValueIterator *iterator)
{
    Q_UNUSED(iterator);
    // The count is compared before it is lowered: the first three walks see 4, 3 and 2, and the
    // fourth sees 1 and completes the load.
    if (m_entriesToLoad-- <= 1)
        processCompletion();
}

void GBSNMPSuppliesStateLoader::processCompletion()
{
    if (!isLoading())
        return;
    QList<GBSupplyLevelInfoPtr> supplies;
    // The description column sets the number of rows. Cells are joined by position, and a shorter
    // column yields its default for the rows it lacks.
    for (int row = 0; row < m_names.valuesCount(); ++row) {
        const QString typeName = supplyTypeName(m_types.valueAtIndex(row).toLongLong());
        if (!supportedSupplyTypes().contains(typeName))
            continue;
        const QString name = GBSupplyLevelInfo::adjustDescription(m_names.valueAtIndex(row).toString());
        qint64 level = m_levels.valueAtIndex(row).toLongLong();
        qint64 capacity = m_capacities.valueAtIndex(row).toLongLong();
        // A row with neither a name nor a positive level has nothing to show.
        if (level <= 0 && name.isEmpty())
            continue;
        // The table uses negative numbers for special cases such as an unknown capacity. The
        // capacity is corrected before qMin() below, or a level of 40 with a capacity of -2 would
        // come out as -2 instead of 40 of 100.
        if (capacity < 1)
            capacity = 100;
        if (level < 0)
            level = 0;
        supplies.append(std::make_shared<GBSupplyLevelInfo>(
            name, supplyColorName(name), typeName, 0, capacity, qMin(level, capacity)));
    }
    for (auto *iterator : { &m_names, &m_capacities, &m_levels, &m_types })
        iterator->clearValues();
    // A printer without usable supplies gives an empty value and no error, so the load still ends.
    if (supplies.isEmpty())
        notifyObtainedValue({}, GBStatusProviderKey::SuppliesState, nullptr);
    else
        notifyObtainedValue(QVariant::fromValue(GBSuppliesState::suppliesStateWithLevelsInfo(supplies)),
            GBStatusProviderKey::SuppliesState, nullptr);
}

void GBSNMPSuppliesStateLoader::cancelObtainingValues()
{
    // Stopped walks report no completion, so processCompletion() is not reached from them after a
    // cancel.
    for (auto *iterator : { &m_names, &m_capacities, &m_levels, &m_types })
        iterator->stopIteration();
    GBStatusLoaderBase::cancelObtainingValues();
}
