#pragma once

#include "KRSuggestionViewController.h"

// The empty state shown for a missing permission, with a close button.
class KRNoAccessViewController : public KRSuggestionViewController
{
    Q_OBJECT

public:
    KRNoAccessViewController();

    int shouldSetupCloseButton() const override { return KRCloseButtonAlways; }
    QString closeButtonTitle() const override;
    void close();
    QSizeF contentViewMaxSize() override;
};
