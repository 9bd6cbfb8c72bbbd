/*
 * Moves the phone's address bar between a resting and an editing state, told apart by m_editing.
 * textFieldShouldBeginEditing enters editing: it lays the dimming view under the bar, widens the
 * field and asks the delegate for a cancel button. endEditing undoes this and is reached from the
 * Return key, a picked suggestion and cancelEditing. The suggestion list waits in the dimming view
 * at alpha 0 until a typed change fades it in. Animation completions test m_editing again, because
 * the state can flip while they run.
 */
#include "KRiPhoneWebToolbarController.h"

#include "KRWebURLPrompter.h"

#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/ViewControllerUIAdditions.h"

#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Window.h"

using platform::ui::Animation;
using platform::ui::TextField;
using platform::ui::View;

namespace {

constexpr unsigned iPhoneToolbarFlexibleWidth = 2;
// The masks are bit sets: 2 | 16 is 18, so this one contains the flexible width bit as well.
constexpr unsigned iPhoneToolbarFlexibleSize = 2 | 16;
constexpr unsigned iPhoneToolbarFixedLeft = 4;

} // namespace

KRiPhoneWebToolbarController::KRiPhoneWebToolbarController() = default;

unsigned KRiPhoneWebToolbarController::supportedInterfaceOrientations() const
{
    return 26;
}

QRectF KRiPhoneWebToolbarController::addressFrame(bool editing) const
{
    // The cast lets this const method reach view() and goForwardButton(); it only reads their
    // geometry.
    auto *self = const_cast<KRiPhoneWebToolbarController *>(this);
    const qreal width = self->view()->bounds().width();
    const qreal height = 28;
    // Centres the field in the bar: (44 - 28) / 2 gives y = 8.
    const qreal y = std::round((ToolbarHeight - height) / 2);
    if (editing)
        return QRectF(9, y, width - 18, height);
    // At rest the field starts 12 after the forward button, so that button needs its frame first.
    // On a bar 320 wide with the button ending at 80, left is 92 and the width 219. The right edge
    // is then 311, the same as while editing (9 + 302), so only the left edge moves in the
    // animation.
    const qreal left = self->goForwardButton()->frame().right() + 12;
    return QRectF(left, y, width - 9 - left, height);
}

void KRiPhoneWebToolbarController::viewDidLoad()
{
    KRWebToolbarControllerBase::viewDidLoad();
    const qreal width = platform::Device::current().mainScreenSize().width();
    view()->setFrame(QRectF(0, 0, width, ToolbarHeight));
    view()->setAutoresizingMask(iPhoneToolbarFlexibleWidth);
    const auto builder = ViewControllerUIAdditions::UIBuilder(this);
    // The builder may be null; the bar then keeps the plain look set up here.
    if (builder)
        builder->setupHolderView(view());

    platform::ui::Button *back = goBackButton();
    back->setFrame(QRectF(QPointF(10, std::round((ToolbarHeight - back->frame().height()) / 2)), back->frame().size()));
    back->setAutoresizingMask(iPhoneToolbarFixedLeft);
    view()->addSubview(back);
    platform::ui::Button *forward = goForwardButton();
    // Placed from the back button's right edge, so the back button must have its frame by now.
    forward->setFrame(
        QRectF(QPointF(back->frame().right() + 14, std::round((ToolbarHeight - forward->frame().height()) / 2)),
            forward->frame().size()));
    forward->setAutoresizingMask(iPhoneToolbarFixedLeft);
    view()->addSubview(forward);

    m_addressView = new View();
    // addressFrame() reads the forward button's frame and the bar's width, so both are set above.
    m_addressView->setFrame(addressFrame(false));
    m_addressView->setAutoresizingMask(iPhoneToolbarFlexibleWidth);
    view()->addSubview(m_addressView);
    m_addressBackground = new platform::ui::ImageView(platform::ResizableImage {
        KRUIBuilder::image(QStringLiteral("browser-toolbar-search-bg-normal")), QMarginsF(2, 0, 2, 0) });
    m_addressBackground->setFrame(m_addressView->bounds());
    m_addressBackground->setAutoresizingMask(iPhoneToolbarFlexibleSize);
    m_addressView->addSubview(m_addressBackground);

    TextField *field = addressTextField();
    // Inset by 5 on each side and 2 shorter than its holder: in the 28 high address view the field
    // is 26 high.
    field->setFrame(QRectF(5, 0, m_addressView->bounds().width() - 10, m_addressView->bounds().height() - 2));
    field->setAutoresizingMask(iPhoneToolbarFlexibleSize);
    field->setKeyboardType(TextField::KeyboardType::URL);
    field->setReturnKeyType(TextField::ReturnKeyType::Go);
    // The same hint as the tablet's address field: an empty field says what it is for.
    field->setPlaceholder(platform::localizedString(QStringLiteral("cGoThisAddress")));
    field->setEnablesReturnKeyAutomatically(true);
    field->setClearButtonMode(TextField::ViewMode::WhileEditing);
    // The reload button takes the field's right side at rest; editing hides it and endEditing
    // brings it back.
    field->setRightView(reloadButton());
    field->setRightViewMode(TextField::ViewMode::Always);
    if (builder)
        builder->setupTextField(field);
    m_addressView->addSubview(field);
    updateEncryptionLock();

    m_separatorView = new View(QRectF(0, ToolbarHeight - 2, width, 2));
    m_separatorView->setBackgroundColor(QColor::fromRgbF(0.84, 0.84, 0.84, 1));
    m_separatorView->setAutoresizingMask(iPhoneToolbarFlexibleWidth);
    view()->addSubview(m_separatorView);

    View *list = URLsTableController()->view();
    list->setFrame(translucentView()->bounds());
    list->setAutoresizingMask(iPhoneToolbarFlexibleSize);
    // Alpha 0 is also the mark showSuggestions() goes by to tell that the list is not showing yet.
    list->setAlpha(0);
    translucentView()->addSubview(list);
}

std::optional<bool> KRiPhoneWebToolbarController::textFieldShouldBeginEditing(TextField *)
{
    // Without a superview there is nowhere to put the dimming view, but editing still begins.
    if (View *parent = view()->superview()) {
        KRWebTranslucentView *dimming = translucentView();
        // The dimming view covers what is left below the bar: with the bar ending at 64 in a
        // parent 480 high, it starts at 64 and is 416 high.
        const qreal top = view()->frame().bottom();
        dimming->setFrame(QRectF(0, top, parent->bounds().width(), parent->bounds().height() - top));
        dimming->setAutoresizingMask(iPhoneToolbarFlexibleSize);
        // It may still be attached from an earlier call; then it is only resized and raised.
        if (dimming->superview() != parent)
            parent->addSubview(dimming);
        parent->bringSubviewToFront(dimming);
    }
    // A repeated call while editing stops at laying out the dimming view: it starts no second
    // animation and asks for no second cancel button.
    if (!m_editing) {
        m_editing = true;
        TextField *field = addressTextField();
        m_addressBackground->setHighlighted(true);
        field->setRightViewMode(TextField::ViewMode::Never);
        field->setClearButtonMode(TextField::ViewMode::Never);
        // Called after m_editing has changed, so isEditingAddress() already answers true.
        updateEncryptionLock();
        Animation::animate(
            EditingAnimationDuration,
            [this] {
                m_addressView->setFrame(addressFrame(true));
                goBackButton()->setAlpha(0);
                goForwardButton()->setAlpha(0);
            },
            [self = QPointer<KRiPhoneWebToolbarController>(this)](bool finished) {
                // The toolbar may be gone, or editing over, before the widening ends; in either
                // case the field must not be put back into its editing look.
                if (!self || !finished || !self->m_editing)
                    return;
                TextField *edited = self->addressTextField();
                edited->setClearButtonMode(TextField::ViewMode::WhileEditing);
                edited->setRightViewMode(TextField::ViewMode::Never);
                edited->setText(self->localizedAddressText());
            });
        if (delegate())
            delegate()->webToolbarControllerRequestSetupCancelButton(this);
    }
    return true;
}

// The typed text is not examined: the list is not filtered by it, and the change is let through.
std::optional<bool> KRiPhoneWebToolbarController::textFieldShouldChangeCharacters(
    TextField *, int, int, const QString &)
{
    showSuggestions();
    return true;
}

void KRiPhoneWebToolbarController::showSuggestions()
{
    KRWebURLPrompter *prompter = KRWebURLPrompter::defaultPrompter();
    const QList<QUrl> remembered = prompter ? prompter->allURLs() : QList<QUrl>();
    View *list = URLsTableController()->view();
    // A missing prompter counts as nothing remembered. A visible list is left alone, so it is
    // filled once per editing session; endEditing() sets alpha back to 0 and makes it ready for
    // the next.
    if (remembered.isEmpty() || list->alpha() > 0)
        return;
    URLsTableController()->setSuggestedURLs(remembered);
    Animation::animate(EditingAnimationDuration, [list] { list->setAlpha(1); });
}

std::optional<bool> KRiPhoneWebToolbarController::textFieldShouldReturn(TextField *)
{
    // endEditing() does not set the field's text itself, and m_editing is already false when the
    // address is applied.
    endEditing();
    updateURLWithAddressFieldText();
    return false;
}

void KRiPhoneWebToolbarController::endEditing()
{
    // Makes a second call harmless, with no repeated animation or delegate message.
    if (!m_editing)
        return;
    // Cleared before the field resigns, so a call that comes back here from resigning ends at the
    // guard above.
    m_editing = false;
    m_addressBackground->setHighlighted(false);
    TextField *field = addressTextField();
    field->resignFirstResponder();
    updateEncryptionLock();
    Animation::animate(
        EditingAnimationDuration,
        [this] {
            m_addressView->setFrame(addressFrame(false));
            goBackButton()->setAlpha(1);
            goForwardButton()->setAlpha(1);
        },
        [self = QPointer<KRiPhoneWebToolbarController>(this)](bool finished) {
            // If editing began again during the shrinking, the reload button stays hidden.
            if (self && finished && !self->m_editing)
                self->addressTextField()->setRightViewMode(TextField::ViewMode::Always);
        });
    // Done outside the animation, so the list disappears at once instead of fading with the bar.
    URLsTableController()->view()->setAlpha(0);
    translucentView()->removeFromSuperview();
    if (delegate())
        delegate()->webToolbarControllerRequestRemoveCancelButton(this);
}

void KRiPhoneWebToolbarController::cancelEditing(View *)
{
    // The current URL is set again before editing closes; when it is empty, this step is skipped.
    // The delegate is told of the cancel even if no editing was going on, since only endEditing()
    // has the guard.
    const QUrl current = URL();
    if (!current.isEmpty())
        setURL(current, true, false);
    endEditing();
    if (delegate())
        delegate()->webToolbarControllerDidCancelEditing(this);
}

void KRiPhoneWebToolbarController::suggestedURLsTableControllerDidSelectURL(
    KRSuggestedURLsTableController *, const QUrl &URL)
{
    // Unlike the Return key, a picked suggestion is applied while m_editing is still true, and
    // editing closes afterwards.
    setURL(URL, true, true);
    endEditing();
}

void KRiPhoneWebToolbarController::suggestedURLsTableControllerDidScroll(KRSuggestedURLsTableController *)
{
    // Only the focus is given up: m_editing stays true, so the list and the wide field remain
    // while the user scrolls.
    addressTextField()->resignFirstResponder();
}
