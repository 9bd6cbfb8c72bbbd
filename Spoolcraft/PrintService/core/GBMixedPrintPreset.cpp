/*
 * Builds "mixed" presets and restores them from a keyed archive; both routes end in presetNamed().
 */
#include "GBMixedPrintPreset.h"

namespace {
// The lambda runs for its side effect, the registration; the constant only gives that call a place
// at namespace scope.
const bool registeredGBMixedPrintPreset = [] {
    platform::KeyedUnarchiver::registerClass<GBMixedPrintPreset>(QStringLiteral("GBMixedPrintPreset"));
    return true;
}();
} // namespace

std::shared_ptr<GBPrintPreset> GBMixedPrintPreset::presetNamed(const QString &name, const QVariantMap &settings)
{
    return std::make_shared<GBMixedPrintPreset>(name, settings);
}

std::shared_ptr<GBPrintPreset> GBMixedPrintPreset::decode(platform::KeyedUnarchiver &coder)
{
    QString name;
    QVariantMap settings;
    if (!decodeFields(coder, name, settings))
        return nullptr;
    return presetNamed(name, settings);
}

QString GBMixedPrintPreset::categoryName() const
{
    return QStringLiteral("mixed");
}
