/*
 * Describes a photo layout by name, mode and an optional content size, and stores it in keyed
 * archives. compositionWithName looks the name up in two fixed tables; a name found in neither
 * gets mode 0 and no size. The specified flag, not the size itself, tells whether a size counts,
 * and copy and the archive carry it along.
 */
#include "GBContentComposition.h"

#include "GBGeometryCoding.h"
#include "GBValueText.h"
#include "platform/Bundle.h"

const QString GBContentComposition::FullPageComposition = QStringLiteral("full-page-composition");
const QString GBContentComposition::CustomComposition = QStringLiteral("custom-composition");

namespace {
// encodeWithCoder and decode share these keys, so changing one makes archives already written lose
// that value.
const QString CompositionNameKey = QStringLiteral("composition-name");
const QString ModeKey = QStringLiteral("composition-mode");
const QString SpecifiedKey = QStringLiteral("content-size-specified");
const QString CompositionSizeKey = QStringLiteral("content-size");

const QString TwoUS = QStringLiteral("two-2.5x3.25-composition");
const QString TwoMetric = QStringLiteral("two-64x84-composition");

constexpr double MillimetresPerInch = 25.4;

// Runs during static initialisation, so the class is registered with the unarchiver before main
// starts.
const bool registeredGBContentComposition = [] {
    platform::KeyedUnarchiver::registerClass<GBContentComposition>(QStringLiteral("GBContentComposition"));
    return true;
}();
} // namespace

GBContentComposition::GBContentComposition(const QString &name, qint32 mode)
    : m_name(name)
    , m_mode(mode)
{ }

GBContentComposition::GBContentComposition(const QString &name, qint32 mode, const QSizeF &contentSize)
    : m_name(name)
    , m_mode(mode)
    , m_contentSizeSpecified(true)
    , m_contentSize(contentSize)
{ }

const QHash<QString, QSizeF> &GBContentComposition::knownCompositionSizes()
{
    // Sizes are in points, 72 to the inch: 3 x 5 inches give 216 x 360. The two double layouts
    // hold the size of the pair: 2 * 2.5 inches make 360 and 3.25 inches 234, while 2 * 64 = 128
    // mm make about 362.8 and 84 mm about 238.1.
    static const QHash<QString, QSizeF> sizes {
        { QStringLiteral("3x5-composition"), { 216, 360 } },
        { QStringLiteral("3.5x5-composition"), { 252, 360 } },
        { QStringLiteral("4x6-composition"), { 288, 432 } },
        { QStringLiteral("5x7-composition"), { 360, 504 } },
        { TwoUS, { 234, 360 } },
        { TwoMetric, { 84 * 72 / MillimetresPerInch, 128 * 72 / MillimetresPerInch } },
    };
    return sizes;
}

const QHash<QString, qint32> &GBContentComposition::knownCompositionModes()
{
    static const QHash<QString, qint32> modes { { TwoUS, 1 }, { TwoMetric, 1 } };
    return modes;
}

std::optional<GBContentComposition> GBContentComposition::compositionWithName(const QString &name)
{
    if (name.isNull())
        return std::nullopt;
    const qint32 mode = knownCompositionModes().value(name, 0);
    const auto size = knownCompositionSizes().constFind(name);
    // The constructor with a size also sets the specified flag, so the flag is set for names in
    // the size table and clear for others.
    if (size != knownCompositionSizes().constEnd())
        return GBContentComposition(name, mode, *size);
    return GBContentComposition(name, mode);
}

int GBContentComposition::contentCompositionDisplayUnits() const
{
    if (m_name == TwoMetric)
        return 1;
    if (m_name == TwoUS)
        return 2;
    return 0;
}

QString GBContentComposition::humanReadableName() const
{
    return platform::localizedString(m_name);
}

GBContentComposition GBContentComposition::copy() const
{
    // A size set later through setContentSize on a composition without the flag is not carried
    // over; the copy has 0 x 0.
    if (m_contentSizeSpecified)
        return GBContentComposition(m_name, m_mode, m_contentSize);
    return GBContentComposition(m_name, m_mode);
}

QString GBContentComposition::description() const
{
    return QStringLiteral("%1\n{\n\tname: %2,\n\tmode: %3\n}")
        .arg(GBValueText::object("GBContentComposition", this), m_name)
        .arg(m_mode);
}

void GBContentComposition::encodeWithCoder(platform::KeyedArchiver &coder) const
{
    coder.encodeValue(m_name, CompositionNameKey);
    coder.encodeInteger(m_mode, ModeKey);
    coder.encodeBool(m_contentSizeSpecified, SpecifiedKey);
    GBGeometryCoding::encodeSize(coder, m_contentSize, CompositionSizeKey);
}

std::shared_ptr<GBContentComposition> GBContentComposition::decode(platform::KeyedUnarchiver &coder)
{
    auto composition = std::make_shared<GBContentComposition>();
    const QVariant name = coder.decodeValue(CompositionNameKey);
    // A name of another type is ignored and leaves the name null.
    if (name.metaType().id() == QMetaType::QString)
        composition->m_name = name.toString();
    const qint64 mode = coder.decodeInteger(ModeKey);
    // The archive gives 64 bits. A mode outside the 32-bit range, such as 3000000000, becomes 0
    // instead of being cut to an unrelated number.
    composition->m_mode = mode >= INT32_MIN && mode <= INT32_MAX ? static_cast<qint32>(mode) : 0;
    composition->m_contentSizeSpecified = coder.decodeBool(SpecifiedKey);
    composition->m_contentSize = GBGeometryCoding::decodeSize(coder, CompositionSizeKey);
    return composition;
}
