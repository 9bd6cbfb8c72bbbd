#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/ViewController.h"

#include <QtCore/QUrl>

class KRLinkLabel;
class KRPreviewSuggestionViewController;

namespace platform::ui {
class Button;
class Label;
} // namespace platform::ui

// What the card asks of its owner; optional.
class KRPreviewSuggestionViewControllerDelegate
{
public:
    virtual ~KRPreviewSuggestionViewControllerDelegate() = default;
    virtual void previewSuggestionViewControllerShouldDismiss(KRPreviewSuggestionViewController *) { }
    virtual void previewSuggestionViewControllerShouldOpenURL(KRPreviewSuggestionViewController *, const QUrl &) { }
};

// A compact card: a title, a message, an optional link and a close button.
class KRPreviewSuggestionViewController : public platform::ui::ViewController
{
    Q_OBJECT

public:
    struct Frames
    {
        QRectF closeButton;
        QRectF title;
        QRectF message;
        QRectF linkButton;
    };

    // Each may be empty; the link is made only with both its text and its URL.
    KRPreviewSuggestionViewController(
        const QString &title, const QString &message, const QString &linkText = {}, const QUrl &linkURL = {});
    ~KRPreviewSuggestionViewController() override;

    platform::ui::Label *titleLabel() const { return m_titleLabel; }
    platform::ui::Label *messageLabel() const { return m_messageLabel; }
    KRLinkLabel *linkButton() const { return m_linkButton; }
    QUrl link() const { return m_link; }
    platform::ui::Button *closeButton() const { return m_closeButton; }
    KRPreviewSuggestionViewControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRPreviewSuggestionViewControllerDelegate *delegate) { m_delegate = delegate; }
    platform::ui::EdgeInsets contentInsets() const { return m_contentInsets; }
    void setContentInsets(const platform::ui::EdgeInsets &insets) { m_contentInsets = insets; }

    // Frames of the parts for a content size; parts not shown get empty frames.
    Frames calculateFrames(const QSizeF &contentSize) const;
    // The given width and the height the content needs.
    QSizeF preferredContentSizeForSize(const QSizeF &size) const;

    void viewWillAppear(bool animated) override;

    void close();
    void openLink();

private:
    platform::ui::Label *m_titleLabel = nullptr;
    platform::ui::Label *m_messageLabel = nullptr;
    KRLinkLabel *m_linkButton = nullptr;
    QUrl m_link;
    platform::ui::Button *m_closeButton = nullptr;
    KRPreviewSuggestionViewControllerDelegate *m_delegate = nullptr;
    platform::ui::EdgeInsets m_contentInsets;
};
