#pragma once

#include "KRViewController.h"

class KRPrintProgressHolderController;

// What a progress holder tells its progress screen; every method is optional.
class KRPrintProgressHolderControllerDelegate
{
public:
    virtual ~KRPrintProgressHolderControllerDelegate() = default;
    virtual void printProgressHolderControllerWantToStop(KRPrintProgressHolderController *holder) { Q_UNUSED(holder); }
    virtual void printProgressHolderControllerWantBackgroundPrint(KRPrintProgressHolderController *holder)
    {
        Q_UNUSED(holder);
    }
    virtual void printProgressHolderControllerWantToHide(KRPrintProgressHolderController *holder) { Q_UNUSED(holder); }
    virtual void printProgressHolderControllerWantToRedirect(KRPrintProgressHolderController *holder)
    {
        Q_UNUSED(holder);
    }
    virtual void printProgressHolderControllerWantToClose(KRPrintProgressHolderController *holder) { Q_UNUSED(holder); }
};

// The exchangeable panel of a progress screen: a progress bar, a finished bar or a redirect.
class KRPrintProgressHolderController : public KRViewController
{
    Q_OBJECT

public:
    KRPrintProgressHolderController();
    ~KRPrintProgressHolderController() override;

    QString status() const { return m_status; }
    double progress() const { return m_progress; }
    // Subclasses show the status after calling these.
    virtual void updateWithStatus(const QString &status);
    virtual void updateWithStatus(const QString &status, double progress);

    bool buttonsAreEnabled() const { return m_buttonsAreEnabled; }
    // Subclasses apply it to their buttons after calling this.
    virtual void setButtonsAreEnabled(bool enabled) { m_buttonsAreEnabled = enabled; }
    bool enableBackgroundPrint() const { return m_enableBackgroundPrint; }
    virtual void setEnableBackgroundPrint(bool enabled) { m_enableBackgroundPrint = enabled; }

    KRPrintProgressHolderControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRPrintProgressHolderControllerDelegate *delegate) { m_delegate = delegate; }

private:
    QString m_status;
    double m_progress = 0.0;
    bool m_buttonsAreEnabled = true;
    bool m_enableBackgroundPrint = true;
    KRPrintProgressHolderControllerDelegate *m_delegate = nullptr;
};
