#pragma once

#include "GBPrintPreset.h"

// The "photo" category: borderless photo sizes first, photo paper from the photo tray.
class GBPhotoPrintPreset : public GBPrintPreset
{
public:
    using GBPrintPreset::GBPrintPreset;

    static std::shared_ptr<GBPrintPreset> presetNamed(const QString &name, const QVariantMap &settings);
    static std::shared_ptr<GBPrintPreset> decode(platform::KeyedUnarchiver &coder);

    QString categoryName() const override;
    // Borderless "photo-l-35x5" in a Japanese locale, else borderless "photo-4x6-10x15".
    QString defaultPaperSizeName() const override;
    QStringList supportedPaperSizes() const override;
    QList<GBPaperOption> supportedPaperOptions() const override;

protected:
    QString className() const override { return QStringLiteral("GBPhotoPrintPreset"); }
    PresetClass presetClass() const override { return &GBPhotoPrintPreset::presetNamed; }
    bool isKindOfClassOf(const GBPrintPreset &other) const override
    {
        return dynamic_cast<const GBPhotoPrintPreset *>(&other) != nullptr;
    }
};
