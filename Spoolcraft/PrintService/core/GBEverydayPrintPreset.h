#pragma once

#include "GBPrintPreset.h"

// The "everyday" category: documents and web pages on plain paper.
class GBEverydayPrintPreset : public GBPrintPreset
{
public:
    using GBPrintPreset::GBPrintPreset;

    static std::shared_ptr<GBPrintPreset> presetNamed(const QString &name, const QVariantMap &settings);
    static std::shared_ptr<GBPrintPreset> decode(platform::KeyedUnarchiver &coder);

    QString categoryName() const override;
    // "iso-a4" where the locale is metric or Japanese, else "na-letter".
    QString defaultPaperSizeName() const override;
    QStringList supportedPaperSizes() const override;
    QList<GBPaperOption> supportedPaperOptions() const override;

protected:
    QString className() const override { return QStringLiteral("GBEverydayPrintPreset"); }
    PresetClass presetClass() const override { return &GBEverydayPrintPreset::presetNamed; }
    bool isKindOfClassOf(const GBPrintPreset &other) const override
    {
        return dynamic_cast<const GBEverydayPrintPreset *>(&other) != nullptr;
    }
};
