#pragma once

#include "Sources/ui/KRViewController.h"

#include <QtCore/QPointer>

namespace platform::ui {
class Label;
}

// One numbered piece of advice of the no-printer guidance: a big number, a title and a text.
class KRGuidanceAdviceViewController : public KRViewController
{
    Q_OBJECT

public:
    KRGuidanceAdviceViewController();
    ~KRGuidanceAdviceViewController() override;

    void viewDidLoad() override;
    void layoutViews() override;

    QString titleText() const;
    void setTitleText(const QString &text);
    QString descriptionText() const;
    void setDescriptionText(const QString &text);
    // Kept as the number label's text.
    unsigned number() const;
    void setNumber(unsigned number);

    platform::ui::Label *titleLabel() const { return m_titleLabel; }
    platform::ui::Label *descriptionLabel() const { return m_descriptionLabel; }
    platform::ui::Label *numberLabel() const { return m_numberLabel; }

private:
    void setup();

    QPointer<platform::ui::Label> m_titleLabel;
    QPointer<platform::ui::Label> m_descriptionLabel;
    QPointer<platform::ui::Label> m_numberLabel;
};
