/*
 * Builds a fixed-height band with a printer button, a print button and a separator line, and pins
 * it to the bottom edge of a host view. Loading the view creates the controls at a provisional
 * width, and showInView() or viewWillAppear() then gives the band its real frame. Taps are passed
 * on through the notify methods, so no printing happens here. The print button is enabled from the
 * print flag at creation, and updateWithPrinter() later combines that flag with the state of the
 * printer.
 */
#include "KRiPhoneContentPreviewToolbarController.h"

#include "KRInterfaceConditions.h"
#include "KRUIBuilder.h"
#include "MPUIManager.h"

#include "Sources/printers/KRPrinterSelectionButton.h"
#include "Spoolcraft/PrintService/core/GBPrinter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

using namespace platform::ui;

// In a host of 375 by 667 the band gets y = 667 - 132 = 535 and the full width of 375. A null view
// counts as empty bounds, which gives zero width and y = -132.
QRectF KRiPhoneContentPreviewToolbarController::frameInView(const View *view)
{
    const QRectF bounds = view ? view->bounds() : QRectF();
    return QRectF(0, bounds.height() - Height, bounds.width(), Height);
}

void KRiPhoneContentPreviewToolbarController::viewDidLoad()
{
    KRContentPreviewToolbarControllerBase::viewDidLoad();
    View *band = view();
    // The width of 320 is provisional, but it must be set before the setup calls below, which read
    // the band's bounds to size the buttons: 320 - 32 = 288. The flexible widths stretch them
    // later.
    band->setFrame(QRectF(0, 0, 320, Height));
    band->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    band->setBackgroundColor(grey(250));
    setupSelectPrinterButton();
    setupPrintButton();
    // Added after the buttons, so the line is drawn above them where they would overlap.
    m_separatorView = new View(QRectF(0, 0, band->bounds().width(), 2));
    m_separatorView->setBackgroundColor(grey(214));
    m_separatorView->setAutoresizingMask(FlexibleWidth);
    band->addSubview(m_separatorView);
}

void KRiPhoneContentPreviewToolbarController::setupSelectPrinterButton()
{
    const qreal width = view()->bounds().width();
    // The height comes to 132 - 7 - 68 = 57, so the button covers y 7 to 64 and leaves a gap of 7
    // above the print button at 71.
    m_selectPrinterButton = new KRPrinterSelectionButton(QRectF(16, 7, width - 32, Height - 7 - 68));
    m_selectPrinterButton->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    m_selectPrinterButton->addTarget([this](Control *) { notifyRequiresPrinterSelection(); }, Control::TouchUpInside);
    view()->addSubview(m_selectPrinterButton);
}

void KRiPhoneContentPreviewToolbarController::setupPrintButton()
{
    const qreal width = view()->bounds().width();
    m_printButton = new Button(Button::Type::Custom, QRectF(16, 71, width - 32, 45));
    const auto builder = UIBuilderOrPlain(this);
    // Only KRUIBuilder offers the variant with a second argument. Any other builder falls back to
    // the plain setup, so the button is styled either way.
    if (auto *styled = dynamic_cast<KRUIBuilder *>(builder.get()))
        styled->setupButton(m_printButton, 1);
    else
        builder->setupButton(m_printButton);
    // Set after the styling above, so this font is the one that stays whichever branch ran.
    m_printButton->titleLabel()->setFont(builder->boldDefaultFontOfSize(18));
    m_printButton->setTitle(printButtonTitle());
    m_printButton->setEnabled(isPrintEnabled());
    m_printButton->setAutoresizingMask(FlexibleWidth | FlexibleBottomMargin);
    m_printButton->addTarget([this](Control *) { notifyRequiresPrint(); }, Control::TouchUpInside);
    view()->addSubview(m_printButton);
}

void KRiPhoneContentPreviewToolbarController::viewWillAppear(bool animated)
{
    KRContentPreviewToolbarControllerBase::viewWillAppear(animated);
    // Takes the frame again from the current host, whose size may have changed since showInView().
    // Without a superview the frame is left as it is.
    if (View *host = view()->superview())
        view()->setFrame(frameInView(host));
}

void KRiPhoneContentPreviewToolbarController::layoutViews()
{
    // Either button is null until the view has loaded, hence the check. Only the left edge moves
    // to 16; width, height and vertical position are kept.
    for (View *button : { static_cast<View *>(m_selectPrinterButton), static_cast<View *>(m_printButton) }) {
        if (!button)
            continue;
        QRectF frame = button->frame();
        frame.moveLeft(16);
        button->setFrame(frame);
    }
}

void KRiPhoneContentPreviewToolbarController::showInView(View *host)
{
    // A band that already has a superview stays there, even if another host is passed, so repeated
    // calls do not add it twice.
    if (!host || view()->superview())
        return;
    view()->setFrame(frameInView(host));
    host->addSubview(view());
}

void KRiPhoneContentPreviewToolbarController::updateWithPrinter(const std::shared_ptr<GBPrinter> &printer)
{
    // Called for its side effect: loading the view runs viewDidLoad(), which creates the two
    // buttons used without a null check below.
    view();
    // Needs a printer, its availability and the print flag together. A null printer disables the
    // button through the short-circuit and is still passed to the printer button.
    m_printButton->setEnabled(printer && printer->isAvailable() && isPrintEnabled());
    m_selectPrinterButton->updateWithPrinter(printer);
}

void KRiPhoneContentPreviewToolbarController::setPrintButtonTitle(const QString &title)
{
    KRContentPreviewToolbarControllerBase::setPrintButtonTitle(title);
    // Before the view loads there is no button to change; setupPrintButton() reads
    // printButtonTitle() when it creates one.
    if (m_printButton)
        m_printButton->setTitle(title);
}
