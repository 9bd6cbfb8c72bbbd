/*
 * Declares a preset type that takes its constructors from the everyday preset and overrides what
 * identifies it: category, class name, factory and kind test.
 */
#pragma once

#include "GBEverydayPrintPreset.h"

// The "mixed" category: the everyday sizes and options under a category of its own.
class GBMixedPrintPreset : public GBEverydayPrintPreset
{
public:
    using GBEverydayPrintPreset::GBEverydayPrintPreset;

    static std::shared_ptr<GBPrintPreset> presetNamed(const QString &name, const QVariantMap &settings);
    static std::shared_ptr<GBPrintPreset> decode(platform::KeyedUnarchiver &coder);

    QString categoryName() const override;

protected:
    QString className() const override { return QStringLiteral("GBMixedPrintPreset"); }
    PresetClass presetClass() const override { return &GBMixedPrintPreset::presetNamed; }
    // The cast looks at the argument: a plain everyday preset gives false, an instance of this
    // class gives true.
    bool isKindOfClassOf(const GBPrintPreset &other) const override
    {
        return dynamic_cast<const GBMixedPrintPreset *>(&other) != nullptr;
    }
};
