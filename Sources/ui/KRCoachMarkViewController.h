#pragma once

#include "KRCoachMarkHint.h"
#include "KRCoachMarkHintViewController.h"
#include "KRViewController.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <memory>
#include <optional>
#include <vector>

class KRCoachMarkViewController;

class KRCoachMarkViewControllerDataSource
{
public:
    virtual ~KRCoachMarkViewControllerDataSource() = default;
    // The hints to show, in order.
    virtual std::vector<std::shared_ptr<KRCoachMarkHint>> hintsForCoachMarkViewController(
        KRCoachMarkViewController *controller)
        = 0;
};

class KRCoachMarkViewControllerDelegate
{
public:
    virtual ~KRCoachMarkViewControllerDelegate() = default;
    // byUser: a tap removed the layer rather than the program.
    virtual void coachMarkViewControllerDidDismiss(KRCoachMarkViewController *, bool /*byUser*/) { }
};

// A translucent layer over the window with short hints next to the controls they explain; a tap
// anywhere removes it. The class remembers which coach marks were shown and, per coach mark,
// which named hints the user has seen, in the standard user defaults; every change is written
// through at once.
class KRCoachMarkViewController : public KRViewController, public KRCoachMarkHintViewControllerAppearance
{
    Q_OBJECT

public:
    static inline const QString CoachmarksListKey = QStringLiteral("KRCoachmarksList");
    static inline const QString ShownHintsKey = QStringLiteral("KRCoachmarkShownHints");
    static inline const QString DeviceOrientationDidChangeNotification
        = QStringLiteral("UIDeviceOrientationDidChangeNotification");
    static constexpr double FadeDuration = 0.3;

    // False for an empty identifier or one never stored.
    static bool coachMarkWasShown(const QString &identifier);
    // An empty identifier does nothing.
    static void setWasShown(bool shown, const QString &identifier);
    // No answer for an empty identifier; an empty set when none were stored.
    static std::optional<QSet<QString>> shownHintsForCoachMark(const QString &identifier);
    // Adds the names to those stored; names are never removed.
    static void setShownHints(const QSet<QString> &hints, const QString &identifier);

    KRCoachMarkViewController();
    ~KRCoachMarkViewController() override;

    // Over the key normal window; on a tablet turned with the status bar.
    void show();
    // Over the view; nothing while already shown.
    void showInView(platform::ui::View *host);
    void dismiss() { dismissByUser(false); }
    // Nothing while not shown.
    void dismissByUser(bool byUser);
    // Asks the data source again and shows the new hints.
    void reloadHints();
    // Places every hint again (after the screen's own layout changed).
    void layoutHints();

    bool isShown() const;
    KRCoachMarkViewControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRCoachMarkViewControllerDelegate *delegate) { m_delegate = delegate; }
    KRCoachMarkViewControllerDataSource *dataSource() const { return m_dataSource; }
    void setDataSource(KRCoachMarkViewControllerDataSource *dataSource) { m_dataSource = dataSource; }
    const std::vector<std::shared_ptr<KRCoachMarkHint>> &hints() const { return m_hints; }
    // Loads the view when needed.
    platform::ui::View *hintsHolderView();
    platform::ui::View *holderView() override { return hintsHolderView(); }
    // The hint controllers made for the current hints (hints of no known kind have none).
    std::vector<KRCoachMarkHintViewController *> hintViewControllers() const;

    // The interface turns: the hints hide until it has turned and they are placed again.
    void willRotateToInterfaceOrientation(int orientation, double duration) override;
    void didRotateFromInterfaceOrientation(int fromOrientation) override;

    void viewDidLoad() override;

private:
    void setupHints();
    void removeHintViewControllers();
    void applyStatusBarTransform();
    void stopObserving();

    std::vector<std::shared_ptr<KRCoachMarkHint>> m_hints;
    QPointer<platform::ui::View> m_hintsHolderView;
    KRCoachMarkViewControllerDelegate *m_delegate = nullptr;
    KRCoachMarkViewControllerDataSource *m_dataSource = nullptr;
    bool m_observing = false;
};
