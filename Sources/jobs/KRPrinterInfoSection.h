#pragma once

#include "Sources/ui/KRTableViewSection.h"

#include <memory>

class GBPrintService;

// The print service a job goes to: its name and its make and model.
class KRPrinterInfoSection : public KRTableViewSection
{
    Q_OBJECT

public:
    explicit KRPrinterInfoSection(const std::shared_ptr<GBPrintService> &printService);

    const std::shared_ptr<GBPrintService> &printService() const { return m_printService; }

    platform::ui::TableViewCell *cellForRowIndex(quint64 row, platform::ui::TableView *tableView) override;
    bool canSelectCellatIndex(quint64, platform::ui::TableView *) override { return false; }

protected:
    // Fills the row; subclasses add their own fallbacks after the base.
    virtual void setupCell(platform::ui::TableViewCell *cell, quint64 row);

private:
    std::shared_ptr<GBPrintService> m_printService;
};
