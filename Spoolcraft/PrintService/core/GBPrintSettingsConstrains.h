#pragma once

#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <memory>
#include <optional>

// Which values a print setting may take on one printer, given the values already chosen for the
// settings ahead of it. This base constrains nothing; the print paths derive their own sets.
class GBPrintSettingsConstrains
{
public:
    virtual ~GBPrintSettingsConstrains() = default;

    // One shared instance of the base class.
    static std::shared_ptr<GBPrintSettingsConstrains> emptyConstrains();

    virtual bool isEmpty() const { return true; }
    // Setting name -> the value chosen for it; nothing for the base.
    virtual std::optional<QVariantMap> currentValueSet() const { return std::nullopt; }
    // A subclass keeps a copy and recomputes what it allows; the base ignores it.
    virtual void setCurrentValueSet(const QVariantMap &valueSet) { Q_UNUSED(valueSet); }
    // The values allowed for the setting under the current value set (only membership counts).
    // Empty means the setting is not constrained.
    virtual QVariantList availableValuesForSetting(const QString &setting) const
    {
        Q_UNUSED(setting);
        return {};
    }
};
