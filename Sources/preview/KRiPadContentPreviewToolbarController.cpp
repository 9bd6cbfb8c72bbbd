/*
 * Runs the tablet toolbar around a single printer button from the installed maker, and copes with
 * there being none. Both a tap and a pan ask for printer selection; the pan's later events then
 * drive the presented sheet. The recognizer behind the latest request is remembered, so a reader
 * can tell a pull from a tap.
 */
#include "KRiPadContentPreviewToolbarController.h"

#include "KRUIBuilder.h"
#include "KRiPadContentPreviewPrinterButton.h"
#include "MPUIManager.h"

#include "Spoolcraft/PrintService/core/GBPrinter.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/View.h"

#include <cmath>

using namespace platform::ui;

void KRiPadContentPreviewToolbarController::viewDidLoad()
{
    KRContentPreviewToolbarControllerBase::viewDidLoad();
    View *band = view();
    band->setBackgroundColor(UIBuilderOrPlain(this)->lightGreyBackgroundColor());
    m_printerButton = KRiPadContentPreviewPrinterButton::make();
    if (m_printerButton) {
        m_printerButton->setPrintHandler([this] { notifyRequiresPrint(); });
        m_printerButton->addTarget([this](Control *) { selectPrinter(); }, Control::TouchUpInside);
        const auto background
            = KRUIBuilder::stretchableImage(QStringLiteral("print-settings-printer-button-background"));
        m_printerButton->setBackgroundImage(background, Control::Normal);
        m_printerButton->setBackgroundImage(background, Control::Disabled);
        m_printerButton->setBackgroundImage(
            KRUIBuilder::stretchableImage(QStringLiteral("print-settings-printer-button-pressed-background")),
            Control::Highlighted);
        m_printerButton->setExclusiveTouch(true);
        m_printerButton->setPrintButtonTitle(printButtonTitle());
        band->addSubview(m_printerButton);
    }
    auto *pull = new PanGestureRecognizer([this](GestureRecognizer *recognizer) { pan(recognizer); });
    pull->setDelegate(this);
    band->addGestureRecognizer(pull);
}

void KRiPadContentPreviewToolbarController::layoutViews()
{
    KRContentPreviewToolbarControllerBase::layoutViews();
    if (!m_printerButton)
        return;
    const QRectF bounds = view()->bounds();
    // Centred on whole points and flush with the bottom: in a bar of 1024 by 92, x is (1024 - 476)
    // / 2 = 274 and y is 92 - 76 = 16.
    const qreal x = std::round((bounds.width() - PrinterButtonSize.width()) / 2);
    m_printerButton->setFrame(QRectF(QPointF(x, bounds.height() - PrinterButtonSize.height()), PrinterButtonSize));
    m_printerButton->layoutSubviews();
}

void KRiPadContentPreviewToolbarController::updateWithPrinter(const std::shared_ptr<GBPrinter> &printer)
{
    // Asking for the view loads it if needed, so viewDidLoad() has had its chance to make the
    // button before the update.
    view();
    if (m_printerButton) {
        // Print needs a printer, its availability and the toolbar's own permission; a null printer
        // disables it.
        m_printerButton->setPrintEnabled(printer && printer->isAvailable() && isPrintEnabled());
        m_printerButton->updateWithPrinter(printer);
    }
    layoutViews();
}

void KRiPadContentPreviewToolbarController::setPrintButtonTitle(const QString &title)
{
    KRContentPreviewToolbarControllerBase::setPrintButtonTitle(title);
    if (m_printerButton) {
        m_printerButton->setPrintButtonTitle(title);
        layoutViews();
    }
}

View *KRiPadContentPreviewToolbarController::holderView() const
{
    return m_printerButton;
}

bool KRiPadContentPreviewToolbarController::isHighlighted() const
{
    return m_printerButton && m_printerButton->forceHighlighted();
}

void KRiPadContentPreviewToolbarController::setHighlighted(bool highlighted)
{
    if (m_printerButton)
        m_printerButton->setForceHighlighted(highlighted);
}

void KRiPadContentPreviewToolbarController::selectPrinter()
{
    // Cleared before the notification, so that a handler does not take this tap for an earlier
    // pull.
    m_gestureRecognizerInitiatedPrinterSelection.clear();
    notifyRequiresPrinterSelection();
}

void KRiPadContentPreviewToolbarController::pan(GestureRecognizer *recognizer)
{
    if (!recognizer)
        return;
    if (recognizer->state() == GestureRecognizer::State::Began) {
        // Stored before the notification, so that a handler can already read which pull started
        // the request.
        m_gestureRecognizerInitiatedPrinterSelection = recognizer;
        notifyRequiresPrinterSelection();
        return;
    }
    auto *pull = qobject_cast<PanGestureRecognizer *>(recognizer);
    // Later states, including the end of the pull, go to the presented sheet; while there is none
    // they are dropped.
    if (auto *sheet = KRPseudoModalViewControllerAdditions::presentingPseudoViewController(); sheet && pull)
        sheet->handleGesture(pull);
}
