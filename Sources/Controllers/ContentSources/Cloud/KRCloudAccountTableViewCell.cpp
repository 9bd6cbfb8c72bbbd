/*
 * Shows an account's logo and name, with its identifier in a label that the cell adds itself.
 * setup creates and styles that label, updateWithAccount fills the views and requests a layout,
 * and the layout gives the identifier the width the name leaves over. While an edit control shows,
 * the label is out of the view hierarchy and only the cell's QPointer still refers to it.
 */
#include "KRCloudAccountTableViewCell.h"

#include "MPAccount.h"

#include "Sources/ui/KRUIBuilder.h"

#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <cmath>

namespace {

std::shared_ptr<KRUIBuilder> cloudAccountCellBuilder()
{
    return KRUIBuilder::initForDeviceIdiom<KRUIBuilder>(KRUIBuilder::currentDeviceIdiom());
}

} // namespace

KRCloudAccountTableViewCell::KRCloudAccountTableViewCell(Style style, const QString &reuseIdentifier)
    : KRTableViewCell(style, reuseIdentifier)
{
    KRCloudAccountTableViewCell::setup();
}

KRCloudAccountTableViewCell::~KRCloudAccountTableViewCell()
{
    // Out of the view hierarchy while editing: nothing else owns it then.
    if (m_addressLabel && !m_addressLabel->superview())
        delete m_addressLabel.data();
}

KRCloudAccountTableViewCell *KRCloudAccountTableViewCell::tableViewCell()
{
    return new KRCloudAccountTableViewCell(Style::Value1, reuseIdentifierForClass<KRCloudAccountTableViewCell>());
}

void KRCloudAccountTableViewCell::setup()
{
    KRTableViewCell::setup();
    const auto builder = cloudAccountCellBuilder();
    const bool tablet = MPUIBuilder::isTablet();
    // A repeated setup restyles the existing label instead of adding a second one.
    if (!m_addressLabel) {
        m_addressLabel = new platform::ui::Label();
        contentView()->addSubview(m_addressLabel);
    }
    m_addressLabel->setBackgroundColor(Qt::transparent);
    m_addressLabel->setAutoresizingMask(platform::ui::FlexibleTopMargin | platform::ui::FlexibleBottomMargin);
    m_addressLabel->setLineBreakMode(platform::ui::LineBreakMode::TruncateTail);
    m_addressLabel->setTextAlignment(platform::ui::TextAlignment::Right);
    m_addressLabel->setTextColor(builder->lightBlueTextColor());
    m_addressLabel->setHighlightedTextColor(tablet ? builder->blurredWhiteTextColor() : QColor(Qt::white));
    m_addressLabel->setFont(builder->listFontOfSize(tablet ? 17 : 16));
    platform::ui::Label *text = textLabel();
    text->setBackgroundColor(Qt::transparent);
    text->setTextColor(tablet ? builder->greyTextColor() : QColor(Qt::black));
    text->setFont(builder->boldListFontOfSize(tablet ? 17 : 16));
    text->setHighlightedTextColor(tablet ? builder->blurredWhiteTextColor() : QColor(Qt::white));
}

void KRCloudAccountTableViewCell::updateWithAccount(const MPAccount &account)
{
    imageView()->setImage(account.smallLogo());
    textLabel()->setText(account.displayName());
    // The QPointer turns null if the label is destroyed along with its parent view, hence the test
    // here and in the other methods.
    if (m_addressLabel)
        m_addressLabel->setText(account.accountIdentifier());
    setNeedsLayout();
}

void KRCloudAccountTableViewCell::setEditing(bool editing, bool animated)
{
    KRTableViewCell::setEditing(editing, animated);
    setSelectionStyle(editing ? SelectionStyle::None : SelectionStyle::Blue);
}

// The address is a label of the cell's own: it turns light with the row, as the row's title does.
void KRCloudAccountTableViewCell::setSelected(bool selected, bool animated)
{
    KRTableViewCell::setSelected(selected, animated);
    // Copies the title's resulting state, not the argument, so both labels agree even when the row
    // is deselected but still highlighted.
    if (m_addressLabel)
        m_addressLabel->setHighlighted(textLabel()->isHighlighted());
}

void KRCloudAccountTableViewCell::setHighlighted(bool highlighted, bool animated)
{
    KRTableViewCell::setHighlighted(highlighted, animated);
    if (m_addressLabel)
        m_addressLabel->setHighlighted(textLabel()->isHighlighted());
}

void KRCloudAccountTableViewCell::layoutSubviews()
{
    // Keeps the labels from sliding when the layout falls inside an animation, such as an animated
    // switch to editing.
    platform::ui::Animation::performWithoutAnimation([this] { layoutWithoutAnimation(); });
}

void KRCloudAccountTableViewCell::layoutWithoutAnimation()
{
    // The base layout comes first: the image view's frame is read below.
    KRTableViewCell::layoutSubviews();
    QRectF work = contentView()->bounds();
    // Leaves 8 points at the left: bounds 320 wide give an area that starts at 8 and is 312 wide.
    work.translate(8, 0);
    work.setWidth(work.width() - 8);
    platform::ui::Label *text = textLabel();
    text->sizeToFit();
    qreal freeWidth = work.width();
    // Without a logo the title keeps the base's position and the free width stays that of the
    // whole area.
    if (!imageView()->image().image.isNull()) {
        QRectF frame = text->frame();
        frame.moveLeft(imageView()->frame().right() + 8);
        frame.moveTop(std::round(work.top() + (work.height() - frame.height()) / 2));
        text->setFrame(frame);
        // With a width of 312, a title at 48 and 100 wide leaves 312 - 48 - 100 - 8 = 156 for the
        // address.
        freeWidth = work.width() - frame.left() - frame.width() - 8;
    }
    if (!m_addressLabel)
        return;
    // An insert or delete control is shown.
    if (isEditing() && editingStyle() != EditingStyle::None) {
        // The next layout without an edit control adds the label back.
        m_addressLabel->removeFromSuperview();
        return;
    }
    if (m_addressLabel->superview() != contentView())
        contentView()->addSubview(m_addressLabel);
    m_addressLabel->sizeToFit();
    QRectF frame = m_addressLabel->frame();
    // A title 300 wide would leave 312 - 48 - 300 - 8 = -44, so the width is held at 0 or more.
    frame.setWidth(std::max<qreal>(0, std::min(frame.width(), freeWidth)));
    // moveRight keeps the size, so the width has to be final by now; in bounds 320 wide the right
    // edge lands at 312.
    frame.moveRight(contentView()->bounds().right() - 8);
    frame.moveTop(std::round((contentView()->bounds().height() - frame.height()) / 2));
    m_addressLabel->setFrame(frame);
}
