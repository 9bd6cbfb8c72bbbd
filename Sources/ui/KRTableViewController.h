/*
 * Declares the shared life cycle of table screens together with the points where a subclass can
 * adapt it. A subclass normally changes the table through setupTableView and the close button
 * through the two integer hooks, which are read on each viewWillAppear. Overrides of the view
 * callbacks should call this class's version, since the appearance flags and bar set-up live
 * there.
 */
#pragma once

#include "KRFullScreenPresentation.h"
#include "KRNavigationItem.h"
#include "KRTableView.h"
#include "ViewControllerNavigationAdditions.h"
#include "ViewControllerUIAdditions.h"

#include "platform/ui/TableViewController.h"

#include <QtCore/QMap>
#include <QtCore/QPointer>

#include <memory>

// The base of table screens: a KRTableView inside a plain container, styled by the builder of
// the controller's class; grouped tables sit inset by the table's cell offset.
class KRTableViewController : public platform::ui::TableViewController,
                              public KRFullScreenPresentationHost,
                              public KRCustomNavigationItemHolder,
                              public KRNavigationAdditionsHooks
{
    Q_OBJECT

public:
    // 0 plain, 1 grouped.
    explicit KRTableViewController(int style = 0);
    ~KRTableViewController() override;

    int style() const { return m_style; }
    // Null before loadView has run; unlike tableView(), it does not load the view.
    KRTableView *internalTableView() const { return m_internalTableView; }
    platform::ui::TableView *tableView() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    unsigned supportedInterfaceOrientations() const override;
    bool shouldAutorotate() const override;
    bool shouldAutorotateToInterfaceOrientation(int orientation) const;
    void willAnimateRotationToInterfaceOrientation(int orientation, double duration) override;

    // As KRViewController's: through the full-screen presentation first.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {}) override;
    void close();

    virtual void setupTableView();

    // A live reference, not a copy. A key is missing until its first callback, and reading it with
    // operator[] inserts false.
    QMap<int, bool> &viewAppearanceState() { return m_viewAppearanceState; }
    KRNavigationItem *customNavigationItem() override;
    QSizeF popoverContentSize() const { return m_popoverContentSize; }

    virtual int closeButtonSide() const { return 0; }
    virtual int shouldSetupCloseButton() const { return 0; }

private:
    // The raw constructor value; anything other than 1 gives a plain table.
    int m_style;
    // Does not own the table, and turns null by itself when the table is deleted.
    QPointer<KRTableView> m_internalTableView;
    QMap<int, bool> m_viewAppearanceState;
    std::unique_ptr<KRNavigationItem> m_customNavigationItem;
    QSizeF m_popoverContentSize { 320, 420 };
};
