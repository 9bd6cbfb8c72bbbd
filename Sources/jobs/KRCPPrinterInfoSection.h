#pragma once

#include "KRPrinterInfoSection.h"

// A cloud printer's row: a printer without a name shows its e-mail address.
class KRCPPrinterInfoSection : public KRPrinterInfoSection
{
    Q_OBJECT

public:
    using KRPrinterInfoSection::KRPrinterInfoSection;

protected:
    void setupCell(platform::ui::TableViewCell *cell, quint64 row) override;
};
