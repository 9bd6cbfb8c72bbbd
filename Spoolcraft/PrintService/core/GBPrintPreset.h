#pragma once

#include "GBPaper.h"
#include "GBPaperOption.h"

#include <QtCore/QMap>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <memory>
#include <optional>

// A named set of print settings for a kind of content ("general" here; the subclasses give the
// "photo", "everyday" and "mixed" categories), with the paper sizes and options that suit it.
// The per-class values are virtual; a preset class is represented by its factory.
class GBPrintPreset : public platform::Coding
{
public:
    using PresetPtr = std::shared_ptr<const GBPrintPreset>;
    // Makes a preset of one class: the class's presetNamed(name, settings).
    using PresetClass = std::shared_ptr<GBPrintPreset> (*)(const QString &name, const QVariantMap &settings);

    GBPrintPreset(const QString &name, const QVariantMap &settings);

    static std::shared_ptr<GBPrintPreset> presetNamed(const QString &name, const QVariantMap &settings);
    static std::shared_ptr<GBPrintPreset> photoCategoryPresetNamed(const QString &name, const QVariantMap &settings);
    static std::shared_ptr<GBPrintPreset> everydayCategoryPresetNamed(const QString &name, const QVariantMap &settings);
    static std::shared_ptr<GBPrintPreset> mixedCategoryPresetNamed(const QString &name, const QVariantMap &settings);

    // Category name -> the default preset of that category, built once.
    static const QMap<QString, PresetPtr> &defaultPresets();
    // Category name -> preset class.
    static const QMap<QString, PresetClass> &presetClassesCatalog();
    // The generic paper named by the default paper size of the category's class.
    static std::optional<GBPaper> defaultPaperForPresetOfCategory(const QString &category);
    // Whether the current locale's identifier contains "ja".
    static bool isJapanLocale();

    QString name() const { return m_name; }
    QVariantMap settings() const { return m_settings; }
    QString humanReadableName() const;

    virtual QString categoryName() const;
    virtual QString defaultPaperSizeName() const;
    virtual QStringList supportedPaperSizes() const;
    virtual QList<GBPaperOption> supportedPaperOptions() const;

    std::shared_ptr<GBPrintPreset> copy() const;
    QString description() const;

    bool isEqualToPreset(const GBPrintPreset &other) const
    {
        return m_name == other.m_name && m_settings == other.m_settings;
    }
    // The other preset is of this preset's class or a subclass of it, with an equal name and settings.
    bool isEqual(const GBPrintPreset &other) const { return isKindOfClassOf(other) && isEqualToPreset(other); }
    size_t hash() const;

    QString archiveClassName() const override { return className(); }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override;
    static std::shared_ptr<GBPrintPreset> decode(platform::KeyedUnarchiver &coder);

protected:
    virtual QString className() const { return QStringLiteral("GBPrintPreset"); }
    virtual PresetClass presetClass() const { return &GBPrintPreset::presetNamed; }
    // Whether the other preset is of this preset's class or one derived from it.
    virtual bool isKindOfClassOf(const GBPrintPreset &other) const;

    // The three photo sizes, each borderless first.
    static QStringList photoPaperSizes();
    static QList<GBPaperOption> singlePaperOptions(const QStringList &names);

    // Reads the name and settings of an archived preset.
    static bool decodeFields(platform::KeyedUnarchiver &coder, QString &name, QVariantMap &settings);

private:
    QString m_name;
    QVariantMap m_settings;
};

using GBPrintPresetPtr = GBPrintPreset::PresetPtr;
