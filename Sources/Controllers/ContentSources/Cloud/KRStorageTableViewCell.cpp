/*
 * Fills and lays out a list row for a folder, a file or an item that is neither.
 * updateWithTableViewItem() sets what both kinds of device share, then lets the phone or tablet
 * method choose the colours and, on phones, the size text. layoutSubviews() splits in the same way
 * after the base layout. The attachment badge is set separately by its count, exists only while
 * that count is above zero, and takes its room from the name label.
 */
#include "KRStorageTableViewCell.h"

#include "KRDocumentStorageTableViewItem.h"
#include "MPCloudStorageFile.h"
#include "MPCloudStorageFolder.h"

#include "Sources/Controllers/ContentSources/Message/KRNumberOfAttachmentsView.h"
#include "Sources/ui/KRUIBuilder.h"

#include "foundation/NumberExtension.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <cmath>

namespace {

std::shared_ptr<KRUIBuilder> storageCellBuilder()
{
    return KRUIBuilder::initForDeviceIdiom<KRUIBuilder>(KRUIBuilder::currentDeviceIdiom());
}

platform::ui::ImageView *storageCheckMarkView(bool checked)
{
    auto *view = new platform::ui::ImageView();
    view->setImage(KRUIBuilder::image(checked ? QStringLiteral("Check_Filled") : QStringLiteral("Check_empty")));
    view->sizeToFit();
    return view;
}

} // namespace

KRStorageTableViewCell::KRStorageTableViewCell(Style style, const QString &reuseIdentifier)
    : KRTableViewCell(style, reuseIdentifier)
{
    // Cutting the middle keeps both the start of a long name and its extension readable.
    textLabel()->setLineBreakMode(platform::ui::LineBreakMode::TruncateMiddle);
    // During construction a subclass's override of setup() cannot run; the qualified call makes
    // that plain.
    KRStorageTableViewCell::setup();
}

KRStorageTableViewCell::~KRStorageTableViewCell() = default;

void KRStorageTableViewCell::setup()
{
    KRTableViewCell::setup();
    textLabel()->setBackgroundColor(Qt::transparent);
    if (MPUIBuilder::isTablet()) {
        textLabel()->setFont(storageCellBuilder()->boldListFontOfSize(17));
        textLabel()->setHighlightedTextColor(Qt::white);
    }
}

void KRStorageTableViewCell::setNumberOfAttachments(quint64 count)
{
    if (count == m_numberOfAttachments)
        return;
    m_numberOfAttachments = count;
    // Going from 0 to 3 creates the badge, 3 to 5 reuses it, and 5 to 0 deletes it.
    if (count > 0) {
        if (!m_numberOfAttachmentsView)
            m_numberOfAttachmentsView = KRNumberOfAttachmentsView::numberOfAttachmentsView();
        contentView()->addSubview(m_numberOfAttachmentsView);
        m_numberOfAttachmentsView->setNumberOfAttachments(count);
    } else if (m_numberOfAttachmentsView) {
        m_numberOfAttachmentsView->removeFromSuperview();
        // The QPointer turns null with the deletion, which is how the layout methods and the next
        // non-zero count know that there is no badge.
        delete m_numberOfAttachmentsView.data();
    }
    setNeedsLayout();
}

void KRStorageTableViewCell::updateWithTableViewItem(const KRDocumentStorageTableViewItem &item)
{
    imageView()->setImage(item.thumbnail());
    const MPCloudStorageItemPtr &storageItem = item.storageItem();
    MPCloudStorageFolder *folder = storageItem ? storageItem->container() : nullptr;
    if (folder) {
        const qint64 documents = folder->numberOfChildDocuments();
        const QString name = storageItem->humanReadableName();
        textLabel()->setText(documents != 0 ? QStringLiteral("%1 (%2)").arg(name).arg(documents) : name);
        // While editing, files are being chosen, so a folder row neither highlights nor shows the
        // arrow for opening it.
        setSelectionStyle(isEditing() ? SelectionStyle::None : SelectionStyle::Blue);
        setAccessoryType(isEditing() ? AccessoryType::None : AccessoryType::DisclosureIndicator);
        // A row that showed a file before may still carry its check mark.
        setAccessoryView(nullptr);
    } else {
        setAccessoryType(AccessoryType::None);
        textLabel()->setText(storageItem ? storageItem->humanReadableName() : QString());
        if (storageItem && dynamic_cast<MPCloudStorageFile *>(storageItem.get())) {
            // The check mark is made from m_checked at this moment, so setChecked() has to come
            // before the update for the row to show it.
            setAccessoryView(isEditing() ? storageCheckMarkView(m_checked) : nullptr);
            setSelectionStyle(SelectionStyle::Blue);
        } else {
            setAccessoryView(nullptr);
            setSelectionStyle(SelectionStyle::None);
        }
    }
    // Runs after the shared part, which has already set the text; only colours and the detail
    // label remain.
    if (MPUIBuilder::isTablet())
        updateWithTableViewItemiPad(item);
    else
        updateWithTableViewItemiPhone(item);
    setNeedsLayout();
}

void KRStorageTableViewCell::updateWithTableViewItemiPhone(const KRDocumentStorageTableViewItem &item)
{
    const MPCloudStorageItemPtr &storageItem = item.storageItem();
    platform::ui::Label *detail = detailTextLabel();
    if (storageItem && storageItem->container()) {
        textLabel()->setTextColor(isEditing() ? QColor(Qt::gray) : QColor(Qt::black));
        if (detail)
            detail->setText(QString());
    } else if (auto *file = storageItem ? dynamic_cast<MPCloudStorageFile *>(storageItem.get()) : nullptr) {
        textLabel()->setTextColor(Qt::black);
        // A size of -1 means unknown and leaves the label blank; cast to quint64 it would show as
        // an enormous number. An empty file still shows its size of 0.
        if (detail)
            detail->setText(
                file->size() != -1 ? KRExtension::fileSizeStringRepresentation(quint64(file->size())) : QString());
    } else {
        textLabel()->setTextColor(Qt::gray);
        if (detail)
            detail->setText(QString());
    }
}

void KRStorageTableViewCell::updateWithTableViewItemiPad(const KRDocumentStorageTableViewItem &item)
{
    const auto builder = storageCellBuilder();
    const MPCloudStorageItemPtr &storageItem = item.storageItem();
    if (storageItem && storageItem->container())
        textLabel()->setTextColor(isEditing() ? builder->lightGreyTextColor() : builder->greyTextColor());
    else if (storageItem && dynamic_cast<MPCloudStorageFile *>(storageItem.get()))
        textLabel()->setTextColor(builder->greyTextColor());
    else
        textLabel()->setTextColor(builder->lightGreyTextColor());
}

void KRStorageTableViewCell::layoutSubviews()
{
    // The base layout comes first, since the phone layout starts from the text frame it leaves.
    KRTableViewCell::layoutSubviews();
    if (MPUIBuilder::isTablet())
        layoutSubviewsiPad();
    else
        layoutSubviewsiPhone();
}

void KRStorageTableViewCell::layoutSubviewsiPhone()
{
    if (!m_numberOfAttachmentsView)
        return;
    m_numberOfAttachmentsView->sizeToFit();
    platform::ui::Label *text = textLabel();
    QRectF textFrame = text->frame();
    const QSizeF badge = m_numberOfAttachmentsView->frame().size();
    // Negative when name and badge do not fit together. With a content width of 300, text ending
    // at 290 and a badge 20 wide, it is 300 - (290 + 20 + 4) = -14: the text shrinks to end at 276
    // and the badge covers 278 to 298.
    const qreal freeWidth = contentView()->bounds().width() - (textFrame.right() + badge.width() + 4);
    if (freeWidth < 0) {
        textFrame.setWidth(std::max<qreal>(0, textFrame.width() + freeWidth));
        text->setFrame(textFrame);
    }
    m_numberOfAttachmentsView->setFrame(
        QRectF(QPointF(textFrame.right() + 2, textFrame.center().y() - badge.height() / 2), badge));
}

void KRStorageTableViewCell::layoutSubviewsiPad()
{
    QRectF bounds = contentView()->bounds();
    // Keeps 12 points free at the right edge, for the badge as well as the text.
    bounds.setWidth(bounds.width() - 12);
    qreal badgeWidth = 0;
    if (m_numberOfAttachmentsView) {
        m_numberOfAttachmentsView->sizeToFit();
        const QSizeF badge = m_numberOfAttachmentsView->frame().size();
        badgeWidth = badge.width();
        m_numberOfAttachmentsView->setFrame(QRectF(std::round(bounds.right() - badge.width()),
            std::round(bounds.top() + (bounds.height() - badge.height()) / 2), badge.width(), badge.height()));
    }
    constexpr qreal textLeft = 50;
    // The text box runs from 50 to 6 points before the badge. A content width of 320 gives bounds
    // of 308, and a badge 20 wide leaves 308 - 20 - 6 - 50 = 232, so the text ends by 282 and the
    // badge starts at 288. The maximum with 0 covers very narrow rows.
    const qreal boxWidth = std::max<qreal>(0, bounds.width() - badgeWidth - 6 - textLeft);
    platform::ui::Label *text = textLabel();
    text->sizeToFit();
    QSizeF textSize = text->frame().size();
    textSize.setWidth(std::min(textSize.width(), boxWidth));
    text->setFrame(
        QRectF(QPointF(textLeft, std::round(bounds.top() + (bounds.height() - textSize.height()) / 2)), textSize));
    // The image gets the strip from 5 to 40, which leaves 10 points before the text. A wider image
    // is narrowed to 35 and keeps its height; a smaller one is centred.
    const QRectF imageBox(5, bounds.top(), std::max<qreal>(0, textLeft - 10 - 5), bounds.height());
    platform::ui::ImageView *image = imageView();
    image->sizeToFit();
    QSizeF imageSize = image->frame().size();
    imageSize.setWidth(std::min(imageSize.width(), imageBox.width()));
    image->setFrame(QRectF(std::round(imageBox.left() + (imageBox.width() - imageSize.width()) / 2),
        std::round(imageBox.top() + (imageBox.height() - imageSize.height()) / 2), imageSize.width(),
        imageSize.height()));
}
