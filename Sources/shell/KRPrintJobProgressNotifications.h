#pragma once

#include <QtCore/QString>

// Posted on the main thread by the content previews around a print's progress screen.
inline const QString KRPrintJobProgressWillStartNotification
    = QStringLiteral("KRPrintJobProgressWillStartNotification");
// Its user info holds a bool under KRPrintJobProgressDidFinishNotificationSuccessKey: true for a
// print that succeeded.
inline const QString KRPrintJobProgressDidFinishNotification
    = QStringLiteral("KRPrintJobProgressDidFinishNotification");
inline const QString KRPrintJobProgressDidFinishNotificationSuccessKey
    = QStringLiteral("KRPrintJobProgressDidFinishNotificationSuccessKey");
