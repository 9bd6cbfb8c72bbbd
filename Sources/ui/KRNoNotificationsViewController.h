/*
 * Adapts the suggestion screen to an empty list by overriding its loading, appearance, text colour
 * and header label hooks.
 */
#pragma once

#include "KRSuggestionViewController.h"

// The empty job-notifications list.
class KRNoNotificationsViewController : public KRSuggestionViewController
{
    Q_OBJECT

public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    QColor textColor() override;
    void setupHeaderLabel(platform::ui::Label *label) override;
};
