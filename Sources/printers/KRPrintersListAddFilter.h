#pragma once

#include "Spoolcraft/PrintService/core/KRPrintersListFilter.h"

// Keeps the available cloud print printers: those the add-printer screen may offer.
class KRPrintersListAddFilter : public KRPrintersListFilter
{
public:
    bool filterStatusForPrinter(const GBPrinter &printer) const override;
};
