/*
 * Wraps a text field and a cancel button, and turns the field's delegate calls into those of the
 * search bar's delegate. The text lives in the field; the bar itself remembers whether the button
 * is shown. That flag and the bar's width determine the frames, which setShowsCancelButton and
 * layoutSubviews compute with the same two functions, so a layout during a slide agrees with where
 * the slide is going. Edits are reported before the field applies them.
 */
#include "KRSearchBar.h"

#include "KRTextField.h"
#include "KRUIBuilder.h"
#include "MPUIManager.h"

#include "foundation/GBSystemVersion.h"
#include "platform/Bundle.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/ImageView.h"

using platform::ui::roundHalfAway;

KRSearchBar::KRSearchBar(const QRectF &frame)
    : View(frame)
{
    setupSubviews();
}

// The field has the bar as its delegate and must not call back into it once the bar is being
// destroyed.
KRSearchBar::~KRSearchBar()
{
    m_textField->setDelegate(nullptr);
}

void KRSearchBar::setupSubviews()
{
    setClipsToBounds(true);
    const auto builder = UIBuilderOrPlain(this);
    // Within the constructor this virtual call reaches KRSearchBar's own version; a subclass's
    // override first takes effect in layoutSubviews.
    m_textField = new KRTextField(searchTextFieldFrame());
    m_textField->setReturnKeyType(platform::ui::TextField::ReturnKeyType::Search);
    m_textField->setAutoresizingMask(platform::ui::FlexibleWidth);
    m_textField->setContentVerticalAlignment(platform::ui::Control::VerticalAlignment::Center);
    m_textField->setClearButtonMode(platform::ui::TextField::ViewMode::Always);
    m_textField->setLeftViewMode(platform::ui::TextField::ViewMode::Always);
    m_textField->setDelegate(this);
    if (MPUIBuilder::isTablet()) {
        // The tinted tablet background exists just in KRUIBuilder; with another builder the bar is
        // white.
        const auto kr = std::dynamic_pointer_cast<KRUIBuilder>(builder);
        setBackgroundColor(kr ? kr->blurredWhiteTextColor() : QColor(Qt::white));
        m_textField->setFont(builder->defaultFontOfSize(16));
        m_textField->setTextColor(builder->greyTextColor());
    } else {
        setBackgroundColor(Qt::white);
        m_textField->setFont(builder->defaultFontOfSize(14));
        m_textField->setTextColor(QColor::fromRgbF(0.37, 0.37, 0.37));
    }
    auto *lens = new platform::ui::ImageView(
        platform::ResizableImage { platform::NamedImageCache::imageNamed(QStringLiteral("Search_lens")), {} });
    lens->sizeToFit();
    m_textField->setLeftView(lens);
    m_textField->setBackground(KRUIBuilder::stretchableImage(QStringLiteral("Search_field")));
    m_textField->setLeftViewOffset(QPointF(5, 0));
    m_textField->setClearButtonOffset(GBSystemVersion::version() >= 70000 ? QPointF(1, 0) : QPointF(-3, 0));
    m_textField->setTextInsets(platform::ui::EdgeInsets(4, 0, 0, 0)); // left, top, right, bottom
    addSubview(m_textField);
}

QString KRSearchBar::placeholder() const
{
    return m_textField->placeholder();
}

void KRSearchBar::setPlaceholder(const QString &placeholder)
{
    m_textField->setPlaceholder(placeholder);
}

QString KRSearchBar::text() const
{
    return m_textField->text();
}

void KRSearchBar::setText(const QString &text)
{
    m_textField->setText(text.isNull() ? QString() : text);
}

bool KRSearchBar::becomeFirstResponder()
{
    return m_textField->becomeFirstResponder();
}

bool KRSearchBar::resignFirstResponder()
{
    return m_textField->resignFirstResponder();
}

bool KRSearchBar::isFirstResponder() const
{
    return m_textField->isFirstResponder();
}

bool KRSearchBar::canBecomeFirstResponder() const
{
    return m_textField->isEnabled();
}

platform::ui::Button *KRSearchBar::cancelButton()
{
    if (!m_cancelButton) {
        m_cancelButton = new platform::ui::Button(platform::ui::Button::Type::Custom);
        m_cancelButton->setTitle(platform::localizedString(QStringLiteral("cCancel")));
        m_cancelButton->addTarget([this](platform::ui::Control *) { cancel(); }, platform::ui::Control::TouchUpInside);
        if (const auto kr = std::dynamic_pointer_cast<KRUIBuilder>(UIBuilderOrPlain(this)))
            kr->setupButton(m_cancelButton, KRUIBuilder::ButtonStyleGrey, true);
        else
            m_cancelButton->setTitleColor(QColor(0, 122, 255));
        // The width found here is the one the frame functions use from now on; they change the
        // button's height and position but keep its width.
        m_cancelButton->sizeToFit();
        // Invisible until setShowsCancelButton fades it in, so asking for the button early does
        // not show it.
        m_cancelButton->setAlpha(0);
        addSubview(m_cancelButton);
    }
    return m_cancelButton;
}

QRectF KRSearchBar::searchTextFieldFrame() const
{
    // A 320 wide bar gives a field of 305, from 8 to 313. With a shown cancel button 60 wide it is
    // 305 - 79 = 226, ending at 234; the button then spans 244 to 304. A very narrow bar gives a
    // width of 0, not a negative one.
    qreal width = bounds().width() - 15;
    if (m_showsCancelButton && m_cancelButton)
        width -= m_cancelButton->frame().width() + 19;
    return QRectF(8, 8, std::max<qreal>(0, width), MPUIBuilder::isTablet() ? 36 : 28);
}

// Needs the button to exist, so callers create or check it first. On a tablet the button is 4
// lower in height than the field, 32 against 36, and centred on it: the field's middle is at 26,
// so the button starts at 10.
QRectF KRSearchBar::cancelButtonFrameBeside(const QRectF &field) const
{
    const qreal height = field.height() - (MPUIBuilder::isTablet() ? 4 : 0);
    return QRectF(
        field.right() + 10, roundHalfAway(field.center().y() - height / 2), m_cancelButton->frame().width(), height);
}

void KRSearchBar::setShowsCancelButton(bool shows, bool animated)
{
    if (shows == m_showsCancelButton)
        return;
    platform::ui::Button *button = cancelButton();
    // Set before the frames are computed, since searchTextFieldFrame() reads it, and after the
    // button is made, since its width is needed too.
    m_showsCancelButton = shows;
    // The starting place is beside the field as it is now. For a 320 wide bar without the button
    // that is 313 + 10 = 323, outside the bar and clipped, so the button slides in from the right
    // edge; hiding runs the same way back.
    button->setFrame(cancelButtonFrameBeside(m_textField->frame()));
    button->setAlpha(shows ? 0 : 1);
    auto changes = [this, button, shows] {
        const QRectF field = searchTextFieldFrame();
        m_textField->setFrame(field);
        button->setAlpha(shows ? 1 : 0);
        button->setFrame(cancelButtonFrameBeside(field));
    };
    if (animated)
        platform::ui::Animation::animate(platform::ui::Animation::DefaultDuration, changes);
    else
        changes();
}

// Just passes the click on: the text, the focus and the button stay as they are unless the
// delegate changes them.
void KRSearchBar::cancel()
{
    if (m_delegate)
        m_delegate->searchBarCancelButtonClicked(this);
}

void KRSearchBar::layoutSubviews()
{
    View::layoutSubviews();
    // Keeps the field and the button in place when the bar's width changes; frames already in
    // place are left alone so that a running slide is not cut short.
    const QRectF field = searchTextFieldFrame();
    if (m_textField->frame() != field)
        m_textField->setFrame(field);
    if (m_cancelButton && m_cancelButton->frame() != cancelButtonFrameBeside(field))
        m_cancelButton->setFrame(cancelButtonFrameBeside(field));
}

std::optional<bool> KRSearchBar::textFieldShouldBeginEditing(platform::ui::TextField *)
{
    // Without a delegate, or when it gives no answer, editing may begin.
    return m_delegate ? m_delegate->searchBarShouldBeginEditing(this).value_or(true) : true;
}

void KRSearchBar::textFieldDidBeginEditing(platform::ui::TextField *)
{
    if (m_delegate)
        m_delegate->searchBarTextDidBeginEditing(this);
}

std::optional<bool> KRSearchBar::textFieldShouldEndEditing(platform::ui::TextField *)
{
    return m_delegate ? m_delegate->searchBarShouldEndEditing(this).value_or(true) : true;
}

void KRSearchBar::textFieldDidEndEditing(platform::ui::TextField *)
{
    if (m_delegate)
        m_delegate->searchBarTextDidEndEditing(this);
}

std::optional<bool> KRSearchBar::textFieldShouldChangeCharacters(
    platform::ui::TextField *, int location, int length, const QString &replacement)
{
    QString next = text();
    // Builds the text as it will be, with the range held inside the current one: for "cat",
    // location 1, length 5 and replacement "o", the length becomes 2 and the result is "co". The
    // field still holds "cat" while the delegate is called, so the delegate must use the text it
    // is passed, not text().
    const int start = std::clamp(location, 0, int(next.size()));
    next.replace(start, std::clamp(length, 0, int(next.size()) - start), replacement);
    if (m_delegate)
        m_delegate->searchBarTextDidChange(this, next);
    return true;
}

std::optional<bool> KRSearchBar::textFieldShouldClear(platform::ui::TextField *)
{
    // Here too the field still has its old text during the call; returning true then lets it
    // clear.
    if (m_delegate)
        m_delegate->searchBarTextDidChange(this, QString(""));
    return true;
}

std::optional<bool> KRSearchBar::textFieldShouldReturn(platform::ui::TextField *)
{
    if (m_delegate)
        m_delegate->searchBarSearchButtonClicked(this);
    // The key counts as a search request, so the field is told not to handle it as a normal
    // return.
    return false;
}
