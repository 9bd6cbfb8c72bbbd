/*
 * Supplies what print settings tests need around the code under test: a temporary locale,
 * constraints with fixed answers, and a printer binding made of plain fields. FakePrinter hands
 * out its constraints on request and counts the requests, while FakeConstrains keeps each value
 * set it receives. PrintTo is found by GoogleTest and makes failed paper comparisons readable.
 */
#pragma once

#include "GBPaperDescriptionManager.h"
#include "GBPrintSettingsConstrains.h"
#include "GBPrinterBinding.h"

#include <QtCore/QLocale>

#include <memory>
#include <ostream>

// Switches the default locale for the life of the object.
class ScopedLocale
{
public:
    // A default-made QLocale copies the current default, so it must be taken before setDefault()
    // runs. Nested objects then restore correctly in reverse order.
    explicit ScopedLocale(const QString &name)
        : m_previous(QLocale())
    {
        QLocale::setDefault(QLocale(name));
    }
    ~ScopedLocale() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

// Allows, per setting, a fixed list of values and remembers the value sets it was given.
class FakeConstrains : public GBPrintSettingsConstrains
{
public:
    QMap<QString, QVariantList> allowed;
    QList<QVariantMap> valueSets;

    bool isEmpty() const override { return false; }
    std::optional<QVariantMap> currentValueSet() const override
    {
        // The newest value set is the current one; before the first there is none.
        return valueSets.isEmpty() ? std::nullopt : std::optional<QVariantMap>(valueSets.last());
    }
    void setCurrentValueSet(const QVariantMap &valueSet) override { valueSets.append(valueSet); }
    // A setting that is not listed gives an empty list.
    QVariantList availableValuesForSetting(const QString &setting) const override { return allowed.value(setting); }
};

class FakePrinter : public GBPrinterBinding
{
public:
    QString printerName = QStringLiteral("Office");
    QString readableName = QStringLiteral("Office Printer");
    QList<GBPaper> printerPapers;
    QStringList trays;
    QVariantMap defaults;
    QStringList changeable;
    std::shared_ptr<GBPrintSettingsConstrains> constrains;
    int constrainsRequests = 0;

    QString name() const override { return printerName; }
    QString humanReadableName() const override { return readableName; }
    QList<GBPaper> papers() const override { return printerPapers; }
    QStringList supportedTrays() const override { return trays; }
    QVariantMap defaultSettings() const override { return defaults; }
    QStringList namesOfChangeableSettings() const override { return changeable; }
    std::shared_ptr<GBPrintSettingsConstrains> printSettingsConstrainsForPrintInfo(const GBPrintInfo &) override
    {
        ++constrainsRequests;
        // Counted whether or not constraints are set; without them the caller gets the shared
        // empty object, not null.
        return constrains ? constrains : GBPrintSettingsConstrains::emptyConstrains();
    }
};

// Readable test failures.
inline void PrintTo(const GBPaper &paper, std::ostream *out)
{
    *out << paper.description().toStdString();
}

inline GBPaper genericPaper(const QString &name)
{
    // The result is dereferenced at once, so the name must be one the default manager knows.
    return *GBPaperDescriptionManager::defaultManager().genericPaperNamed(name);
}
