/*
 * Lays out a search bar with a border image behind its text field, with separate measures for
 * tablets and phones. The constructor makes the border view first, because
 * setShouldShowTopSeparator() sets its image, and then fits the field to the frame worked out
 * below.
 */
#include "KRPrintersListSearchBar.h"

#include "Sources/ui/KRTextField.h"
#include "Sources/ui/MPUIBuilder.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/ImageView.h"

KRPrintersListSearchBar::KRPrintersListSearchBar(const QRectF &frame)
    : KRSearchBar(frame)
{
    const bool tablet = MPUIBuilder::isTablet();
    m_separatorImageView = new platform::ui::ImageView(bounds());
    m_separatorImageView->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    // Index 0 puts the border behind the other subviews, so it does not cover the text field.
    insertSubview(m_separatorImageView, 0);
    setShouldShowTopSeparator(true);
    KRTextField *field = searchTextField();
    field->setReturnKeyType(platform::ui::TextField::ReturnKeyType::Search);
    field->setLeftViewOffset(QPointF(tablet ? 21 : 5, 0));
    field->setTextInsets(platform::ui::EdgeInsets(tablet ? 11 : 4, 0, 0, 0)); // left, top, right, bottom
    field->setFrame(searchTextFieldFrame());
}

void KRPrintersListSearchBar::setShouldShowTopSeparator(bool show)
{
    m_shouldShowTopSeparator = show;
    // Phones get the single border whatever the flag says.
    const QString name = show && MPUIBuilder::isTablet() ? QStringLiteral("printers-list-search-bar-double-border")
                                                         : QStringLiteral("printers-list-search-bar-single-border");
    m_separatorImageView->setImage(
        platform::ResizableImage { platform::NamedImageCache::imageNamed(name), QMarginsF(0, 2, 0, 2) });
}

QRectF KRPrintersListSearchBar::searchTextFieldFrame() const
{
    QRectF frame = KRSearchBar::searchTextFieldFrame();
    frame = QRectF(frame.x(), frame.y() - 3, frame.width(), 28);
    // Without a cancel button the tablet field is wider than the bar: 330 for bounds of 320.
    if (MPUIBuilder::isTablet() && !isShowsCancelButton())
        frame.setWidth(bounds().width() + 10);
    return frame;
}
