/*
 * Shows one piece of advice as three labels placed by hand: the number at the left, the title and
 * the text to its right. The labels are created in the constructor and themselves store the texts
 * and the number, so the accessors work before the view loads. viewDidLoad adds them to the view,
 * and layoutViews measures and places them anew on each call once the view exists.
 */
#include "KRGuidanceAdviceViewController.h"

#include "Sources/ui/MPUIManager.h"
#include "platform/Device.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

#include <cmath>

namespace {

QColor guidanceAdviceGrey(qreal white)
{
    return QColor::fromRgbF(float(white), float(white), float(white), 1);
}

} // namespace

KRGuidanceAdviceViewController::KRGuidanceAdviceViewController()
{
    setup();
}

KRGuidanceAdviceViewController::~KRGuidanceAdviceViewController()
{
    // The labels exist from creation; only a loaded view owns them.
    for (platform::ui::Label *label : { m_numberLabel.data(), m_titleLabel.data(), m_descriptionLabel.data() }) {
        // The pointers are QPointers, so a label that was destroyed earlier reads as null and is
        // not deleted twice.
        if (label && !label->superview())
            delete label;
    }
}

void KRGuidanceAdviceViewController::setup()
{
    using platform::ui::Label;
    m_titleLabel = new Label;
    m_titleLabel->setFont(platform::ui::Font::boldSystemFont(14));
    m_titleLabel->setTextColor(guidanceAdviceGrey(0.45));
    m_titleLabel->setBackgroundColor(Qt::transparent);
    m_titleLabel->setShadowColor(Qt::white);
    m_titleLabel->setShadowOffset(QSizeF(0, 1));
    m_titleLabel->setNumberOfLines(0);

    m_descriptionLabel = new Label;
    m_descriptionLabel->setFont(UIBuilderOrPlain(this)->listFontOfSize(14));
    m_descriptionLabel->setTextColor(guidanceAdviceGrey(0.45));
    m_descriptionLabel->setBackgroundColor(Qt::transparent);
    m_descriptionLabel->setNumberOfLines(0);

    m_numberLabel = new Label;
    m_numberLabel->setFont(platform::ui::Font::boldSystemFont(100));
    m_numberLabel->setTextColor(guidanceAdviceGrey(0.65));
    m_numberLabel->setBackgroundColor(Qt::transparent);
    m_numberLabel->setShadowColor(Qt::white);
    m_numberLabel->setShadowOffset(QSizeF(0, 1));
}

void KRGuidanceAdviceViewController::viewDidLoad()
{
    KRViewController::viewDidLoad();
    for (platform::ui::Label *label : { m_numberLabel.data(), m_titleLabel.data(), m_descriptionLabel.data() })
        view()->addSubview(label);
    if (platform::Device::current().userInterfaceIdiom() != platform::Device::UserInterfaceIdiom::Pad)
        view()->setBackgroundColor(Qt::transparent);
}

void KRGuidanceAdviceViewController::layoutViews()
{
    // Returns before view() is touched, so a layout request that comes too early does nothing.
    if (!isViewLoaded())
        return;
    const QRectF frame = view()->frame();
    const qreal h = frame.height();

    // The label takes its natural size first, because the centring below reads that size back from
    // its frame.
    m_numberLabel->sizeToFit();
    const QSizeF number = m_numberLabel->frame().size();
    // Centres the number by a height 6 less than its label's, then lifts it by 6 more. With a view
    // 200 high and a label 120 high this gives round(114 / 2), on the 86 left over, which is 43,
    // less 6: 37.
    const qreal numberTop = std::round((h - (number.height() - 6)) / 2) - 6;
    m_numberLabel->setFrame(QRectF(15, numberTop, number.width(), number.height()));
    const qreal numberRight = m_numberLabel->frame().right();

    // The text column starts 8 to the right of the number and this width leaves another 8 at the
    // view's right edge.
    const qreal textWidth = frame.width() - numberRight - 16;
    const qreal titleHeight = m_titleLabel->sizeThatFits(QSizeF(textWidth, 1e6)).height();
    const qreal descriptionHeight = m_descriptionLabel->sizeThatFits(QSizeF(textWidth, 1e6)).height();

    qreal top = numberTop + 19;
    // A negative room means that the texts reach too low, and the title moves up by that much.
    // With h 200, top 56, a title 17 high and a description 100 high, room is 200 - 56 - 150 = -6,
    // so top becomes 50. The description then ends at 174, which leaves 26 below it: the 33
    // reserved less the gap of 7.
    const qreal room = h - top - (titleHeight + 19 + 14 + descriptionHeight);
    if (room < 0)
        top += room;
    m_titleLabel->setFrame(QRectF(numberRight + 8, top, textWidth, titleHeight));
    m_descriptionLabel->setFrame(
        QRectF(m_titleLabel->frame().left(), m_titleLabel->frame().bottom() + 7, textWidth, descriptionHeight));
}

QString KRGuidanceAdviceViewController::titleText() const
{
    return m_titleLabel->text();
}

void KRGuidanceAdviceViewController::setTitleText(const QString &text)
{
    m_titleLabel->setText(text);
}

QString KRGuidanceAdviceViewController::descriptionText() const
{
    return m_descriptionLabel->text();
}

void KRGuidanceAdviceViewController::setDescriptionText(const QString &text)
{
    m_descriptionLabel->setText(text);
}

unsigned KRGuidanceAdviceViewController::number() const
{
    // Text that is not a number, the empty text included, reads as 0.
    return m_numberLabel->text().toUInt();
}

void KRGuidanceAdviceViewController::setNumber(unsigned number)
{
    m_numberLabel->setText(QString::number(number));
}
