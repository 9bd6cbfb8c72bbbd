/*
 * Shows a history record's state as a section header: an icon on the left and up to three texts
 * stacked to its right. headerView() builds the views once and keeps them in guarded pointers;
 * layoutViewsForWidth() places them and sets the header's height. The table's height query runs
 * both, so the header is fitted to the table's current width each time it is measured.
 */
#include "KRJobStatusSection.h"

#include "KRInterfaceConditions.h"
#include "KRLinkLabel.h"
#include "MPUIManager.h"

#include "platform/NamedImageCache.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <cmath>

using namespace platform::ui;

std::shared_ptr<KRJobStatusSection> KRJobStatusSection::sectionWithPrintJobHistoryJob(
    const KRPrintJobHistoryJobPtr &job)
{
    // One of the two texts is enough; a record with nothing but a link gets no section.
    if (!job || (job->statusMessage().isEmpty() && job->detailedStatusMessage().isEmpty()))
        return nullptr;
    return std::make_shared<KRJobStatusSection>(job);
}

KRJobStatusSection::KRJobStatusSection(const KRPrintJobHistoryJobPtr &job)
    : m_job(job)
{ }

KRJobStatusSection::~KRJobStatusSection()
{
    // The table may still show the header: it goes on the next turn of the loop.
    if (m_headerView) {
        m_headerView->removeFromSuperview();
        m_headerView->deleteLater();
    }
}

QString KRJobStatusSection::statusImageNameForStateCode(quint64 stateCode)
{
    // Code 4 gives the success icon and 0, 7 and 8 the error icon. Every other code, including one
    // not known here, falls to the warning icon.
    switch (stateCode) {
    case 4:
        return QStringLiteral("job_ok_icon");
    case 0:
    case 7:
    case 8:
        return QStringLiteral("job_error_icon");
    default:
        return QStringLiteral("job_warn_icon");
    }
}

bool KRJobStatusSection::isOpenableStatusLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

View *KRJobStatusSection::headerView()
{
    // The pointer becomes null when the view is destroyed, so a header deleted elsewhere is built
    // afresh on the next call.
    if (m_headerView)
        return m_headerView;
    const auto builder = UIBuilderOrPlain(this);
    auto *header = new View(QRectF(0, 0, 320, 0));
    header->setBackgroundColor(Qt::transparent);
    header->setOpaque(false);

    m_statusImageView = new ImageView;
    // Without a job the code counts as 0, which gives the error icon.
    m_statusImageView->setImage(
        platform::NamedImageCache::imageNamed(statusImageNameForStateCode(m_job ? m_job->stateCode() : 0)));
    m_statusImageView->sizeToFit();
    header->addSubview(m_statusImageView);

    auto makeLabel = [&](const QString &text, const QFont &font) {
        auto *label = new Label;
        label->setText(text);
        label->setFont(font);
        label->setTextColor(builder->greyTextColor());
        label->setBackgroundColor(Qt::transparent);
        // Zero lines means no limit, so a long status wraps and the layout gives it the height it
        // needs.
        label->setNumberOfLines(0);
        label->setAutoresizingMask(FlexibleWidth);
        header->addSubview(label);
        return label;
    };
    if (m_job && !m_job->statusMessage().isEmpty()) {
        m_statusLabel = makeLabel(m_job->statusMessage(), builder->boldDefaultFontOfSize(14));
        if (isPad())
            builder->setupLabel(m_statusLabel);
    }
    if (m_job && !m_job->detailedStatusMessage().isEmpty())
        m_detailedStatusLabel = makeLabel(m_job->detailedStatusMessage(), builder->defaultFontOfSize(14));
    // A server-given link opens only when it is a web address.
    if (m_job && !m_job->statusLinkText().isEmpty() && isOpenableStatusLink(m_job->statusLinkURL())) {
        m_linkLabel = new KRLinkLabel;
        m_linkLabel->setFont(builder->defaultFontOfSize(14));
        m_linkLabel->setLinkText(m_job->statusLinkText());
        m_linkLabel->setLinkURL(m_job->statusLinkURL());
        header->addSubview(m_linkLabel);
    }
    // Must be set before the layout call below, which returns at once while m_headerView is null.
    m_headerView = header;
    layoutViewsForWidth(header->frame().width());
    return header;
}

qreal KRJobStatusSection::heightForHeaderInTableView(TableView *tableView, qint64)
{
    // Called for its effect: it makes sure that m_headerView exists before it is laid out and
    // measured.
    headerView();
    layoutViewsForWidth(tableView ? tableView->frame().width() : 320);
    return m_headerView->frame().height();
}

void KRJobStatusSection::layoutViewsForWidth(qreal width)
{
    if (!m_headerView)
        return;
    const qreal inset = UIBuilderOrPlain(this)->headerViewTextInset();
    const QSizeF imageSize = m_statusImageView->frame().size();
    m_statusImageView->setFrame(QRectF(QPointF(inset, 10), imageSize));
    const qreal imageRight = m_statusImageView->frame().right();
    const qreal left = imageRight + 10;
    // With a width of 320, an inset of 10 and an icon 24 wide, the icon ends at 34, the texts
    // start at 44 and get 320 - 34 - 10 - 10 = 266. A very narrow table gives 0 rather than a
    // negative width.
    const qreal labelWidth = std::max<qreal>(0, width - imageRight - 10 - inset);

    qreal top = 10;
    qreal bottom = 0;
    // Texts that were not made are skipped and leave no gap. Heights are rounded up so that the
    // last line is not clipped.
    for (View *label : { static_cast<View *>(m_statusLabel.data()), static_cast<View *>(m_detailedStatusLabel.data()),
             static_cast<View *>(m_linkLabel.data()) }) {
        if (!label)
            continue;
        const QSizeF size = label->sizeThatFits(QSizeF(labelWidth, 0));
        label->setFrame(QRectF(left, top, labelWidth, std::ceil(size.height())));
        bottom = label->frame().bottom();
        top = bottom + 8;
    }
    // A status text standing alone is centred on the icon. For an icon 24 high at 10 the centre is
    // 22, so a text 17 high moves to round(13.5) = 14 and ends at 31. The link was placed under
    // the old position and has to follow, here to 39.
    if (m_statusLabel && !m_detailedStatusLabel) {
        const QRectF image = m_statusImageView->frame();
        QRectF frame = m_statusLabel->frame();
        frame.moveTop(std::round(image.center().y() - frame.height() / 2));
        m_statusLabel->setFrame(frame);
        bottom = frame.bottom();
        if (m_linkLabel) {
            QRectF link = m_linkLabel->frame();
            link.moveTop(bottom + 8);
            m_linkLabel->setFrame(link);
            bottom = link.bottom();
        }
    }
    m_headerView->setFrame(QRectF(m_headerView->frame().topLeft(), QSizeF(width, bottom + 8)));
}
