#pragma once

#include <QtCore/QString>

#include <memory>

// One printer warning in the form offered to the user.
class KRPrintProgressWarningInfo
{
public:
    KRPrintProgressWarningInfo(QString title, QString message);
    static std::shared_ptr<KRPrintProgressWarningInfo> printProgressWarningInfoWithTitle(
        const QString &title, const QString &message);

    QString title() const { return m_title; }
    QString message() const { return m_message; }
    int warningType() const { return m_warningType; }
    void setWarningType(int type) { m_warningType = type; }
    QString actionTitle() const { return m_actionTitle; }
    void setActionTitle(const QString &title) { m_actionTitle = title; }
    QString cancelTitle() const { return m_cancelTitle; }
    void setCancelTitle(const QString &title) { m_cancelTitle = title; }
    // Shown or dismissed already: not to be shown again on return from the background.
    bool isHidden() const { return m_hide; }
    void setHide(bool hide) { m_hide = hide; }

    // Same title and message.
    bool isEqual(const KRPrintProgressWarningInfo &other) const;

private:
    QString m_title;
    QString m_message;
    int m_warningType = 0;
    QString m_actionTitle;
    QString m_cancelTitle;
    bool m_hide = false;
};

using KRPrintProgressWarningInfoPtr = std::shared_ptr<KRPrintProgressWarningInfo>;
