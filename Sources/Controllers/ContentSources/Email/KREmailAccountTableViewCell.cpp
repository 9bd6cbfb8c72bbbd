/*
 * Shows one account as a thumbnail, a name and right-aligned information views, here the address.
 * An update replaces the views and lays the row out at once; each later layout pass measures them
 * again and divides the width between name and information. The cell disposes of views it
 * replaces, while weak pointers cover views destroyed elsewhere. setup() must have created the
 * name label before an update or a layout.
 */
#include "KREmailAccountTableViewCell.h"

#include "KREmailAccountUIAdditions.h"

#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <cmath>

using namespace platform::ui;

KREmailAccountTableViewCell::KREmailAccountTableViewCell(Style style, const QString &reuseIdentifier)
    : KRTableViewCell(style, reuseIdentifier)
{
    // A virtual call made during construction does not reach a subclass's override, so the
    // qualified name states which setup() runs.
    KREmailAccountTableViewCell::setup();
}

void KREmailAccountTableViewCell::setup()
{
    KRTableViewCell::setup();
    textLabel()->setHidden(true);
    const auto builder = UIBuilderOrPlain(this);
    const bool tablet = MPUIBuilder::isTablet();
    m_nameLabel = new Label;
    m_nameLabel->setBackgroundColor(Qt::transparent);
    m_nameLabel->setTextColor(builder->greyTextColor());
    m_nameLabel->setFont(builder->boldListFontOfSize(tablet ? 17 : 16));
    // The blurred white comes only from a KRUIBuilder; with another builder, or off tablets, the
    // highlight is plain white.
    auto *styled = qobject_cast<KRUIBuilder *>(builder.get());
    m_nameLabel->setHighlightedTextColor(tablet && styled ? styled->blurredWhiteTextColor() : QColor(Qt::white));
    contentView()->addSubview(m_nameLabel);
}

void KREmailAccountTableViewCell::setThumbnailView(View *view)
{
    // Without this check, setting the same view again would schedule the view in use for deletion.
    if (view == m_thumbnailView)
        return;
    if (m_thumbnailView) {
        m_thumbnailView->removeFromSuperview();
        m_thumbnailView->deleteLater();
    }
    m_thumbnailView = view;
    if (view)
        contentView()->addSubview(view);
}

QList<View *> KREmailAccountTableViewCell::informationViews() const
{
    QList<View *> views;
    for (const auto &view : m_informationViews)
        if (view)
            views.append(view);
    return views;
}

void KREmailAccountTableViewCell::setInformationViews(const QList<View *> &views)
{
    if (views == informationViews())
        return;
    for (const auto &view : std::as_const(m_informationViews)) {
        // Views that are also in the new list are kept; only dropped ones are deleted.
        if (view && !views.contains(view.data())) {
            view->removeFromSuperview();
            view->deleteLater();
        }
    }
    m_informationViews.clear();
    for (View *view : views) {
        m_informationViews.append(view);
        contentView()->addSubview(view);
    }
}

Label *KREmailAccountTableViewCell::addressLabel() const
{
    // Each call makes a new label, which the caller has to hand to the cell.
    auto *label = new Label;
    label->setBackgroundColor(Qt::transparent);
    label->setAutoresizingMask(FlexibleTopMargin | FlexibleBottomMargin);
    std::shared_ptr<MPUIBuilder> builder = MPUIManager::sharedManager().defaultUIBuilder();
    if (!builder)
        builder = UIBuilderOrPlain(this);
    label->setTextColor(builder->lightBlueTextColor());
    label->setHighlightedTextColor(Qt::white);
    return label;
}

View *KREmailAccountTableViewCell::thumbnailImageView(const KREmailAccount &account, bool isActive) const
{
    const QImage image = EmailAccountUIAdditions::thumbnailForUIControlState(account, 0, isActive);
    if (image.isNull())
        return nullptr;
    auto *view = new ImageView;
    view->setImage(image);
    return view;
}

void KREmailAccountTableViewCell::updateWithEmailAccount(const KREmailAccount &account)
{
    // Clearing first keeps a reused row from showing the previous account's address when this
    // account has none.
    setInformationViews({});
    m_nameLabel->setText(account.accountDescription());
    if (!account.address().isEmpty()) {
        Label *address = addressLabel();
        address->setText(account.address());
        setInformationViews({ address });
    }
    // A null view removes the old thumbnail, and the name then starts at the left inset.
    setThumbnailView(thumbnailImageView(account, true));
    layoutSubviews();
}

void KREmailAccountTableViewCell::layoutSubviews()
{
    KRTableViewCell::layoutSubviews();
    Animation::performWithoutAnimation([this] { layoutAccountSubviews(); });
}

void KREmailAccountTableViewCell::layoutAccountSubviews()
{
    const QRectF content = contentView()->bounds();
    QRectF r(content.x() + Inset, content.y(), content.width() - 2 * Inset, content.height());

    if (m_thumbnailView && !m_thumbnailView->isHidden()) {
        m_thumbnailView->setFrame(
            QRectF(r.x(), std::round(r.center().y() - ThumbnailSide / 2), ThumbnailSide, ThumbnailSide));
        // setX moves only the left edge. With content 320 wide, r runs from 8 to 312 at first and
        // from 45 to 312 after the thumbnail.
        r.setX(r.x() + ThumbnailSide + Inset);
    }

    const QList<View *> views = informationViews();
    // The table gives every row its editing style up front; it counts only while the row edits.
    const bool rowEditing = isEditing() || showingDeleteConfirmation();
    const bool showInformation = !rowEditing || editingStyle() == TableViewCell::EditingStyle::None;
    qreal total = 0;
    for (View *view : views) {
        if (!showInformation) {
            view->setHidden(true);
            continue;
        }
        view->sizeToFit();
        total += view->frame().width() + Inset;
    }
    // The total counts one inset per view, which becomes the gap to the name. With r from 45 to
    // 312, a 120 wide address needs 128, so information starts at 184.
    const qreal informationWidth = total < r.width() ? total : r.width();
    QRectF information(r.right() - informationWidth, r.y(), informationWidth, r.height());

    m_nameLabel->sizeToFit();
    const qreal fitted = m_nameLabel->frame().width();
    qreal nameWidth = fitted < r.width() ? fitted : r.width();
    const qreal nameEnd = r.x() + nameWidth;
    const qreal middle = r.center().x();

    // Overlap is settled by who crosses the middle, 178.5 for r from 45 to 312. If both do, each
    // gets half less the inset: round(259 / 2) = 130. If only the name does, it is cut where
    // information starts. If only the information does, it begins one inset after the name: a name
    // ending at 145 moves it to 153.
    if (nameEnd >= information.left()) {
        if (nameEnd > middle && information.left() < middle) {
            const qreal half = std::round(float((r.width() - Inset) * 0.5f));
            nameWidth = half;
            information = QRectF(r.right() - half, r.y(), half, r.height());
        } else if (nameEnd > middle) {
            nameWidth = information.left() - r.x();
        } else if (information.left() < middle) {
            information.setLeft(nameEnd + Inset);
            information.setRight(r.right());
        }
    }
    m_nameLabel->setFrame(QRectF(r.x(), r.y(), nameWidth, r.height()));

    if (!showInformation)
        return;
    const qreal nameMiddle = m_nameLabel->frame().center().y();
    for (View *view : views) {
        if (information.width() <= 0) {
            view->setHidden(true);
            continue;
        }
        view->setHidden(false);
        view->sizeToFit();
        const QSizeF size = view->frame().size();
        QRectF frame;
        // A view wider than the space left is cut to that space; otherwise it sits at the right
        // end, so the first view is the rightmost.
        if (information.width() < size.width())
            frame = QRectF(information.left(), 0, information.width(), size.height());
        else
            frame = QRectF(information.right() - size.width(), 0, size.width(), size.height());
        frame.moveTop(std::round(nameMiddle - size.height() / 2));
        view->setFrame(frame);
        // After a cut view the remaining width is -8, so the views that follow are hidden.
        information.setRight(information.right() - (frame.width() + Inset));
    }
}
