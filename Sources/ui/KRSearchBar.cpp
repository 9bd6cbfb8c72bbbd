#include "KRSearchBar.h"

#include "KRTextField.h"

#include "platform/Bundle.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"

namespace {
constexpr qreal kSearchBarMargin = 8;
constexpr qreal kCancelWidth = 70;
} // namespace

KRSearchBar::KRSearchBar(const QRectF &frame)
    : View(frame)
{
    setBackgroundColor(QColor(201, 201, 206));
    m_textField = new KRTextField();
    m_textField->setBorderStyle(platform::ui::TextField::BorderStyle::RoundedRect);
    m_textField->setClearButtonMode(platform::ui::TextField::ViewMode::WhileEditing);
    m_textField->setReturnKeyType(platform::ui::TextField::ReturnKeyType::Search);
    m_textField->setTextInsets(platform::ui::EdgeInsets(8, 0, 8, 0));
    m_textField->setDelegate(this);
    m_textField->addTarget(
        [this](platform::ui::Control *) {
            if (m_delegate)
                m_delegate->searchBarTextDidChange(this, text());
        },
        platform::ui::Control::EditingChanged);
    m_cancelButton = new platform::ui::Button(platform::ui::Button::Type::System);
    m_cancelButton->setTitle(platform::localizedString(QStringLiteral("cCancel")));
    m_cancelButton->setTitleColor(QColor(0, 122, 255));
    m_cancelButton->setHidden(true);
    m_cancelButton->addTarget(
        [this](platform::ui::Control *) {
            if (m_delegate)
                m_delegate->searchBarCancelButtonClicked(this);
        },
        platform::ui::Control::TouchUpInside);
    addSubview(m_textField);
    addSubview(m_cancelButton);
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

void KRSearchBar::setShowsCancelButton(bool shows, bool animated)
{
    if (shows == m_showsCancelButton)
        return;
    m_showsCancelButton = shows;
    m_cancelButton->setHidden(!shows);
    setNeedsLayout();
    if (animated)
        platform::ui::Animation::animate(platform::ui::Animation::DefaultDuration, [this] { layoutIfNeeded(); });
    else
        layoutIfNeeded();
}

void KRSearchBar::layoutSubviews()
{
    View::layoutSubviews();
    const QRectF b = bounds();
    const qreal fieldHeight = std::max<qreal>(0, b.height() - 2 * kSearchBarMargin);
    qreal right = b.right() - kSearchBarMargin;
    if (m_showsCancelButton) {
        m_cancelButton->setFrame(QRectF(b.right() - kCancelWidth, b.top(), kCancelWidth, b.height()));
        right = b.right() - kCancelWidth;
    }
    m_textField->setFrame(
        QRectF(b.left() + kSearchBarMargin, b.top() + kSearchBarMargin, std::max<qreal>(0, right - b.left() - kSearchBarMargin), fieldHeight));
}

std::optional<bool> KRSearchBar::textFieldShouldReturn(platform::ui::TextField *)
{
    if (m_delegate)
        m_delegate->searchBarSearchButtonClicked(this);
    return false;
}
