#pragma once

#include "Sources/ui/KRButton.h"
#include "Sources/ui/KRScrolledTableViewCell.h"
#include "Spoolcraft/PrintService/core/GBPrinter.h"

#include <functional>
#include <memory>

namespace platform::ui {
class ViewController;
}

// The home screen's current-printer row: the printer (or that none is chosen) on a card. Cells
// adopt it beside their own cell class, which is what the table shows.
class KRHomePrinterCellBinding
{
public:
    virtual ~KRHomePrinterCellBinding() = default;

    // The cell itself.
    virtual KRScrolledTableViewCell *tableViewCell() = 0;
    virtual void setShouldAdjustWidth(bool adjust) = 0;
    // Null: no printer is chosen.
    virtual void updateForPrinter(const GBPrinter::Ptr &printer, bool selected) = 0;
    // The indicator that a printer is being looked for.
    virtual void showPrintersSearchActivity() = 0;
    virtual void hidePrintersSearchActivity() = 0;
    virtual bool isShowingPrintersSearchActivity() const = 0;
};

// The tablet home screen's current-printer button. Buttons adopt it beside their own class.
class KRHomePrinterButtonBinding
{
public:
    virtual ~KRHomePrinterButtonBinding() = default;

    // The button itself.
    virtual KRButton *button() = 0;
    // Null: no printer is chosen.
    virtual void updateWithPrinter(const GBPrinter::Ptr &printer) = 0;
};

// The printers screens' pieces the home screens show: the current-printer cell and the printer
// selection screen. The printers interface installs them at start-up; until then the row is a
// plain card saying that no printer is chosen, and it opens nothing.
class KRPrintersUIBinding
{
public:
    using CellFactory = std::function<KRHomePrinterCellBinding *(const GBPrinter::Ptr &printer)>;
    using ScreenFactory = std::function<std::shared_ptr<platform::ui::ViewController>()>;
    using ButtonFactory = std::function<KRHomePrinterButtonBinding *()>;

    KRPrintersUIBinding() = delete;

    // The factory and the height of the cells it makes; a null factory restores the plain card.
    static void setHomePrinterCellFactory(CellFactory factory, qreal cellHeight);
    // A new cell the caller owns; never null.
    static KRHomePrinterCellBinding *newHomePrinterCell(const GBPrinter::Ptr &printer);
    static qreal homePrinterCellHeight();

    static void setPrintersViewControllerFactory(ScreenFactory factory);
    // A new printer selection screen; null while none is installed.
    static std::shared_ptr<platform::ui::ViewController> printersViewController();

    // The tablet current-printer button; a null factory restores the plain button.
    static void setHomePrinterButtonFactory(ButtonFactory factory);
    // A new button the caller owns; never null.
    static KRHomePrinterButtonBinding *newHomePrinterButton();
};

// The tablet button shown until the printers interface provides its own: the printer's name,
// else "cNoPrinterFound".
class KRHomePrinterPlaceholderButton : public KRButton, public KRHomePrinterButtonBinding
{
    Q_OBJECT

public:
    KRHomePrinterPlaceholderButton();

    KRButton *button() override { return this; }
    void updateWithPrinter(const GBPrinter::Ptr &printer) override;
};

// The row shown until the printers interface provides its own: the printer's name, else
// "cNoPrinterFound", above "cTapToSelectPrinter".
class KRHomePrinterPlaceholderCell : public KRScrolledTableViewCell, public KRHomePrinterCellBinding
{
    Q_OBJECT

public:
    static constexpr qreal Height = 86;

    KRHomePrinterPlaceholderCell();

    KRScrolledTableViewCell *tableViewCell() override { return this; }
    void setShouldAdjustWidth(bool adjust) override { m_shouldAdjustWidth = adjust; }
    bool shouldAdjustWidth() const { return m_shouldAdjustWidth; }
    void updateForPrinter(const GBPrinter::Ptr &printer, bool selected) override;
    void showPrintersSearchActivity() override { m_searching = true; }
    void hidePrintersSearchActivity() override { m_searching = false; }
    bool isShowingPrintersSearchActivity() const override { return m_searching; }

private:
    bool m_shouldAdjustWidth = false;
    bool m_searching = false;
};
