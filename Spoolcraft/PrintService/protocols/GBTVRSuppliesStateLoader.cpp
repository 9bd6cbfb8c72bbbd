/*
 * Walks the printer's supplies one at a time over SNMP, asking for the level and then the colour
 * mask of each, and reports them as one supplies state. Each answer arrives in SNMPRequest, which
 * stores it and lets requestNextValue choose the next request. That choice rests on the lengths of
 * the two lists compared with the current supply number. An error, an unexpected object, a timeout
 * or passing the last supply ends the walk in processCompletion, which pairs levels and masks by
 * index.
 */
#include "GBTVRSuppliesStateLoader.h"

#include "GBSuppliesState.h"

namespace {

const QString supplyBase = QStringLiteral("1.3.6.1.4.1.47819.2.3.9.4.2.1.4.1.5.4.%1");

struct ColourBit
{
    const char *name;
    const char *code;
};

// By bit of the colour mask.
const ColourBit colourTable[] = {
    { "cyan", "#00aeef" },
    { "magenta", "#ed0a90" },
    { "yellow", "#ffde00" },
    { "black", "#000000" },
    { "red", "#ff0000" },
    { "green", "#00ff00" },
    { "blue", "#0000ff" },
    { "light cyan", "#3dc1f3" },
    { "light magenta", "#f148ae" },
    { "orange", "#fdad02" },
    { "gray", "#505050" },
    { "light gray", "#646464" },
    { "photo black", "#212121" },
    { "matte black", "#0c0c0c" },
    { "dark gray", "#3c3c3c" },
    { "gloss enhancer", "#dbdbdb" },
    { "violet", "#9500fc" },
    { "gold", "#fad400" },
    { "silver", "#e3e3e3" },
    { "bronze", "#faab00" },
    { "metallic red", "#bd0a0a" },
};

// Goes by the stored type, so a string holding digits does not count as a number.
bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

} // namespace

QString GBTVRSuppliesStateLoader::supplyOID() const
{
    return supplyBase.arg(m_currentSupply);
}

QString GBTVRSuppliesStateLoader::supplyLevelOID() const
{
    return supplyOID() + QStringLiteral(".1.0");
}

QString GBTVRSuppliesStateLoader::supplyColorsOID() const
{
    return supplyOID() + QStringLiteral(".26.0");
}

void GBTVRSuppliesStateLoader::scheduleRequestForKey(const QString &key)
{
    if (key != GBStatusProviderKey::SuppliesState) {
        notifyObtainedValue({}, key, makeStatusProviderError(GBStatusProviderErrorNoRequest));
        return;
    }
    // The three are reset together because the list lengths only have meaning relative to
    // m_currentSupply. loadNextSupply increments before it asks, so 0 here makes supply 1 the
    // first.
    m_levels.clear();
    m_colors.clear();
    m_currentSupply = 0;
    loadNextSupply();
}

void GBTVRSuppliesStateLoader::loadNextSupply()
{
    ++m_currentSupply;
    if (m_currentSupply > MaximumSupplyCount) {
        processCompletion();
        return;
    }
    if (!scheduleGetRequest(supplyLevelOID()))
        notifyObtainedValue(
            {}, GBStatusProviderKey::SuppliesState, makeStatusProviderError(GBStatusProviderErrorUnusableValue));
}

void GBTVRSuppliesStateLoader::requestNextValue()
{
    bool scheduled = true;
    // With supply 3 current, 2 levels call for its level, 3 levels and 2 masks call for its mask,
    // and 3 of both move on to supply 4. loadNextSupply reports its own scheduling failure, so
    // scheduled stays true in that case.
    if (quint32(m_levels.size()) < m_currentSupply)
        scheduled = scheduleGetRequest(supplyLevelOID());
    else if (quint32(m_colors.size()) < m_currentSupply)
        scheduled = scheduleGetRequest(supplyColorsOID());
    else
        loadNextSupply();
    if (!scheduled)
        notifyObtainedValue(
            {}, GBStatusProviderKey::SuppliesState, makeStatusProviderError(GBStatusProviderErrorUnusableValue));
}

void GBTVRSuppliesStateLoader::SNMPRequest(const GBSNMPRequestPtr &request, const GBSNMPResponcePtr &responce)
{
    Q_UNUSED(request);
    if (!isLoading())
        return;
    const QString OID = responce->OID();
    const qsizetype at = OID.indexOf(supplyOID());
    // Ending here is not a failure: supplies gathered so far are still reported.
    if (responce->errorStatus() != 0 || at < 0 || at > 1) {
        processCompletion();
        return;
    }
    // An unusable answer still takes a slot, as level 0 or as an empty mask. Without it the
    // indexes of the two lists would drift apart and the list lengths would not show that the
    // question was answered. The empty mask later makes levelInfoForColor leave the supply out.
    if (OID == supplyLevelOID() && quint32(m_levels.size()) < m_currentSupply)
        m_levels.append(isNumber(responce->value()) ? responce->value() : QVariant(qint64(0)));
    else if (OID == supplyColorsOID() && quint32(m_colors.size()) < m_currentSupply)
        m_colors.append(responce->value().typeId() == QMetaType::QString ? responce->value().toString() : QString());
    requestNextValue();
}

void GBTVRSuppliesStateLoader::SNMPRequestTimeoutDidExpire(const GBSNMPRequestPtr &request)
{
    Q_UNUSED(request);
    processCompletion();
}

GBSupplyLevelInfoPtr GBTVRSuppliesStateLoader::levelInfoForColor(const QVariant &colorMask, const QVariant &level)
{
    if (colorMask.typeId() != QMetaType::QString || !isNumber(level))
        return nullptr;
    const QString mask = colorMask.toString();
    if (mask.size() != 4)
        return nullptr;
    quint32 bits = 0;
    // Characters with the codes 0, 0, 0 and 5 give the value 5, so bits 0 and 2 are set and the
    // supply is named "cyan-yellow" with the codes "#00aeef#ffde00". Bits beyond the table, from
    // 21 up, are ignored.
    for (const QChar c : mask)
        bits = (bits << 8) | (c.unicode() & 0xFF);
    QStringList names;
    QString codes;
    for (size_t bit = 0; bit < std::size(colourTable); ++bit) {
        if (bits & (1u << bit)) {
            names << QString::fromLatin1(colourTable[bit].name);
            codes += QString::fromLatin1(colourTable[bit].code);
        }
    }
    if (names.isEmpty())
        return nullptr;
    // The level is taken against a fixed range of 0 to 100, and the constructor caps it, so 120 is
    // stored as 100.
    return std::make_shared<GBSupplyLevelInfo>(
        names.join(u'-'), codes, QStringLiteral("ink"), 0, 100, level.toLongLong());
}

void GBTVRSuppliesStateLoader::processCompletion()
{
    if (!isLoading())
        return;
    QList<GBSupplyLevelInfoPtr> supplies;
    // A walk that ends between the two answers for a supply leaves one level more than masks. With
    // 3 levels and 2 masks, only the first two supplies are built.
    const qsizetype count = qMin(m_levels.size(), m_colors.size());
    for (qsizetype i = 0; i < count; ++i) {
        if (auto info = levelInfoForColor(m_colors[i], m_levels[i]))
            supplies.append(info);
    }
    m_levels.clear();
    m_colors.clear();
    // Outstanding requests of an ended walk are dropped.
    SNMPService()->removeRequestsWithDelegate(this);
    // Finding no usable supply is answered with an empty value and a null error, unlike a request
    // that could not be scheduled, which reports an error.
    if (supplies.isEmpty())
        notifyObtainedValue({}, GBStatusProviderKey::SuppliesState, nullptr);
    else
        notifyObtainedValue(QVariant::fromValue(GBSuppliesState::suppliesStateWithLevelsInfo(supplies)),
            GBStatusProviderKey::SuppliesState, nullptr);
}
