#pragma once

#include "KRPinViewController.h"

class KRSetupPinViewControllerDelegate : public virtual KRPinViewControllerDelegate
{
public:
    virtual void pinViewControllerDidObtainPin(KRPinViewController *controller, const QString &pin) = 0;
};

// Takes a new PIN typed twice: the confirmation slides in on a fresh PIN view; a confirmation
// that differs starts over.
class KRSetupPinViewController : public KRPinViewController
{
    Q_OBJECT

public:
    void viewDidLoad() override;
    void reset() override;
    void onChangePin(const QString &pin) override;

    bool isValidating() const { return m_validating; }

private:
    void showTitle(const QString &key, bool error);
    void slideInConfirmation();

    bool m_validating = false;
    QString m_pin;
};
