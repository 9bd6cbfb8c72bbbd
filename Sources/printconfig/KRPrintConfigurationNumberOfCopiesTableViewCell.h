/*
 * Declares a fixed-height number row that is filled through one call after it is made.
 */
#pragma once

#include "platform/ui/TableViewCell.h"

// A row of the copies and images-per-sheet lists: the number centred.
class KRPrintConfigurationNumberOfCopiesTableViewCell : public platform::ui::TableViewCell
{
    Q_OBJECT

public:
    // Static because the constructor passes it to the base class before this object exists.
    static QString requseIdentifier() { return QStringLiteral("KRPrintConfigurationNumberOfCopiesTableViewCell"); }
    static qreal height() { return 30; }
    static KRPrintConfigurationNumberOfCopiesTableViewCell *cell()
    {
        return new KRPrintConfigurationNumberOfCopiesTableViewCell();
    }

    KRPrintConfigurationNumberOfCopiesTableViewCell();

    void updateWithNumberOfCopies(quint64 number);
    void layoutSubviews() override;

private:
    void setup();
};
