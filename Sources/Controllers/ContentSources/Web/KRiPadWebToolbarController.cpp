/*
 * Lays out and runs a one-row browser toolbar with back and forward buttons, an address field, a
 * search field and a print button. Starting to edit either field dims the page below the bar and
 * reshapes the two fields; ending it undoes both. Typing in the address field also opens a popover
 * of remembered addresses. Most clean-up hangs on the end of editing, so several methods only make
 * a field resign and leave the rest to textFieldDidEndEditing(). Searches, printing and cancelled
 * edits are passed to the delegate, if there is one.
 */
#include "KRiPadWebToolbarController.h"

#include "KRWebURLPrompter.h"

#include "Sources/ui/KRPopoverBackgroundView.h"
#include "Sources/ui/KRTextField.h"
#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/ViewControllerUIAdditions.h"

#include "foundation/GBSystemVersion.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/PopoverController.h"

#include <QtWidgets/QLineEdit>

using platform::ui::Animation;
using platform::ui::TextField;
using platform::ui::View;

namespace {

constexpr unsigned iPadToolbarFlexibleWidth = 2;
// The masks are bits and combine with |: 2 | 16 is 18, which still contains the flexible width
// bit.
constexpr unsigned iPadToolbarFlexibleSize = 2 | 16;
constexpr unsigned iPadToolbarFixedLeft = 4;
constexpr unsigned iPadToolbarFixedRight = 1;

} // namespace

KRiPadWebToolbarController::KRiPadWebToolbarController() = default;

KRiPadWebToolbarController::~KRiPadWebToolbarController()
{
    // Once added to a view, the field and the button have a parent that deletes them. Their
    // accessors can also create them without the view ever loading; they then have no parent and
    // must be deleted here.
    if (m_searchTextField && !m_searchTextField->parent())
        delete m_searchTextField.data();
    if (m_printButton && !m_printButton->parent())
        delete m_printButton.data();
}

qreal KRiPadWebToolbarController::topOffset()
{
    // Extra space at the top of the bar from version 70000 on: 70000 gives 20, 69999 gives 0.
    return GBSystemVersion::version() >= 70000 ? 20 : 0;
}

TextField *KRiPadWebToolbarController::makeAddressTextField()
{
    auto *field = new KRTextField();
    field->setKeyboardType(TextField::KeyboardType::URL);
    field->setReturnKeyType(TextField::ReturnKeyType::Go);
    field->setPlaceholder(platform::localizedString(QStringLiteral("cGoThisAddress")));
    return field;
}

TextField *KRiPadWebToolbarController::searchTextField()
{
    if (!m_searchTextField) {
        m_searchTextField = new KRTextField();
        m_searchTextField->setKeyboardType(TextField::KeyboardType::Default);
        m_searchTextField->setReturnKeyType(TextField::ReturnKeyType::Search);
        m_searchTextField->setPlaceholder(platform::localizedString(QStringLiteral("cGoogle")));
        m_searchTextField->setDelegate(this);
        // Click focus keeps the Tab key from moving into the field, which would start an edit, dim
        // the page and rearrange the bar.
        m_searchTextField->lineEdit()->setFocusPolicy(Qt::ClickFocus);
    }
    return m_searchTextField;
}

platform::ui::Button *KRiPadWebToolbarController::printButton()
{
    if (!m_printButton) {
        m_printButton = new platform::ui::Button(platform::ui::Button::Type::Custom);
        m_printButton->setTitle(platform::localizedString(QStringLiteral("cPrint")));
        // The cast gives null for a builder of another class; the button then keeps its plain
        // look.
        if (auto builder = std::dynamic_pointer_cast<KRUIBuilder>(ViewControllerUIAdditions::UIBuilder(this)))
            builder->setupButton(m_printButton, 1, true);
        // Measured after the title and style are set, since both affect the size. The extra 20 is
        // padding: a fitted width of 60 becomes 80.
        m_printButton->sizeToFit();
        m_printButton->setFrame(QRectF(m_printButton->frame().topLeft(),
            QSizeF(m_printButton->frame().width() + 20, m_printButton->frame().height())));
        m_printButton->addTarget(
            [this](platform::ui::Control *sender) {
                // Editing ends first, so the dimming and the popover are on their way out before
                // the delegate starts to print.
                cancelEditing(sender);
                print();
            },
            platform::ui::Control::TouchUpInside);
        // Stays disabled until setCanPrint(true) is called.
        m_printButton->setEnabled(false);
    }
    return m_printButton;
}

void KRiPadWebToolbarController::viewDidLoad()
{
    KRWebToolbarControllerBase::viewDidLoad();
    const qreal width = platform::Device::current().mainScreenSize().width();
    const qreal height = topOffset() + ToolbarBarHeight;
    view()->setFrame(QRectF(0, 0, width, height));
    view()->setAutoresizingMask(iPadToolbarFlexibleWidth);
    const QImage pattern
        = KRUIBuilder::image(topOffset() > 0 ? QStringLiteral("web-top-bar-ios7") : QStringLiteral("web-top-bar"));
    // Only the top left pixel of the image is used, as one solid colour for the whole bar. Without
    // the image a light grey stands in.
    view()->setBackgroundColor(pattern.isNull() ? QColor::fromRgbF(0.93, 0.93, 0.93, 1) : QColor(pattern.pixel(0, 0)));

    // Centres an item in the part of the bar below the top offset. Half of the offset is already
    // in height / 2 and the other half is added: with an offset of 20, a total height of 64 and an
    // item 31 high, round(16.5) + 10 puts it at 27.
    auto centred = [height](View *item, qreal x) {
        item->setFrame(QRectF(
            QPointF(x, std::round((height - item->frame().height()) / 2) + topOffset() / 2), item->frame().size()));
    };
    platform::ui::Button *back = goBackButton();
    centred(back, 23);
    back->setAutoresizingMask(iPadToolbarFixedLeft);
    view()->addSubview(back);
    platform::ui::Button *forward = goForwardButton();
    centred(forward, back->frame().right() + 21);
    forward->setAutoresizingMask(iPadToolbarFixedLeft);
    view()->addSubview(forward);
    // The print button and the forward button must have their frames before layoutViewsAnimated()
    // runs, as the fields are fitted between them.
    platform::ui::Button *print = printButton();
    centred(print, width - 18 - print->frame().width());
    print->setAutoresizingMask(iPadToolbarFixedRight);
    view()->addSubview(print);

    const auto builder = std::dynamic_pointer_cast<KRUIBuilder>(ViewControllerUIAdditions::UIBuilder(this));
    for (TextField *field : { addressTextField(), searchTextField() }) {
        // Only the height of 31 is final here; position and width are set by layoutViewsAnimated()
        // at the end.
        field->setFrame(QRectF(0, 0, NarrowFieldWidth, 31));
        if (builder) {
            field->setFont(builder->listFontOfSize(17));
            builder->setupTextField(field);
        }
        field->setEnablesReturnKeyAutomatically(true);
        field->setClearButtonMode(TextField::ViewMode::WhileEditing);
        field->setRightViewMode(TextField::ViewMode::Always);
        view()->addSubview(field);
    }
    // The reload button lives inside the address field, so it moves and resizes with it.
    addressTextField()->setRightView(reloadButton());
    updateEncryptionLock();
    layoutViewsAnimated(false);
}

void KRiPadWebToolbarController::viewWillAppear(bool animated)
{
    KRWebToolbarControllerBase::viewWillAppear(animated);
    layoutViewsAnimated(false);
}

void KRiPadWebToolbarController::viewWillDisappear(bool animated)
{
    KRWebToolbarControllerBase::viewWillDisappear(animated);
    // Leads to textFieldDidEndEditing(), which closes the popover and brings back the short
    // address.
    addressTextField()->resignFirstResponder();
}

// Shares the space between the forward and print buttons: one field is narrow, and the other takes
// what is left after a gap of 18. With start 150, end 900 and a narrow width of 200, the idle
// state gives the address 150 to 682 and the search 700 to 900. While searching, the address gets
// 150 to 350 and the search 368 to 900.
void KRiPadWebToolbarController::layoutViewsAnimated(bool animated)
{
    if (!isViewLoaded())
        return;
    const qreal height = view()->bounds().height();
    TextField *address = addressTextField();
    TextField *search = searchTextField();
    const qreal y = topOffset() / 2 + std::round((height - address->frame().height()) / 2);
    const qreal start = goForwardButton()->frame().right() + 26;
    const qreal end = printButton()->frame().left() - 18;
    QRectF addressFrame;
    QRectF searchFrame;
    if (search->isEditing()) {
        addressFrame = QRectF(start, y, NarrowFieldWidth, address->frame().height());
        searchFrame = QRectF(addressFrame.right() + 18, y, end - addressFrame.right() - 18, search->frame().height());
        // The wide field takes the flexible width, so a resized bar stretches that one and the
        // narrow field keeps its size.
        search->setAutoresizingMask(iPadToolbarFlexibleWidth);
        address->setAutoresizingMask(iPadToolbarFixedLeft);
    } else {
        searchFrame = QRectF(end - NarrowFieldWidth, y, NarrowFieldWidth, search->frame().height());
        addressFrame = QRectF(start, y, searchFrame.left() - 18 - start, address->frame().height());
        search->setAutoresizingMask(iPadToolbarFixedRight);
        address->setAutoresizingMask(iPadToolbarFlexibleWidth);
    }
    // The frames are worked out beforehand and captured by value, so the animated and the
    // immediate path end in exactly the same layout.
    const auto place = [address, search, addressFrame, searchFrame] {
        address->setFrame(addressFrame);
        search->setFrame(searchFrame);
    };
    if (animated)
        Animation::animate(EditingAnimationDuration, place);
    else
        place();
}

void KRiPadWebToolbarController::showDimmingLayer()
{
    View *parent = view()->superview();
    // Moving from one field to the other begins a second edit while the layer is still up; the
    // flag keeps it from being added and faded in again.
    if (!parent || m_dimmingShown)
        return;
    m_dimmingShown = true;
    KRWebTranslucentView *dimming = translucentView();
    // The layer starts at the bottom edge of the bar, which leaves the fields and buttons
    // uncovered.
    const qreal top = view()->frame().bottom();
    dimming->setFrame(QRectF(0, top, parent->bounds().width(), parent->bounds().height() - top));
    dimming->setAutoresizingMask(iPadToolbarFlexibleSize);
    parent->addSubview(dimming);
    parent->bringSubviewToFront(dimming);
    dimming->setAlpha(0);
    Animation::animate(EditingAnimationDuration, [dimming] { dimming->setAlpha(1); });
}

void KRiPadWebToolbarController::hideDimmingLayer()
{
    if (!m_dimmingShown)
        return;
    // Cleared before the fade starts, so that an edit begun during the fade can show the layer
    // again.
    m_dimmingShown = false;
    QPointer<KRWebTranslucentView> dimming = translucentView();
    Animation::animate(
        EditingAnimationDuration, [dimming] { dimming->setAlpha(0); },
        [self = QPointer<KRiPadWebToolbarController>(this), dimming](bool) {
            // If the layer was shown again meanwhile, the flag is true and the layer must stay.
            // The guarded pointers cover a toolbar or layer deleted before the animation ends.
            if (self && dimming && !self->m_dimmingShown)
                dimming->removeFromSuperview();
        });
}

void KRiPadWebToolbarController::dismissPopover(bool animated)
{
    if (m_suggestedURLsPopover) {
        m_suggestedURLsPopover->dismissPopoverAnimated(animated);
        // Dropping the popover makes the next typed character build and present a new one.
        m_suggestedURLsPopover.reset();
    }
}

void KRiPadWebToolbarController::textFieldDidBeginEditing(TextField *field)
{
    showDimmingLayer();
    if (field == addressTextField()) {
        // Hides the reload button during the edit, leaving the right end of the field to the clear
        // button.
        field->setRightViewMode(TextField::ViewMode::Never);
        field->setClearButtonMode(TextField::ViewMode::WhileEditing);
        field->setText(localizedAddressText());
        updateEncryptionLock();
    }
    layoutViewsAnimated(true);
}

void KRiPadWebToolbarController::textFieldDidEndEditing(TextField *field)
{
    // When focus has already passed to the other field, the dimming stays.
    if (!addressTextField()->isEditing() && !searchTextField()->isEditing())
        hideDimmingLayer();
    if (field == addressTextField()) {
        dismissPopover(true);
        showShortAddress();
        field->setRightViewMode(TextField::ViewMode::Always);
        updateEncryptionLock();
    }
    layoutViewsAnimated(true);
}

// Accepts every change; the hook serves to notice typing in the address field. The list is not
// narrowed by what was typed: all remembered addresses are set on each change, while the popover
// is presented only once. With none remembered, or no prompter, an open popover is closed.
std::optional<bool> KRiPadWebToolbarController::textFieldShouldChangeCharacters(
    TextField *field, int, int, const QString &)
{
    if (field != addressTextField())
        return true;
    KRWebURLPrompter *prompter = KRWebURLPrompter::defaultPrompter();
    const QList<QUrl> remembered = prompter ? prompter->allURLs() : QList<QUrl>();
    if (remembered.isEmpty()) {
        dismissPopover(true);
        return true;
    }
    URLsTableController()->setSuggestedURLs(remembered);
    if (!m_suggestedURLsPopover) {
        m_suggestedURLsPopover = std::make_unique<KRPopoverController>(
            std::static_pointer_cast<platform::ui::ViewController>(URLsTableController()->shared_from_this()));
        m_suggestedURLsPopover->setPopoverContentSize(QSizeF(SuggestionsPopoverWidth, SuggestionsPopoverHeight));
        m_suggestedURLsPopover->presentPopoverFromRect(field->bounds(), field, platform::ui::PopoverArrowAny, true);
    }
    return true;
}

std::optional<bool> KRiPadWebToolbarController::textFieldShouldReturn(TextField *field)
{
    hideDimmingLayer();
    if (field == addressTextField()) {
        dismissPopover(false);
        // The text must be read before the field resigns, because the end of editing replaces it
        // with the short address.
        updateURLWithAddressFieldText();
        field->resignFirstResponder();
    } else {
        // Copied before resigning, so that nothing done at the end of editing can alter what is
        // searched for.
        const QString text = field->text();
        field->resignFirstResponder();
        if (delegate())
            delegate()->webToolbarControllerDidRequestSearchWithText(this, text);
    }
    layoutViewsAnimated(true);
    return false;
}

void KRiPadWebToolbarController::suggestedURLsTableControllerDidSelectURL(
    KRSuggestedURLsTableController *, const QUrl &URL)
{
    setURL(URL, true, true);
    // Ending the edit also closes the popover the address was picked from.
    addressTextField()->resignFirstResponder();
}

void KRiPadWebToolbarController::cancelEditing(View *)
{
    if (addressTextField()->isEditing()) {
        // Puts the current address back in place of the half-typed text. With no current address
        // there is nothing to restore, and the field is only resigned.
        const QUrl current = URL();
        if (!current.isEmpty())
            setURL(current, true, false);
        addressTextField()->resignFirstResponder();
    }
    if (searchTextField()->isEditing())
        searchTextField()->resignFirstResponder();
    // Sent even if neither field was being edited, for instance on each tap of the print button.
    if (delegate())
        delegate()->webToolbarControllerDidCancelEditing(this);
}

void KRiPadWebToolbarController::setCanPrint(bool canPrint)
{
    KRWebToolbarControllerBase::setCanPrint(canPrint);
    // printButton() creates the button if necessary, so this also works before the view has
    // loaded.
    printButton()->setEnabled(canPrint);
}

void KRiPadWebToolbarController::print()
{
    if (delegate())
        delegate()->webToolbarControllerDidRequestPrint(this);
}

void KRiPadWebToolbarController::didRotateFromInterfaceOrientation(int orientation)
{
    KRWebToolbarControllerBase::didRotateFromInterfaceOrientation(orientation);
    // A visible popover is presented again because rotation may have changed the bounds of the
    // field it points at.
    if (m_suggestedURLsPopover && m_suggestedURLsPopover->isPopoverVisible())
        m_suggestedURLsPopover->presentPopoverFromRect(
            addressTextField()->bounds(), addressTextField(), platform::ui::PopoverArrowAny, true);
}
