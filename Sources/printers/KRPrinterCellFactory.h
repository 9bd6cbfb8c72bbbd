#pragma once

#include "KRPrinterCell.h"

#include <functional>

// Chooses the cell class of a printer by the device and the printer's kind, makes cells and
// answers their reuse identifiers and heights. The print-location cells come from the subsystem
// that owns them, through setPrintLocationCellClass(); until it fills a slot, print locations get
// the base cell of the device. Main thread.
class KRPrinterCellFactory
{
public:
    // A cell class: its name, reuse identifier, row height and how to make one.
    struct CellClass
    {
        QString name;
        QString reuseIdentifier;
        qreal height = 0;
        std::function<KRPrinterCell *()> make;

        bool isValid() const { return bool(make); }
    };
    enum class PrintLocationCell { Phone, Tablet };

    static KRPrinterCellFactory &sharedPrinterCellFactory();
    // "KRMSVPrinterCell" on phones and "KRiPadMSVPrinterCell" on tablets; an invalid class empties
    // the slot.
    static void setPrintLocationCellClass(PrintLocationCell slot, CellClass cellClass);

    CellClass cellClassForPrinter(const GBPrinter::Ptr &printer) const;
    // A new cell for the caller, which shows the printer's picture beside its status dot only
    // for a print location of the mobile kind.
    KRPrinterCell *newCellForPrinter(const GBPrinter::Ptr &printer) const;
    QString cellReuseIdentifierForPrinter(const GBPrinter::Ptr &printer) const;
    // Whole points, as the row height.
    quint64 cellHeightForPrinter(const GBPrinter::Ptr &printer) const;

    template <class T> static CellClass cellClass()
    {
        return { QString::fromLatin1(T::staticMetaObject.className()), T::cellReuseIdentifier(), T::cellHeight(),
            [] { return new T; } };
    }

private:
    KRPrinterCellFactory() = default;
};
