#pragma once

#include "KRGadgetBase.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QtCore/QPointer>

// A panel of the tablet home page: a header tab with a title above an embedded screen (the last
// sub-controller). In the sidebar there is no header.
class KRNotificationGadget : public KRGadgetBase
{
    Q_OBJECT

public:
    KRNotificationGadget();
    ~KRNotificationGadget() override;

    virtual QString title() const { return {}; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void didRotateFromInterfaceOrientation(int fromOrientation) override;
    void update() override;
    QColor selectionColor() const override;
    // Places the header and the embedded screen below it.
    void layoutContent();
    void layoutViews() override { layoutContent(); }

    platform::ui::Label *titleLabel() const { return m_titleLabel.data(); }
    platform::ui::ImageView *backgroundImageView() const { return m_backgroundImageView.data(); }

private:
    void dropHeader();

    QPointer<platform::ui::Label> m_titleLabel;
    QPointer<platform::ui::ImageView> m_backgroundImageView;
};

// The promotion of the maker's other applications; shown only on the home page.
class KRCrossPromoGadget : public KRNotificationGadget
{
    Q_OBJECT

public:
    QString title() const override;
    bool isVisible() const override { return representationStyle() == KRGadgetRepresentationStyleFull; }
    void viewDidLoad() override;
};

// What is new in this version; shown only on the home page.
class KRWhatsNewGadget : public KRNotificationGadget
{
    Q_OBJECT

public:
    QString title() const override;
    bool isVisible() const override { return representationStyle() == KRGadgetRepresentationStyleFull; }
    void viewDidLoad() override;
};
