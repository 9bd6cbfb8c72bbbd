/*
 * Stands in for a printer where a test only cares which settings may change: it offers no papers,
 * trays or default settings.
 */
#pragma once

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "Spoolcraft/PrintService/core/GBPrinterBinding.h"

#include <memory>

namespace printconfigtest {

// A printer binding with the settings a test lets the user change.
class FakeSettingsPrinter : public GBPrinterBinding
{
public:
    // Without a list, the printer is one on which no setting may change.
    explicit FakeSettingsPrinter(QStringList changeable = {})
        : m_changeable(std::move(changeable))
    { }

    QString name() const override { return QStringLiteral("Fake"); }
    QString humanReadableName() const override { return QStringLiteral("Fake Printer"); }
    QList<GBPaper> papers() const override { return {}; }
    QStringList supportedTrays() const override { return {}; }
    QVariantMap defaultSettings() const override { return {}; }
    QStringList namesOfChangeableSettings() const override { return m_changeable; }
    std::shared_ptr<GBPrintSettingsConstrains> printSettingsConstrainsForPrintInfo(const GBPrintInfo &) override
    {
        // A new object for each call, so a test that alters one answer does not alter the next.
        return std::make_shared<GBPrintSettingsConstrains>();
    }

private:
    QStringList m_changeable;
};

} // namespace printconfigtest
