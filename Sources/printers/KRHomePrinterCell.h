#pragma once

#include "KRPrinterCell.h"

#include "Sources/shell/KRPrintersUIBinding.h"

class KRActivityIndicatorView;

// The phone home screen's current-printer row: the printer with its small picture and status
// dot in fixed colours, or the request to pick one; while printers are looked for, a spinner
// with "cSearchingPrinters" in place of all that.
class KRHomePrinterCell : public KRPrinterCell, public KRHomePrinterCellBinding
{
    Q_OBJECT

public:
    KRHomePrinterCell();

    static QString cellReuseIdentifier() { return QStringLiteral("KRHomePrinterCell"); }
    static qreal cellHeight() { return 85.0; }
    QSizeF printerIconSize() const override { return QSizeF(50, 50); }

    KRScrolledTableViewCell *tableViewCell() override { return this; }
    bool shouldAdjustWidth() const { return m_shouldAdjustWidth; }
    void setShouldAdjustWidth(bool adjust) override { m_shouldAdjustWidth = adjust; }

    // Made on first use.
    KRActivityIndicatorView *activityIndicator();
    platform::ui::Label *activityLabel();
    void showPrintersSearchActivity() override;
    void hidePrintersSearchActivity() override;
    bool isShowingPrintersSearchActivity() const override;

    using KRPrinterCell::updateForPrinter;
    void updateForPrinter(const GBPrinter::Ptr &printer, bool selected) override;
    void updateLabelColorsForPrinter(const GBPrinter::Ptr &printer, bool selected) override;
    void updateIconsForPrinter(const GBPrinter::Ptr &printer, bool selected) override;
    void setUpNoPrinterView();

    void layoutSubviews() override;

protected:
    explicit KRHomePrinterCell(const QString &reuseIdentifier);

private:
    void setUpHomeSubviews();

    bool m_shouldAdjustWidth = true;
    KRActivityIndicatorView *m_activityIndicator = nullptr;
    platform::ui::Label *m_activityLabel = nullptr;
};

// The same row for a printer on the local network.
class KRWiFiHomePrinterCell : public KRHomePrinterCell
{
    Q_OBJECT

public:
    KRWiFiHomePrinterCell()
        : KRHomePrinterCell(cellReuseIdentifier())
    { }
    static QString cellReuseIdentifier() { return QStringLiteral("KRWiFiHomePrinterCell"); }
};

// Makes the home screen's printer row; installed as the shell's current-printer cell at start-up.
namespace KRHomePrinterCellFactory {

// A KRWiFiHomePrinterCell for a printer on the local network, else a KRHomePrinterCell; the
// caller owns it.
KRHomePrinterCell *newCellForPrinter(const GBPrinter::Ptr &printer);

} // namespace KRHomePrinterCellFactory
