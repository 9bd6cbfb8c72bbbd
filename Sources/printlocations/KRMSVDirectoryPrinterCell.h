#pragma once

#include "KRMSVDirectoryList.h"
#include "KRMSVPrinterCell.h"

// One directory row of the print-locations list: its chosen location with the distance and, for
// a directory of several locations, a badge with their number and the radius they lie within.
class KRMSVDirectoryPrinterCell : public KRMSVPrinterCell
{
    Q_OBJECT

public:
    KRMSVDirectoryPrinterCell();

    static QString cellReuseIdentifier() { return QStringLiteral("MSVDirectoryPrinterCell"); }
    static qreal cellHeight() { return 81; }
    QSizeF printerIconSize() const override { return QSizeF(54, 54); }

    // The localised badge text: the number of locations, then the radius.
    static QString storesInRadiusFormat();
    static QString storesInRadiusText(quint64 numberOfPrinters, double radiusMetres);

    virtual void updateForMSVDirectory(const KRMSVDirectoryList::Ptr &directory);
    void layoutSubviews() override;

    const KRMSVDirectoryList::Ptr &directory() const { return m_directory; }
    platform::ui::Label *detailsLabel() const { return m_detailsLabel; }
    platform::ui::ImageView *detailsLabelHolder() const { return m_detailsLabelHolder; }

protected:
    KRMSVDirectoryPrinterCell(Style style);

private:
    void setUpBadge();

    KRMSVDirectoryList::Ptr m_directory;
    platform::ui::Label *m_detailsLabel = nullptr;
    platform::ui::ImageView *m_detailsLabelHolder = nullptr;
};

// The directory row of the tablet list.
class KRiPadMSVDirectoryPrinterCell : public KRMSVDirectoryPrinterCell
{
    Q_OBJECT

public:
    KRiPadMSVDirectoryPrinterCell();

    void updateForMSVDirectory(const KRMSVDirectoryList::Ptr &directory) override;
    void layoutSubviews() override;
};
