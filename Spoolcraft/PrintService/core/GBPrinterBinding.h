#pragma once

#include "GBPaper.h"
#include "GBPrintSettingsConstrains.h"

#include <QtCore/QList>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <memory>

class GBPrintInfo;

// What a print info asks of the printer it is bound to. The printer implements it; tests use fakes.
class GBPrinterBinding
{
public:
    virtual ~GBPrinterBinding() = default;

    virtual QString name() const = 0;
    virtual QString humanReadableName() const = 0;
    // The papers the printer offers, in its order.
    virtual QList<GBPaper> papers() const = 0;
    // Tray values; empty when the printer names none.
    virtual QStringList supportedTrays() const = 0;
    // Setting name -> the printer's default value.
    virtual QVariantMap defaultSettings() const = 0;
    // Whether the printer picks the tray itself.
    virtual bool isAutoTraySupported() const { return false; }
    // Names of the settings the printer lets the user change.
    virtual QStringList namesOfChangeableSettings() const = 0;
    // The constraints for the print info; the empty constraints when the printer has none, never null.
    virtual std::shared_ptr<GBPrintSettingsConstrains> printSettingsConstrainsForPrintInfo(const GBPrintInfo &printInfo)
        = 0;
};
