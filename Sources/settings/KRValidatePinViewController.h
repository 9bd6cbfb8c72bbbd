#pragma once

#include "KRPinViewController.h"

class KRValidatePinViewControllerDelegate : public virtual KRPinViewControllerDelegate
{
public:
    virtual void pinViewControllerDidValidatePin(KRPinViewController *) { }
};

// Checks a complete PIN: a valid one is told to the delegate; a wrong one is emptied and shown as
// wrong until the next digit. No limit on attempts.
class KRValidatePinViewController : public KRPinViewController
{
    Q_OBJECT

public:
    static const QString wrongPasswordScreen;

    void reset() override;
    void onChangePin(const QString &pin) override;
    // Nothing is valid in the base.
    virtual bool pinIsValid(const QString &pin)
    {
        Q_UNUSED(pin);
        return false;
    }
};

// Validates against the parental lock.
class KRRestrictionsValidatePinViewController : public KRValidatePinViewController
{
    Q_OBJECT

public:
    KRRestrictionsValidatePinViewController();

    void viewDidLoad() override;
    bool pinIsValid(const QString &pin) override;
};
