#pragma once

#include "KRCoachMarkHintTextBubble.h"
#include "KRCoachMarkHintViewController.h"

// A text bubble: the base hint with a tail on the bubble's edge towards the anchor and an
// optional point image on the anchor.
class KRCoachMarkHintTextBubbleViewController : public KRCoachMarkHintViewController
{
    Q_OBJECT

public:
    explicit KRCoachMarkHintTextBubbleViewController(std::shared_ptr<KRCoachMarkHintTextBubble> hint);
    ~KRCoachMarkHintTextBubbleViewController() override;

    void show() override;
    void dismiss() override;
    void layoutHint() override;

    KRCoachMarkHintTextBubble *textBubbleHint() const { return m_textBubbleHint; }
    platform::ui::ImageView *tailImageView() const { return m_tailImageView; }
    platform::ui::ImageView *pointImageView() const { return m_pointImageView; }

private:
    KRCoachMarkHintTextBubble *m_textBubbleHint;
    QPointer<platform::ui::ImageView> m_tailImageView;
    QPointer<platform::ui::ImageView> m_pointImageView;
};
