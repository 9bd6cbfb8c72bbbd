#pragma once

#include "KRPrinterInfoSection.h"

// A cloud printer's row: a printer without a name shows its e-mail address.
class KRCPPrinterInfoSection : public KRPrinterInfoSection
{
    Q_OBJECT

public:
    using KRPrinterInfoSection::KRPrinterInfoSection;

    // Whether the row has anything to say about the service: a name, a model or an e-mail
    // address. A page leaves the section out otherwise rather than show an empty row.
    static bool describes(const std::shared_ptr<GBPrintService> &service);

protected:
    void setupCell(platform::ui::TableViewCell *cell, quint64 row) override;
};
