#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>

// Routes the URLs other programs open here: documents to print, the cloud sign-in's verification
// link and the sign-in callbacks of the Dropbox, notes and social-network storages. Installed
// behind the application delegate when the library loads. Main thread only.
class KROpenURLHandler
{
public:
    // The cloud sign-in's verification link; "#VerificationCode#" stands for the code.
    static inline const QString VerificationLinkTemplate = QStringLiteral("nqkorvana://Orvio?vc=#VerificationCode#");

    KROpenURLHandler() = delete;

    // What the application answers the sending program: false while a print is in progress and
    // for URLs no route takes. Until the first start's welcome has ended, documents are kept for the
    // home screen and the routes' links not taken yet are kept and routed again when the welcome ends.
    static bool handleURL(const QUrl &url, const QString &sourceApplication);
    // Why handleURL refuses the URL now, in a few words for the person who opened it.
    static QString refusalReason(const QUrl &url);
    // Whether the link is one a route takes when its sign-in waits for it.
    static bool isRoutedLink(const QUrl &url);
    // Links kept until the welcome ends.
    static QList<QUrl> waitingLinks();
    // True only when the cloud sign-in waits for a code and the link carries one.
    static bool handleOrvioActivationWithURL(const QUrl &url);
    // Whether the URL is a verification link: the scheme and the host of the template.
    static bool isVerificationLink(const QUrl &url);
    // "db-" and the Dropbox app key of the settings.
    static QString dropboxURLScheme();

private:
    static bool routeLink(const QUrl &url, const QString &sourceApplication);
    static void routeWaitingLinks();
};
