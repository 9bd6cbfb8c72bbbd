/*
 * Declares the tablet form of the shared web toolbar. It overrides the base's view life cycle,
 * text field and suggestion hooks, and builds its own address field through
 * makeAddressTextField(). The search field, print button and popover are kept here, along with one
 * flag for the dimming layer.
 */
#pragma once

#include "KRWebToolbarControllerBase.h"

namespace platform::ui {
class PopoverController;
} // namespace platform::ui

// The tablet's toolbar: address and search fields side by side, the one edited wider, a print
// button, and the suggestions in a popover under the address field.
class KRiPadWebToolbarController : public KRWebToolbarControllerBase
{
    Q_OBJECT

public:
    static constexpr qreal ToolbarBarHeight = 50;
    static constexpr qreal NarrowFieldWidth = 206;
    static constexpr double EditingAnimationDuration = 0.25;

    KRiPadWebToolbarController();
    // Declared without a body because destroying the popover's unique_ptr needs the full
    // PopoverController type, and this header only forward-declares it.
    ~KRiPadWebToolbarController() override;

    // 20 points under the status bar from system version 7 on.
    static qreal topOffset();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void didRotateFromInterfaceOrientation(int orientation) override;

    platform::ui::TextField *searchTextField();
    platform::ui::Button *printButton();
    platform::ui::PopoverController *suggestedURLsPopover() const { return m_suggestedURLsPopover.get(); }

    void setCanPrint(bool canPrint) override;
    void cancelEditing(platform::ui::View *sender) override;
    void layoutViewsAnimated(bool animated);
    void print();

    void textFieldDidBeginEditing(platform::ui::TextField *field) override;
    void textFieldDidEndEditing(platform::ui::TextField *field) override;
    std::optional<bool> textFieldShouldChangeCharacters(
        platform::ui::TextField *field, int, int, const QString &) override;
    std::optional<bool> textFieldShouldReturn(platform::ui::TextField *field) override;
    void suggestedURLsTableControllerDidSelectURL(KRSuggestedURLsTableController *, const QUrl &URL) override;

protected:
    platform::ui::TextField *makeAddressTextField() override;

private:
    void showDimmingLayer();
    void hideDimmingLayer();
    void dismissPopover(bool animated);

    // These two are not owned: a QPointer turns null by itself once its object is destroyed, so
    // test it before use.
    QPointer<platform::ui::TextField> m_searchTextField;
    QPointer<platform::ui::Button> m_printButton;
    // Owned, so it goes with the toolbar. suggestedURLsPopover() only lends the raw pointer, which
    // is null while no popover exists.
    std::unique_ptr<platform::ui::PopoverController> m_suggestedURLsPopover;
    bool m_dimmingShown = false;
};
