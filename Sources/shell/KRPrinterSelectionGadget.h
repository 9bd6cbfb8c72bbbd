#pragma once

#include "KRGadgetBase.h"
#include "KRPrintersUIBinding.h"

#include "Spoolcraft/PrintService/core/GBPrintersManager.h"

#include <QtCore/QPointer>

// The current printer on the home page, in a wide button; a tap opens the printers screen as a
// pseudo-modal sheet. Follows the printers manager for its whole life.
class KRPrinterSelectionGadget : public KRGadgetBase, public GBPrintersManagerDelegate
{
    Q_OBJECT

public:
    KRPrinterSelectionGadget();
    ~KRPrinterSelectionGadget() override;

    static std::shared_ptr<KRPrinterSelectionGadget> gadget();

    // The printers interface's button, made when the view loads.
    KRHomePrinterButtonBinding *printerSelectionButton() const { return m_printerSelectionButton; }

    void viewDidLoad() override;
    // Shows the manager's current printer (none too), then lays out.
    void update() override;
    // The button: 336 points wide, its fitted height up to the gadget's, centred.
    void layoutViews() override;
    void selectPrinter();
    // Clear: the button shows the selection itself.
    QColor selectionColor() const override { return Qt::transparent; }
    void setSelected(bool selected) override;

    void printersManagerPrinterAvailabilityDidChange(
        GBPrintersManager *manager, const GBPrinter::Ptr &printer, qint32 change) override;
    void printersManagerPrinterAttributesDidChange(GBPrintersManager *manager, const GBPrinter::Ptr &printer,
        const std::optional<QVariantMap> &attributes) override;
    void printersManagerCurrentPrinterDidChange(GBPrintersManager *manager, const GBPrinter::Ptr &printer,
        const GBPrinter::Ptr &oldPrinter, qint32 reason) override;

private:
    KRButton *button() const;

    KRHomePrinterButtonBinding *m_printerSelectionButton = nullptr;
    // The button is a subview: the view may take it down first.
    QPointer<KRButton> m_buttonView;
};
