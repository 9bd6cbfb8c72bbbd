#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

namespace platform::ui {
class Label;
}

// A view holding one label inside text insets.
class KRViewWithLabel : public platform::ui::View
{
    Q_OBJECT

public:
    explicit KRViewWithLabel(const QRectF &frame = QRectF());

    platform::ui::Label *textLabel() const { return m_textLabel; }
    platform::ui::EdgeInsets textInsets() const { return m_textInsets; }
    void setTextInsets(const platform::ui::EdgeInsets &insets);

    void layoutSubviews() override;
    // Fits the label to its text and the view around the label and the insets, keeping its origin.
    void sizeToFit();

private:
    platform::ui::Label *m_textLabel;
    platform::ui::EdgeInsets m_textInsets;
};
