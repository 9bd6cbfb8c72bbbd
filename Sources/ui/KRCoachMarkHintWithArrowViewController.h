#pragma once

#include "KRCoachMarkHintViewController.h"
#include "KRCoachMarkHintWithArrow.h"

// A hint with an arrow image put at the anchor and turned about its own anchor point.
class KRCoachMarkHintWithArrowViewController : public KRCoachMarkHintViewController
{
    Q_OBJECT

public:
    explicit KRCoachMarkHintWithArrowViewController(std::shared_ptr<KRCoachMarkHintWithArrow> hint);
    ~KRCoachMarkHintWithArrowViewController() override;

    void show() override;
    void dismiss() override;
    void layoutHint() override;

    KRCoachMarkHintWithArrow *hintWithArrow() const { return m_hintWithArrow; }
    platform::ui::ImageView *arrowImageView() const { return m_arrowImageView; }

private:
    KRCoachMarkHintWithArrow *m_hintWithArrow;
    QPointer<platform::ui::ImageView> m_arrowImageView;
};
