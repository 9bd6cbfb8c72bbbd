/*
 * Puts the current-printer button, obtained from KRPrintersUIBinding when the view loads, into a
 * gadget. The printers manager's callbacks lead to update(), which hands the current printer to
 * the button and then lays out again, because the frame depends on the button's fitted size.
 * Reports about printers other than the current one are ignored.
 */
#include "KRPrinterSelectionGadget.h"

#include "KRGadgetsLayout.h"

#include "platform/ui/View.h"

KRPrinterSelectionGadget::KRPrinterSelectionGadget() = default;

KRPrinterSelectionGadget::~KRPrinterSelectionGadget()
{
    GBPrintersManager::defaultManager().removeDelegate(this);
}

std::shared_ptr<KRPrinterSelectionGadget> KRPrinterSelectionGadget::gadget()
{
    return std::make_shared<KRPrinterSelectionGadget>();
}

KRButton *KRPrinterSelectionGadget::button() const
{
    return m_buttonView.data();
}

void KRPrinterSelectionGadget::viewDidLoad()
{
    KRGadgetBase::viewDidLoad();
    m_printerSelectionButton = KRPrintersUIBinding::newHomePrinterButton();
    m_buttonView = m_printerSelectionButton->button();
    m_buttonView->addTarget([this](platform::ui::Control *) { selectPrinter(); }, platform::ui::Control::TouchUpInside);
    m_buttonView->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    m_buttonView->setFrame(view()->bounds());
    m_buttonView->setExclusiveTouch(true);
    view()->addSubview(m_buttonView);
    // Callbacks tell of later changes only, so the update() that follows fetches the printer that
    // is already current.
    GBPrintersManager::defaultManager().addDelegate(this);
    update();
}

void KRPrinterSelectionGadget::update()
{
    // This tests the guarded pointer. The binding pointer used below is a plain one and does not
    // become null when the view destroys the button, so the test has to come first.
    if (!button())
        return;
    m_printerSelectionButton->updateWithPrinter(GBPrintersManager::defaultManager().currentPrinter());
    layoutViews();
}

void KRPrinterSelectionGadget::layoutViews()
{
    KRGadgetBase::layoutViews();
    KRButton *shown = button();
    if (!shown)
        return;
    const QSizeF size = view()->bounds().size();
    // The button is measured against the gadget's own size, so this must run again whenever the
    // bounds or the title change.
    shown->setFrame(KRGadgetsLayout::printerButtonFrame(size, shown->sizeThatFits(size)));
}

void KRPrinterSelectionGadget::selectPrinter()
{
    // Nothing to open until the printers interface installs its screen.
    if (auto printers = KRPrintersUIBinding::printersViewController())
        notifyGadgetWantToPresentPseudoModalViewController(this, printers);
}

void KRPrinterSelectionGadget::setSelected(bool selected)
{
    // An unchanged state returns early, so the highlight is touched only on a real change.
    if (selected == isSelected())
        return;
    KRGadgetBase::setSelected(selected);
    if (KRButton *shown = button())
        shown->setForceHighlighted(selected);
}

void KRPrinterSelectionGadget::printersManagerPrinterAvailabilityDidChange(
    GBPrintersManager *manager, const GBPrinter::Ptr &printer, qint32)
{
    if (printer && manager && printer == manager->currentPrinter())
        update();
}

void KRPrinterSelectionGadget::printersManagerPrinterAttributesDidChange(
    GBPrintersManager *manager, const GBPrinter::Ptr &printer, const std::optional<QVariantMap> &)
{
    if (printer && manager && printer == manager->currentPrinter())
        update();
}

void KRPrinterSelectionGadget::printersManagerCurrentPrinterDidChange(
    GBPrintersManager *, const GBPrinter::Ptr &, const GBPrinter::Ptr &, qint32)
{
    update();
}
