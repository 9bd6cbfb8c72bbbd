/*
 * Drives the choice of a sheet: a holder is made for the workbook, reusing the web view kept on
 * the document info if there is one. When the content loads, its web view is stored on the
 * document info and Done is enabled; a failed load disables it. Done only tells the delegate,
 * which decides what follows.
 */
#include "KRTabSelectionViewController.h"

#include "KRPreviewHolderDocumentController.h"

#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/ViewControllerUIAdditions.h"
#include "documents/DocumentInfos/KRDocumentInfoWebView.h"

#include "documents/Spooling/KRDocumentSpoolGenerator.h"
#include "platform/Bundle.h"
#include "platform/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"

#include <QtCore/QPointer>

// No print info is given here; resetPreviewHolderForDocumentInfo() supplies the default everyday
// profile to the holder it makes.
KRTabSelectionViewController::KRTabSelectionViewController(const QList<KRDocumentInfoPtr> &documentInfos)
    : KRContentPreviewHolderController(documentInfos, nullptr)
{ }

KRTabSelectionViewController::~KRTabSelectionViewController() = default;

KRTabSelectionViewControllerDelegate *KRTabSelectionViewController::tabSelectionDelegate() const
{
    // Null when the delegate is of another type, and done() then does nothing.
    return dynamic_cast<KRTabSelectionViewControllerDelegate *>(delegate());
}

KRDocumentInfoPtr KRTabSelectionViewController::documentInfo() const
{
    const auto documents = documentInfos();
    return documents.isEmpty() ? nullptr : documents.last();
}

std::shared_ptr<KRPreviewHolderDocumentController> KRTabSelectionViewController::previewHolderDocumentController() const
{
    // Null when there is no holder or it is of another class.
    return std::dynamic_pointer_cast<KRPreviewHolderDocumentController>(previewHolderController());
}

void KRTabSelectionViewController::done()
{
    if (auto *owner = tabSelectionDelegate())
        owner->tabSelectionViewControllerDidFinish(this);
}

// The argument is ignored: the holder gets the whole list, and the kept view is looked up for the
// last document in it.
KRPreviewHolderControllerPtr KRTabSelectionViewController::resetPreviewHolderForDocumentInfo(const KRDocumentInfoPtr &)
{
    auto holder = std::make_shared<KRPreviewHolderDocumentController>(
        documentInfos(), GBPrintInfo::defaultEverydayProfilePrintInfo());
    // The view left on the sheet chosen before comes back as it was, without a reload.
    const KRDocumentInfoPtr document = documentInfo();
    if (auto *kept = document ? qobject_cast<KRWebView *>(KRDocumentInfoWebView::webView(*document)) : nullptr)
        holder->installWebView(kept);
    // The kept view is installed first, so the holder already has it when it is shown.
    showPreviewHolder(holder);
    update();
    return previewHolderController();
}

void KRTabSelectionViewController::showPreviewHolder(KRPreviewHolderControllerPtr holder)
{
    KRContentPreviewHolderController::showPreviewHolder(std::move(holder));
    // Behind the bar.
    if (const auto shown = previewHolderController(); shown && isViewLoaded())
        view()->insertSubview(shown->view(), 0);
}

void KRTabSelectionViewController::viewDidLoad()
{
    KRContentPreviewHolderController::viewDidLoad();
    // The block may run after the controller is gone, which the guarded pointer detects.
    const QPointer<KRTabSelectionViewController> self(this);
    platform::RunLoop::main()->perform([self] {
        if (!self)
            return;
        const auto holder = self->previewHolderDocumentController();
        // Reads the holder's state instead of waiting for a callback, so content that is already
        // loaded, as a kept web view may be, enables Done as well.
        self->setDoneButtonEnabled(holder && holder->isContentLoaded() && !holder->isErrorViewInstalled());
    });
}

void KRTabSelectionViewController::viewWillAppear(bool animated)
{
    KRContentPreviewHolderController::viewWillAppear(animated);
    // Spools made from another sheet go: the preview and the print render the sheet chosen now.
    KRDocumentSpoolGenerator::resetCacheForDocumentInfo(documentInfo());
}

void KRTabSelectionViewController::previewHolderControllerDidLoadContent(KRPreviewHolderController *holder)
{
    // For a holder of another class the cast gives null: no web view is kept, but Done is still
    // enabled.
    const auto documentHolder = dynamic_cast<KRPreviewHolderDocumentController *>(holder);
    if (const KRDocumentInfoPtr document = documentInfo(); document && documentHolder)
        KRDocumentInfoWebView::setWebView(*document, documentHolder->webView());
    setDoneButtonEnabled(true);
    KRContentPreviewHolderController::previewHolderControllerDidLoadContent(holder);
}

void KRTabSelectionViewController::previewHolderControllerDidFailLoadContent(
    KRPreviewHolderController *holder, const platform::ErrorPtr &error)
{
    setDoneButtonEnabled(false);
    KRContentPreviewHolderController::previewHolderControllerDidFailLoadContent(holder, error);
}

bool KRTabSelectionViewController::doneButtonEnabled() const
{
    // Once the button exists its own state counts; before that, the remembered one.
    return m_doneButton ? m_doneButton->isEnabled() : m_doneButtonEnabled;
}

void KRTabSelectionViewController::setDoneButtonEnabled(bool enabled)
{
    // Remembered even without a button, since loading can end before addDoneButton() runs, which
    // then applies this value.
    m_doneButtonEnabled = enabled;
    if (m_doneButton)
        m_doneButton->setEnabled(enabled);
}

platform::ui::Button *KRTabSelectionViewController::addDoneButton(platform::ui::View *bar)
{
    auto *button = new platform::ui::Button(platform::ui::Button::Type::Custom);
    // With no builder of this type the button keeps its unstyled look.
    if (const auto builder = std::dynamic_pointer_cast<KRUIBuilder>(ViewControllerUIAdditions::UIBuilder(this)))
        builder->setupButton(button, KRUIBuilder::ButtonStyleBlue);
    button->addTarget([this](platform::ui::Control *) { done(); }, platform::ui::Control::TouchUpInside);
    button->setTitle(platform::localizedString(QStringLiteral("cDone")));
    button->setEnabled(m_doneButtonEnabled);
    bar->addSubview(button);
    // Held as a QPointer, so it turns null by itself when the button is destroyed.
    m_doneButton = button;
    return button;
}
