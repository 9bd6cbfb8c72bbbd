/*
 * Declares a preview screen that is both delegate and data source of its coach mark, and holds
 * that mark together with the timer that brings it up.
 */
#pragma once

#include "KRContentPreviewHolderController.h"

#include "KRCoachMarkViewController.h"

#include "platform/Scheduler.h"

// A document opened from a list: only its holder, full screen, with a one-time zoom coach mark.
class KRSimpleContentPreviewController : public KRContentPreviewHolderController,
                                         public KRCoachMarkViewControllerDelegate,
                                         public KRCoachMarkViewControllerDataSource
{
    Q_OBJECT

public:
    // Key of the stored flag; another value would show the hint again to users who have dismissed
    // it.
    static inline const QString CoachMarkID = QStringLiteral("KRContentSimplePreviewCoachMarkID");

    KRSimpleContentPreviewController(const QList<KRDocumentInfoPtr> &documentInfos, const GBPrintInfo::Ptr &printInfo);
    ~KRSimpleContentPreviewController() override;

    // The phone look of the screen; nothing on tablets.
    static void registerUIBuilder();
    static bool shouldShowCoachMark();
    KRCoachMarkViewController *coachMarkController() const { return m_coachMarkController.get(); }

    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void showPreviewHolder(KRPreviewHolderControllerPtr holder) override;
    void layoutPreviewHolder() override;
    // Called from the timer set in viewDidAppear; does nothing while a coach mark is held or once
    // the user has dismissed it.
    void showCoachMarksIfNeeded();

    void previewHolderControllerDidFailLoadContent(KRPreviewHolderController *, const platform::ErrorPtr &) override;
    std::vector<std::shared_ptr<KRCoachMarkHint>> hintsForCoachMarkViewController(KRCoachMarkViewController *) override;
    void coachMarkViewControllerDidDismiss(KRCoachMarkViewController *controller, bool byUser) override;

private:
    void releaseCoachMark();

    // Empty when no coach mark is held.
    std::shared_ptr<KRCoachMarkViewController> m_coachMarkController;
    // 0 when no callback is pending.
    platform::Scheduler::TimerId m_coachMarkTimer = 0;
};
