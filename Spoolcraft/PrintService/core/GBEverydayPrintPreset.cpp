/*
 * Supplies the paper choices of the everyday preset category and makes its presets by name or from
 * an archive. Both routes end in presetNamed, so decoded presets are built like new ones.
 */
#include "GBEverydayPrintPreset.h"

#include "platform/Locale.h"

namespace {
// Runs during static initialization, so no explicit set-up call is needed. The registered name is
// the same string className() returns.
const bool registeredGBEverydayPrintPreset = [] {
    platform::KeyedUnarchiver::registerClass<GBEverydayPrintPreset>(QStringLiteral("GBEverydayPrintPreset"));
    return true;
}();
} // namespace

std::shared_ptr<GBPrintPreset> GBEverydayPrintPreset::presetNamed(const QString &name, const QVariantMap &settings)
{
    return std::make_shared<GBEverydayPrintPreset>(name, settings);
}

std::shared_ptr<GBPrintPreset> GBEverydayPrintPreset::decode(platform::KeyedUnarchiver &coder)
{
    QString name;
    QVariantMap settings;
    // A failed field read yields no preset rather than one with partial settings.
    if (!decodeFields(coder, name, settings))
        return nullptr;
    return presetNamed(name, settings);
}

QString GBEverydayPrintPreset::categoryName() const
{
    return QStringLiteral("everyday");
}

QString GBEverydayPrintPreset::defaultPaperSizeName() const
{
    if (platform::Locale::usesMetricSystem() || isJapanLocale())
        return QStringLiteral("iso-a4");
    return QStringLiteral("na-letter");
}

QStringList GBEverydayPrintPreset::supportedPaperSizes() const
{
    return { QStringLiteral("na-letter"), QStringLiteral("na-legal"), QStringLiteral("iso-a4"),
        QStringLiteral("photo-l-35x5"), QStringLiteral("photo-4x6-10x15"), QStringLiteral("photo-5x7-13x18") };
}

QList<GBPaperOption> GBEverydayPrintPreset::supportedPaperOptions() const
{
    // Derived from supportedPaperSizes(), so the two lists cannot drift apart.
    return singlePaperOptions(supportedPaperSizes());
}
