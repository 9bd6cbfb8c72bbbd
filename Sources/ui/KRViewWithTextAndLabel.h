#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

namespace platform::ui {
class Label;
}

class KRLinkLabel;

// A centred text label with a link label below it.
class KRViewWithTextAndLabel : public platform::ui::View
{
    Q_OBJECT

public:
    explicit KRViewWithTextAndLabel(const QRectF &frame = QRectF());

    platform::ui::Label *textLabel() const { return m_textLabel; }
    KRLinkLabel *linkLabel() const { return m_linkLabel; }
    platform::ui::EdgeInsets contentInsets() const { return m_contentInsets; }
    void setContentInsets(const platform::ui::EdgeInsets &insets);
    QRectF contentFrame() const;

    void layoutSubviews() override;
    // Sets the height to the link label's bottom plus the bottom inset.
    void sizeToFit();

private:
    platform::ui::Label *m_textLabel;
    KRLinkLabel *m_linkLabel;
    platform::ui::EdgeInsets m_contentInsets { 0, 8, 0, 5 };
};
