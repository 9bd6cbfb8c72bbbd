/*
 * Declares the browser's home screen entry together with the access state that guards it. The
 * source listens to the restrictions privately and keeps its own copy of the requirement beside
 * the grant for the current visit. Both feed isAccessGranted(), which decides what
 * contentViewController() returns and how it is presented.
 */
#pragma once

#include "KRWebRestrictions.h"

#include "Sources/shell/KRContentSourceBase.h"

#include <QtCore/QPointer>

class KRColumnViewController;
class KRContentSourceTableViewCell;
class KRWebViewController;

// The browser on the home screen, guarded by the parental lock's area "Web".
class KRWebContentSource : public KRContentSourceBase, private KRWebRestrictionsListener
{
public:
    static inline const QString SourceName = QStringLiteral("Web");

    KRWebContentSource();
    ~KRWebContentSource() override;

    QString name() const override { return SourceName; }
    QString title() const override;
    QImage icon() const override;
    QImage homeScreenIcon() const override;
    QImage homeScreenIconHighlighted() const override;
    double weight() const override { return 2; }
    platform::ui::TableViewCell *contentCell() override;
    std::shared_ptr<platform::ui::ViewController> contentViewController() override;
    // Modal only while the PIN screen stands in for the browser.
    bool isContentViewControllerModal() const override { return !isAccessGranted(); }
    void contentSourceDidDismiss() override;

    bool isAccessGranted() const;
    bool isRestrictionsEnabled() const { return m_restrictionsEnabled; }
    // The PIN screen shown before the browser (tablet); null when none is.
    KRWebPinScreen *restrictionsViewController() const { return m_restrictionsViewController.get(); }
    std::shared_ptr<KRColumnViewController> navigationWebViewController();
    std::shared_ptr<KRWebViewController> webViewController();
    void setWebAreaPasscodeAccepted(bool accepted);
    // The tablet's PIN screen accepted the PIN.
    void pinViewControllerDidValidatePin();

private:
    void webRestrictionsDidEnable(bool enabled) override;
    void webRestrictionsDidChangeWebArea(bool passcodeRequired) override;

    // Set when the browser opens or the PIN is accepted; cleared on dismissal and when the
    // passcode becomes required.
    bool m_accessGranted = false;
    // A copy of the last known requirement, so that a notice can be told from a real change.
    bool m_restrictionsEnabled = false;
    std::unique_ptr<KRWebPinScreen> m_restrictionsViewController;
    // A guarded pointer, because a table that shows the cell owns it and may delete it.
    QPointer<KRContentSourceTableViewCell> m_contentCell;
};
