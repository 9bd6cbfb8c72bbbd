/*
 * Declares the legal and privacy screen as a shared base with one class for phones and one for
 * tablets. The base owns the sequence of making the views at load and laying them out on
 * appearance; the device classes hook into it by overriding viewDidLoad and, on the tablet,
 * layoutViews. The views are shared with them through protected members.
 */
#pragma once

#include "Sources/ui/GBInformationViewController.h"

#include <QtCore/QPointer>

#include "Sources/ui/KRLinkLabel.h"

namespace platform::ui {
class ImageView;
class Label;
class ScrollView;
} // namespace platform::ui

// The legal and privacy screen: application icon, name and version, copyright, the privacy
// statement link and a note on diagnostics and usage data.
class KRInformationViewControllerBase : public GBInformationViewController
{
    Q_OBJECT

public:
    static const QString screenName;
    // Installs the device variants behind GBInformationViewController::create().
    static void installDeviceVariants();

    // Sets only the title; the views come with viewDidLoad.
    KRInformationViewControllerBase();

    QString appNameString() const;
    QImage applicationIcon() const;
    void privacy();
    void moreInfo();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void layoutViews() override;

    // This and the view accessors below return null until viewDidLoad has run.
    platform::ui::ImageView *applicationImageView() const { return m_applicationImageView; }
    platform::ui::ImageView *logoImageView() const { return m_logoImageView; }
    platform::ui::Label *applicationNameLabel() const { return m_applicationNameLabel; }
    platform::ui::Label *copyrightLabel() const { return m_copyrightLabel; }
    platform::ui::Label *diagnosticsNoteTitle() const { return m_diagnosticsNoteTitle; }
    platform::ui::Label *diagnosticsNoteMessage() const { return m_diagnosticsNoteMessage; }
    platform::ui::ScrollView *scrollView() const { return m_scrollView; }
    KRLinkLabel *moreInfoLink() const { return m_moreInfoLink; }

protected:
    void setupLinkLabel(KRLinkLabel *label);
    static qreal fittedHeight(platform::ui::View *view, qreal width);

    // These pointers do not own the views and turn null when a view is destroyed.
    QPointer<platform::ui::ImageView> m_applicationImageView;
    QPointer<platform::ui::ImageView> m_logoImageView;
    QPointer<platform::ui::Label> m_applicationNameLabel;
    QPointer<platform::ui::Label> m_copyrightLabel;
    QPointer<platform::ui::Label> m_diagnosticsNoteTitle;
    QPointer<platform::ui::Label> m_diagnosticsNoteMessage;
    QPointer<platform::ui::ScrollView> m_scrollView;
    // Opens the privacy statement through privacy().
    QPointer<KRLinkLabel> m_moreInfoLink;
};

// Changes only text colours and keeps the base layout.
class KRiPhoneInformationViewController : public KRInformationViewControllerBase
{
    Q_OBJECT

public:
    void viewDidLoad() override;
};

class KRiPadInformationViewController : public KRInformationViewControllerBase
{
    Q_OBJECT

public:
    void viewDidLoad() override;
    // Replaces the base layout entirely, with wider margins and a logo that sits near the bottom
    // when there is room.
    void layoutViews() override;
};
