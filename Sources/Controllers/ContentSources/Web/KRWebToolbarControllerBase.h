#pragma once

#include "KRSuggestedURLsTableController.h"
#include "KRWebToolbarController.h"
#include "KRWebTranslucentView.h"

#include "platform/ui/TextField.h"

#include <QtCore/QPointer>

namespace platform::ui {
class Button;
class ImageView;
} // namespace platform::ui

// What both toolbars share: the address model and its readable forms, the buttons, the lock, the
// progress and the calls to the delegate.
class KRWebToolbarControllerBase : public KRWebToolbarController,
                                   public KRWebTranslucentViewHandler,
                                   public KRSuggestedURLsTableControllerDelegate,
                                   public platform::ui::TextFieldDelegate
{
    Q_OBJECT

public:
    static constexpr qreal SuggestionsPopoverWidth = 576;
    static constexpr qreal SuggestionsPopoverHeight = 420;

    // Typed text to an address: escapes what an address cannot hold, takes a path for a local
    // file, puts "http" in front of anything without a scheme and a host (or a file), and loads a
    // Unicode host by its punycode form. Empty when the text cannot be escaped.
    static QUrl URLForAddress(const QString &text);
    // The address with a punycode host in Unicode and escapes decoded, but for blanks.
    static QString absoluteStringForURL(const QUrl &URL);
    // The same without the scheme (and without the leading "/" of a web address).
    static QString absoluteStringWithoutSchemeForURL(const QUrl &URL);

    KRWebToolbarControllerBase();
    ~KRWebToolbarControllerBase() override;

    QUrl URL() const override;
    void setURL(const QUrl &URL) override { setURL(URL, false, false); }
    void setURL(const QUrl &URL, bool ignoreEditing, bool notifyDelegate);
    // Go in the address field.
    void updateURLWithAddressFieldText();
    QString addressText() const { return m_addressText; }
    QString localizedAddressText() const;

    bool isGoingForwardEnabled() const override;
    void setGoingForwardEnabled(bool enabled) override;
    bool isGoingBackwardEnabled() const override;
    void setGoingBackwardEnabled(bool enabled) override;
    bool canPrint() const override { return m_canPrint; }
    void setCanPrint(bool canPrint) override { m_canPrint = canPrint; }
    bool showsProgress() const override { return m_showsProgress; }
    void setShowsProgress(bool shows) override;
    bool isShowingEncryptionLock() const override { return m_showingEncryptionLock; }
    void setShowingEncryptionLock(bool showing) override;
    void cancelEditing(platform::ui::View *) override { }

    platform::ui::TextField *addressTextField();
    platform::ui::Button *goBackButton();
    platform::ui::Button *goForwardButton();
    platform::ui::Button *reloadButton();
    platform::ui::Button *stopButton();
    KRWebTranslucentView *translucentView();
    KRSuggestedURLsTableController *URLsTableController();
    // Whether the lock shows in the address field now.
    bool isLockShown() const;

    void goBack();
    void goForward();
    void requestReload();
    void requestStopLoading();

protected:
    // Whether the address is being edited.
    virtual bool isEditingAddress() const;
    // The lock follows the flag, the scheme and the editing.
    void updateEncryptionLock();
    // Puts the short form of the address into the field.
    void showShortAddress();
    // Made once, in the field's look.
    virtual platform::ui::TextField *makeAddressTextField();
    platform::ui::Button *makeButton(const QString &image, const QString &highlighted, const QString &disabled,
        const std::function<void()> &request);
    platform::ui::ImageView *lockView();

private:
    QString m_addressText;
    QPointer<platform::ui::TextField> m_addressTextField;
    QPointer<platform::ui::Button> m_goBackButton;
    QPointer<platform::ui::Button> m_goForwardButton;
    QPointer<platform::ui::Button> m_reloadButton;
    QPointer<platform::ui::Button> m_stopButton;
    QPointer<platform::ui::ImageView> m_lockView;
    QPointer<KRWebTranslucentView> m_translucentView;
    std::shared_ptr<KRSuggestedURLsTableController> m_URLsTableController;
    bool m_showsProgress = false;
    bool m_showingEncryptionLock = false;
    bool m_canPrint = false;
};
