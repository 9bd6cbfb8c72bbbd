/*
 * Fills a tablet welcome page with a title, a picture and five file icons that move sideways as
 * the pager scrolls. setupAnimatableViews() makes one record per view and then calls
 * updateAnimatableViews(), which derives start point, end point and end offset from the page
 * width. The second step can be repeated when the width changes, because it creates nothing.
 */
#include "KRiPadGeneralWelcomeViewController.h"

#include "platform/Bundle.h"
#include "platform/ui/Label.h"

using platform::ui::roundHalfAway;

KRiPadGeneralWelcomeViewController::KRiPadGeneralWelcomeViewController() = default;
KRiPadGeneralWelcomeViewController::~KRiPadGeneralWelcomeViewController() = default;

QString KRiPadGeneralWelcomeViewController::GANScreenName() const
{
    return screenNameForPage(QStringLiteral("orvio"));
}

void KRiPadGeneralWelcomeViewController::setup()
{
    KRiPadWelcomeBaseViewController::setup();
    titleLabel()->setText(platform::localizedString(QStringLiteral("cNQOrvio")));
    messageLabel()->setText(platform::localizedString(QStringLiteral("cNQOrvioDescription")));
}

void KRiPadGeneralWelcomeViewController::setupAnimatableViews()
{
    const auto add = [this](const Record &record, bool hidesAtEnd) {
        // The icons hide once they reach their end point; the title and the picture stay visible.
        record->setShouldHideAtEndPoint(hidesAtEnd);
        addAnimableView(record, record->view()->frame().size(), QPointF(0, 0));
        return record;
    };
    m_titleHolder = add(std::make_shared<KRWelcomeSubViewHolder>(titleLabel()), false);
    m_imageHolder = add(imageRecord(QStringLiteral("welcome-ipad")), false);
    m_XLSIconHolder = add(imageRecord(QStringLiteral("welcome-files-xls-icon")), true);
    m_IMGIconHolder = add(imageRecord(QStringLiteral("welcome-files-img-icon")), true);
    m_DOCIconHolder = add(imageRecord(QStringLiteral("welcome-files-doc-icon")), true);
    m_PDFIconHolder = add(imageRecord(QStringLiteral("welcome-files-pdf-icon")), true);
    m_PPTIconHolder = add(imageRecord(QStringLiteral("welcome-files-ppt-icon")), true);
    // Puts this icon behind the picture and the other icons, although it was added last.
    holderView()->sendSubviewToBack(m_PPTIconHolder->view());
    updateAnimatableViews();
}

void KRiPadGeneralWelcomeViewController::updateAnimatableViews()
{
    // The title record stands for all the records: setupAnimatableViews() makes the rest before it
    // calls here.
    if (!m_titleHolder || !isViewLoaded())
        return;
    const double w = view()->bounds().width();
    const double h = roundHalfAway(w / 2);
    const auto place = [](const Record &record, QPointF start, QPointF end, double endOffset) {
        record->setStartPoint(start);
        record->setEndPoint(end);
        record->setEndOffset(endOffset);
    };
    const double titleY = titleLabel()->center().y();
    place(m_titleHolder, { h, titleY }, { 0, titleY }, w);
    // With the points taken as centres, like titleY, this ends the picture with its right edge on
    // the page's right edge.
    const double imageHalf = roundHalfAway(m_imageHolder->view()->frame().width() / 2);
    place(m_imageHolder, { h + 5, 310 }, { w - imageHalf, 310 }, w);
    place(m_XLSIconHolder, { h + 199, 380 }, { 2 * w + 141, 380 }, w);
    // For w = 768, h is 384: this icon goes from x 635 to 1708 with end offset 480, the one above
    // from 583 to 1677 with end offset 768.
    place(m_IMGIconHolder, { h + 251, 227 }, { 2 * w + 172, 227 }, 0.625 * w);
    place(m_DOCIconHolder, { h - 249, 297 }, { 2 * w + 111, 297 }, 0.9 * w);
    place(m_PDFIconHolder, { h - 162, 410 }, { 2 * w + 101, 410 }, 0.81 * w);
    place(m_PPTIconHolder, { h - 184, 181 }, { 2 * w + 121, 181 }, w);
    // The points only describe the paths; this places the views for the offset the pager already
    // has.
    updateWithContentOffset(currentOffset());
}
