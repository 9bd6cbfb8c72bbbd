/*
 * Joins a directory's disclaimers into one HTML page and shows it in a web view, with a link label
 * below when linkDisclaimer finds one. The usual path is disclaimersOfPrinter, then create, then
 * viewDidLoad, which builds the views and loads the page once. The page guard, installed before
 * that load, judges each navigation request, while a tap on the label goes through termsOfUse to
 * the application. The web view refers to the guard by plain pointer, so the destructor separates
 * the two.
 */
#include "KRMSVDisclaimersViewController.h"
#include "GBPrinterMSVServiceAdditions.h"

#include "Sources/preview/KRWebView.h"
#include "Sources/ui/KRLinkLabel.h"
#include "Sources/ui/MPUIBuilder.h"
#include "platform/ui/Application.h"
#include "platform/ui/Font.h"
#include "platform/web/WebView.h"

// Keeps the page where it was put: the only load is the page itself.
class KRMSVDisclaimerPageGuard : public KRWebViewDelegate
{
public:
    // Both tests must hold: a tapped link fails on its navigation type, and a load the page starts
    // by itself fails on its address unless that is empty, about or data.
    std::optional<bool> webViewShouldStartLoadWithRequest(
        KRWebView *, const QUrl &url, platform::WebViewNavigationType type) override
    {
        return type == platform::WebViewNavigationType::Other
            && (url.isEmpty() || url.scheme() == QLatin1String("about") || url.scheme() == QLatin1String("data"));
    }
};

namespace {

// The point size of the system's standard text.
constexpr int kDisclaimersSystemFontSize = 14;

// A CSS string's content: anything beyond plain name characters is written as a CSS escape, so
// that nothing closes the string, the declaration or the attribute around it.
QString disclaimersCssStringContent(const QString &text)
{
    QString escaped;
    for (const QChar c : text) {
        // A quote becomes \27 and a space. The space ends the escape, so a following letter such
        // as b is not read as another hex digit. A percent sign is escaped too, so a font name
        // cannot pass for a placeholder in pageHTML.
        if (c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('_'))
            escaped += c;
        else
            escaped += QStringLiteral("\\%1 ").arg(c.unicode(), 0, 16);
    }
    return escaped;
}

} // namespace

std::shared_ptr<KRMSVDisclaimersViewController> KRMSVDisclaimersViewController::create(
    const QList<KRMSVDisclaimer::Ptr> &disclaimers)
{
    if (disclaimers.isEmpty())
        return nullptr;
    return std::make_shared<KRMSVDisclaimersViewController>(disclaimers);
}

QList<KRMSVDisclaimer::Ptr> KRMSVDisclaimersViewController::disclaimersOfPrinter(const GBPrinter::Ptr &printer)
{
    QList<KRMSVDisclaimer::Ptr> disclaimers;
    if (printer)
        for (const auto &disclaimer : GBPrinterMSVAdditions::disclaimers(*printer))
            disclaimers << std::make_shared<KRMSVDisclaimer>(disclaimer);
    return disclaimers;
}

KRMSVDisclaimersViewController::KRMSVDisclaimersViewController(QList<KRMSVDisclaimer::Ptr> disclaimers)
    : m_disclaimers(std::move(disclaimers))
    , m_pageGuard(std::make_unique<KRMSVDisclaimerPageGuard>())
{
    // Only the first disclaimer gives the title; when it is null the title stays unset.
    if (!m_disclaimers.isEmpty() && m_disclaimers.first())
        setTitle(m_disclaimers.first()->title());
}

// Has to be defined in this file, where the guard's type is complete, because the header only
// declares that class.
KRMSVDisclaimersViewController::~KRMSVDisclaimersViewController()
{
    if (m_webView) {
        // The guard is destroyed with the members, before the base class, so the web view must let
        // go of it here. Doing so before stopLoading also keeps that call from reaching the guard.
        m_webView->setDelegate(nullptr);
        m_webView->stopLoading();
    }
}

// Null entries and those without a link text are passed over. If the first link text has no link,
// the result is null even when a later disclaimer has both.
KRMSVDisclaimer::Ptr KRMSVDisclaimersViewController::linkDisclaimer(const QList<KRMSVDisclaimer::Ptr> &disclaimers)
{
    for (const auto &disclaimer : disclaimers) {
        if (!disclaimer || disclaimer->linkText().isEmpty())
            continue;
        // The first with a link text decides, with or without a link.
        return disclaimer->linkURL().isEmpty() ? nullptr : disclaimer;
    }
    return nullptr;
}

// The texts are filled in last, so a %1 or %2 inside a disclaimer stays as written. They enter the
// page as HTML, with their markup kept; a null disclaimer adds an empty line.
QString KRMSVDisclaimersViewController::pageHTML(
    const QList<KRMSVDisclaimer::Ptr> &disclaimers, const QString &fontFamily, int pointSize)
{
    QStringList texts;
    for (const auto &disclaimer : disclaimers)
        texts << (disclaimer ? disclaimer->text() : QString());
    // The page allows only its own inline styles and embedded pictures: no scripts, nothing
    // from the network.
    return QStringLiteral("<html><head><meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                          "style-src 'unsafe-inline'; img-src data:\"></head>"
                          "<body style=\"font-family:'%1'; font-size:%2\">%3</body></html>")
        .arg(disclaimersCssStringContent(fontFamily))
        .arg(pointSize)
        .arg(texts.join(QLatin1Char('\n')));
}

void KRMSVDisclaimersViewController::viewDidLoad()
{
    KRViewController::viewDidLoad();
    platform::ui::View *holder = view();
    // A provisional size: the parts are placed for 320 by 100, and their autoresizing masks adapt
    // them once the owner sets the real frame.
    holder->setFrame(QRectF(0, 0, 320, 100));
    const auto uiBuilder = UIBuilderOrPlain(this);
    qreal webHeight = 100;
    if (const KRMSVDisclaimer::Ptr linked = linkDisclaimer(m_disclaimers)) {
        m_linkLabel = new KRLinkLabel();
        m_linkLabel->setLinkText(linked->linkText());
        m_linkLabel->setNumberOfLines(0);
        m_linkLabel->setTextAlignment(platform::ui::TextAlignment::Center);
        m_linkLabel->setBackgroundColor(Qt::transparent);
        m_linkLabel->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleTopMargin);
        m_linkLabel->setFont(
            MPUIBuilder::isTablet() ? uiBuilder->boldListFontOfSize(16) : uiBuilder->defaultFontOfSize(14));
        const qreal height = m_linkLabel->sizeThatFits(QSizeF(300, 0)).height();
        // A label 17 high starts at 83 and leaves the page 77, a gap of 6. Grown to a height of
        // 381, the page gets 358 and the label starts at 364, so the gap stays.
        m_linkLabel->setFrame(QRectF(10, 100 - height, 300, height));
        m_linkLabel->setTarget(this);
        m_linkLabel->setAction([this](KRClickableAttributedLabel *) { termsOfUse(); });
        holder->addSubview(m_linkLabel);
        webHeight = 100 - (height + 6);
    }
    m_webView = KRWebView::create(QRectF(0, 0, 320, webHeight));
    m_webView->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    uiBuilder->setupHolderView(m_webView);
    // The delegate and the confinement are set before loadHTMLString, so that they already apply
    // to the first load.
    m_webView->setDelegate(m_pageGuard.get());
    if (platform::WebView *engine = m_webView->printableWebView())
        engine->setConfinedToDocument(true);
    holder->addSubview(m_webView);
    const QFont font = uiBuilder->listFontOfSize(kDisclaimersSystemFontSize);
    m_webView->loadHTMLString(pageHTML(m_disclaimers, font.family(), int(platform::ui::Font::pointSize(font))), QUrl());
}

void KRMSVDisclaimersViewController::termsOfUse()
{
    for (const auto &disclaimer : std::as_const(m_disclaimers)) {
        if (!disclaimer)
            continue;
        const QUrl url = disclaimer->linkURL();
        // Returns after the first link, so one tap opens one address even when several disclaimers
        // have links.
        if (!url.isEmpty()) {
            platform::ui::Application::shared().openURL(url);
            return;
        }
    }
}
