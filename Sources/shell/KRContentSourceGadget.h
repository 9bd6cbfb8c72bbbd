#pragma once

#include "KRContentSource.h"
#include "KRGadgetBase.h"

#include "Sources/ui/KRButton.h"
#include "platform/Scheduler.h"

#include <QtCore/QPointer>

// One content source on the tablet home screen: a tile on the home page, an icon in the sidebar.
// A tap opens the source's screen (in a popover, modally or in the content area); the source's
// own requests go up the gadget chain. The screens it asked for are its sub-controllers, so it is
// active while one shows; when it stops being active its source hears so on the next turn.
class KRContentSourceGadget : public KRGadgetBase, public KRContentSourceDelegate
{
    Q_OBJECT

public:
    explicit KRContentSourceGadget(const std::shared_ptr<KRContentSource> &contentSource = nullptr);
    ~KRContentSourceGadget() override;

    static std::shared_ptr<KRContentSourceGadget> gadgetWithContentSource(
        const std::shared_ptr<KRContentSource> &contentSource);

    const std::shared_ptr<KRContentSource> &contentSource() const { return m_contentSource; }
    // The gadget listens to the source it holds.
    void setContentSource(const std::shared_ptr<KRContentSource> &contentSource);
    // Made by update(): the tile in the full style, an icon button in the sidebar.
    KRButton *button() const { return m_button; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // Makes the button again for the current style; only while visible.
    void update() override;
    // The source's availability.
    bool isVisible() const override;
    // Clear on the home page, where the tile shows the selection itself.
    QColor selectionColor() const override;

    // Opens the source's screen.
    void selectSource();
    // Closes the source's popover and content screen.
    void deselectSource();
    void deactivateGadget() override;
    void setActive(bool active) override;
    void setSelected(bool selected) override;

    // A screen taken for the gadget becomes its sub-controller; popovers point at the gadget.
    bool notifyGadgetWantToPresentViewController(KRGadget *gadget, const ViewControllerPtr &controller) override;
    bool notifyGadgetWantToPresentModalViewController(KRGadget *gadget, const ViewControllerPtr &controller) override;
    bool notifyGadgetWantToPresentViewControllerInPopover(
        KRGadget *gadget, const ViewControllerPtr &controller, platform::ui::View *fromView) override;

    void contentSourceDidChange(KRContentSource *source) override;
    void contentSourceWantToPresentViewController(
        KRContentSource *source, const ViewControllerPtr &controller) override;
    void contentSourceWantToPresentModalViewController(
        KRContentSource *source, const ViewControllerPtr &controller) override;
    void contentSourceWantModalAndPopoverControllersDismissal(KRContentSource *source) override;
    void contentSourceShouldDismissContentViewController(KRContentSource *source, bool dismiss) override;

private:
    // A tapped source is heard only while its screen shows; one without a tile at any time.
    bool listensToContentSource() const { return isActive() || !isVisible(); }
    void scheduleContentSourceDidDismiss();
    void cancelContentSourceDidDismiss();

    std::shared_ptr<KRContentSource> m_contentSource;
    QPointer<KRButton> m_button;
    // Replaced buttons waiting for their deferred deletion; whatever is left goes with the gadget.
    QList<QPointer<KRButton>> m_replacedButtons;
    platform::Scheduler::TimerId m_didDismissTimer = 0;
};
