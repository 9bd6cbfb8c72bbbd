#pragma once

#include "KRViewController.h"
#include "KRWelcomeSubViewHolder.h"

#include "platform/ui/Label.h"

#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <vector>

class KRWelcomeViewControllerDelegate;

// A page of the welcome flow: a title, a message and a scene of pictures that move, fade and hide
// with the pager's offset, each through an animation record.
class KRWelcomeBaseViewController : public KRViewController
{
    Q_OBJECT

public:
    using Record = std::shared_ptr<KRWelcomeSubViewHolder>;

    // The page classes by the names the page list uses; null for an unknown name.
    static std::shared_ptr<KRWelcomeBaseViewController> pageWithClassName(const QString &className);
    static bool hasPageClass(const QString &className);

    KRWelcomeBaseViewController();
    ~KRWelcomeBaseViewController() override;

    // The analytics screen reported on appearing; none in the base.
    virtual QString GANScreenName() const { return {}; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    const std::vector<Record> &animableViews() const { return m_animableViews; }
    // The view the pictures are added to.
    virtual platform::ui::View *animableViewsHolder() { return view(); }
    // Pages make their records here.
    virtual void setupAnimatableViews() { }
    // Places the record's view with its centre at the anchor point (halves rounded away from
    // zero), adds it to the holder when it has no superview, and keeps the record.
    void addAnimableView(const Record &record, const QSizeF &size, const QPointF &anchorPoint);
    // Sizes the label to its text in its width and pushes the views below it down by the growth.
    void setupLabel(platform::ui::Label *label);
    // Moves down by the offset every sibling whose top lies below the view's top.
    void setupView(platform::ui::View *view, double offset);
    // Passes the pager's x offset to every record.
    virtual void updateWithContentOffset(const QPointF &offset);

    void notifyDelegateRequiresToLockScreen();
    void notifyDelegateRequiresToUnLockScreen();
    void notifyDelegateRequiresToDismissScreen();
    // Action of a skip control on a page.
    void skip();

    platform::ui::Label *welcomeScreenTitle() const { return m_welcomeScreenTitle; }
    void setWelcomeScreenTitle(platform::ui::Label *label) { m_welcomeScreenTitle = label; }
    platform::ui::Label *welcomeScreenMessage() const { return m_welcomeScreenMessage; }
    void setWelcomeScreenMessage(platform::ui::Label *label) { m_welcomeScreenMessage = label; }
    KRWelcomeViewControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRWelcomeViewControllerDelegate *delegate) { m_delegate = delegate; }

protected:
    // "/welcome/<page>" on first launch, "/settings/view-intro-again/<page>" once the flow was
    // finished (shown again from the settings).
    static QString screenNameForPage(const QString &page);
    // A new picture record for the named image, its view at the image's own size.
    static Record imageRecord(const QString &imageName);
    // Sets the record's travel and adds it at its start point.
    void addRecord(const Record &record, const QPointF &startPoint, const QPointF &endPoint, double startOffset,
        double endOffset, double startAlpha, const QSizeF &size);

private:
    QPointer<platform::ui::Label> m_welcomeScreenTitle;
    QPointer<platform::ui::Label> m_welcomeScreenMessage;
    KRWelcomeViewControllerDelegate *m_delegate = nullptr;
    std::vector<Record> m_animableViews;
};
