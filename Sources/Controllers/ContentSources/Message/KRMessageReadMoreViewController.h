#pragma once

#include "Sources/ui/KRViewController.h"

class KRLinkLabel;
class KRMessageReadMoreViewController;

class KRMessageReadMoreViewControllerDelegate
{
public:
    virtual ~KRMessageReadMoreViewControllerDelegate() = default;
    virtual void messageReadMoreViewControllerShouldExpand(KRMessageReadMoreViewController *) { }
};

// The strip with the read-more link under a body too long for its space; following the link
// expands the message screen for good.
class KRMessageReadMoreViewController : public KRViewController
{
    Q_OBJECT

public:
    KRMessageReadMoreViewController();

    KRLinkLabel *readMoreLabel() const { return m_readMoreLabel; }
    bool isExpanded() const { return m_expanded; }
    KRMessageReadMoreViewControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRMessageReadMoreViewControllerDelegate *delegate) { m_delegate = delegate; }

    // Moves the strip into the view with the frame; shown again it moves, it is never doubled.
    void showInView(platform::ui::View *view, const QRectF &frame);
    void dismiss();
    // The link's action.
    void readMore();

    void viewDidLoad() override;
    void layoutViews() override;

private:
    KRLinkLabel *m_readMoreLabel = nullptr;
    bool m_expanded = false;
    KRMessageReadMoreViewControllerDelegate *m_delegate = nullptr;
};
