/*
 * Builds a page of advice labels with a link at its foot and opens a troubleshooting page when the
 * link is tapped. viewDidLoad creates the labels and gives the link an action that calls
 * goToTroubleshooting, which asks linkURL for the address. linkURL takes the host from the user
 * defaults if it passes a strict check, else the built-in one. layoutViews stacks the link and the
 * support line up from the bottom and moves the advice up where the two groups would meet.
 */
#include "KRGuidanceFinalAdviceViewController.h"

#include "Sources/ui/KRLinkLabel.h"
#include "Sources/ui/MPUIManager.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"

#include <cmath>

namespace {

const QColor finalAdviceGrey = QColor::fromRgbF(0.45f, 0.45f, 0.45f, 1);

// A host name alone: anything that would change the scheme, path or port of the page is refused.
bool isPlainTroubleshootingHost(const QString &host)
{
    if (host.isEmpty())
        return false;
    QUrl probe;
    probe.setScheme(QStringLiteral("https"));
    // StrictMode makes the URL invalid for a host such as "a/b" or "a:8443" instead of trying to
    // correct it.
    probe.setHost(host, QUrl::StrictMode);
    // Comparing with the input also refuses a host that QUrl changed while parsing it. Case is
    // ignored because QUrl lowers the letters of a host.
    return probe.isValid() && !probe.host().isEmpty() && probe.host().compare(host, Qt::CaseInsensitive) == 0;
}

} // namespace

QUrl KRGuidanceFinalAdviceViewController::linkURL()
{
    // Read on each call, so a changed default applies to the next tap. Blanks around the value are
    // dropped, and a missing or blank value leads to the default host.
    QString host = platform::UserDefaults::standard().stringForKey(TroubleshootingHostKey).trimmed();
    if (!isPlainTroubleshootingHost(host))
        host = DefaultTroubleshootingHost;
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host);
    url.setPath(QStringLiteral("/global/us/en/wireless/troubleshooting.html"));
    return url;
}

void KRGuidanceFinalAdviceViewController::goToTroubleshooting()
{
    platform::ui::Application::shared().openURL(linkURL());
}

void KRGuidanceFinalAdviceViewController::viewDidLoad()
{
    KRViewController::viewDidLoad();
    using platform::ui::Label;
    const auto builder = UIBuilderOrPlain(this);
    // Captures by reference, which is sound because the lambda is used only within this method.
    // The lines argument 0 lets a text wrap over as many lines as it needs.
    auto makeLabel = [&](const char *key, const QFont &font, int lines) {
        auto *label = new Label;
        label->setText(platform::localizedString(QString::fromLatin1(key)));
        label->setFont(font);
        label->setTextColor(finalAdviceGrey);
        label->setBackgroundColor(Qt::transparent);
        label->setNumberOfLines(lines);
        view()->addSubview(label);
        return label;
    };
    m_titleLabel = makeLabel("cWifiTipNotWorkingTitle", builder->boldListFontOfSize(14), 1);
    m_titleLabel->setShadowColor(Qt::white);
    m_titleLabel->setShadowOffset(QSizeF(0, 1));
    m_verifySupportLabel = makeLabel("cWifiTipNotWorkingText", builder->listFontOfSize(14), 0);
    m_useWirelessDirectLabel = makeLabel("cWifiTipNotWorkingText2", builder->listFontOfSize(14), 0);
    m_goToSupportLabel = makeLabel("cGoToNQSupport", builder->listFontOfSize(12), 1);
    m_goToSupportLabel->setTextAlignment(platform::ui::TextAlignment::Center);

    m_linkLabel = new KRLinkLabel;
    m_linkLabel->setFont(builder->listFontOfSize(12));
    m_linkLabel->setLinkText(platform::localizedString(QStringLiteral("cWirelessTroubleshootingLink")));
    m_linkLabel->setAdjustsFontSizeToFitWidth(true);
    m_linkLabel->setMinimumScaleFactor(0.5);
    m_linkLabel->setNumberOfLines(2);
    m_linkLabel->setLineBreakMode(platform::ui::LineBreakMode::WordWrap);
    m_linkLabel->setBackgroundColor(Qt::transparent);
    m_linkLabel->setTextAlignment(platform::ui::TextAlignment::Center);
    m_linkLabel->setTarget(this);
    m_linkLabel->setAction([this](KRClickableAttributedLabel *) { goToTroubleshooting(); });
    view()->addSubview(m_linkLabel);

    if (platform::Device::current().userInterfaceIdiom() != platform::Device::UserInterfaceIdiom::Pad)
        view()->setBackgroundColor(Qt::transparent);
}

void KRGuidanceFinalAdviceViewController::layoutViews()
{
    // The labels are made in viewDidLoad, so a null title label means that there is nothing to lay
    // out yet.
    if (!m_titleLabel)
        return;
    const QRectF frame = view()->frame();
    const qreal width = frame.width() - 30;
    // Gives the height a label needs at the common width, which leaves 15 free on either side; 1e6
    // stands for no limit on the height.
    auto fitting = [width](platform::ui::View *label) { return label->sizeThatFits(QSizeF(width, 1e6)).height(); };

    const qreal titleHeight = fitting(m_titleLabel);
    const qreal verifyHeight = fitting(m_verifySupportLabel);
    const qreal directHeight = fitting(m_useWirelessDirectLabel);
    // The 22 is the space above the title and the 10 is the two gaps of 5 between the three advice
    // labels, so these numbers must change together with the frames set below.
    const qreal block = titleHeight + verifyHeight + directHeight + 22 + 10;
    qreal top = std::round((frame.height() - 132) / 2);

    // The bottom group is placed first, since the support line's top is the limit for the advice
    // above it.
    const qreal linkHeight = fitting(m_linkLabel);
    m_linkLabel->setFrame(QRectF(15, frame.height() - linkHeight, width, linkHeight));
    const qreal supportHeight = fitting(m_goToSupportLabel);
    m_goToSupportLabel->setFrame(QRectF(15, m_linkLabel->frame().top() - supportHeight - 5, width, supportHeight));

    // Negative when the advice would come closer than 5 to the support line. With a view 400 high,
    // top is 134; with the support line at 350 and a block of 220, room is 350 - 134 - 220 - 5 =
    // -9. Top becomes 125 and the advice ends at 345, just 5 above the line.
    const qreal room = m_goToSupportLabel->frame().top() - top - block - 5;
    if (room < 0)
        top += room;
    m_titleLabel->setFrame(QRectF(15, top + 22, width, titleHeight));
    m_verifySupportLabel->setFrame(QRectF(15, m_titleLabel->frame().bottom() + 5, width, verifyHeight));
    m_useWirelessDirectLabel->setFrame(
        QRectF(m_verifySupportLabel->frame().left(), m_verifySupportLabel->frame().bottom() + 5, width, directHeight));
}
