#pragma once

#include "KRMSVDisclaimer.h"

#include "Sources/ui/KRViewController.h"
#include "Spoolcraft/PrintService/core/GBPrinter.h"

class KRLinkLabel;
class KRWebView;

// A directory's disclaimers as one page, with the terms-of-use link below it when one of them
// has a link. The page is the service's text: it runs no scripts, loads nothing and follows no
// link; links open only through the terms-of-use label. Main thread.
class KRMSVDisclaimersViewController : public KRViewController
{
    Q_OBJECT

public:
    // None for no disclaimers.
    static std::shared_ptr<KRMSVDisclaimersViewController> create(const QList<KRMSVDisclaimer::Ptr> &disclaimers);
    // The disclaimers of a print location's directory, in the directory's order; none without.
    static QList<KRMSVDisclaimer::Ptr> disclaimersOfPrinter(const GBPrinter::Ptr &printer);
    explicit KRMSVDisclaimersViewController(QList<KRMSVDisclaimer::Ptr> disclaimers);
    ~KRMSVDisclaimersViewController() override;

    void viewDidLoad() override;
    // Opens the first link any disclaimer has; nothing when none has one.
    void termsOfUse();

    // The page shown: the texts joined by line feeds in a body styled with the font.
    static QString pageHTML(const QList<KRMSVDisclaimer::Ptr> &disclaimers, const QString &fontFamily, int pointSize);
    // The disclaimer whose link text shows, with its link; none when no disclaimer has both.
    static KRMSVDisclaimer::Ptr linkDisclaimer(const QList<KRMSVDisclaimer::Ptr> &disclaimers);

    const QList<KRMSVDisclaimer::Ptr> &disclaimers() const { return m_disclaimers; }
    KRWebView *webView() const { return m_webView; }
    KRLinkLabel *linkLabel() const { return m_linkLabel; }

private:
    QList<KRMSVDisclaimer::Ptr> m_disclaimers;
    KRWebView *m_webView = nullptr;
    KRLinkLabel *m_linkLabel = nullptr;
    std::unique_ptr<class KRMSVDisclaimerPageGuard> m_pageGuard;
};
