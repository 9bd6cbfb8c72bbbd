#pragma once

#include "KRRefreshCell.h"

#include "Sources/ui/KRTableViewSection.h"

class KRRefreshTableViewSection;

// Told when the user taps the refresh link.
class KRRefreshTableViewSectionDelegate : public KRTableViewSectionDelegate
{
public:
    virtual void refreshTableViewSectionDidRefresh(KRRefreshTableViewSection *) { }
};

// One row with the refresh link (or the spinner while refreshing). Make one with create(): on a
// tablet the plain section becomes the tablet's; subclasses stay what they are.
class KRRefreshTableViewSection : public KRTableViewSection
{
    Q_OBJECT

public:
    KRRefreshTableViewSection();
    static std::shared_ptr<KRRefreshTableViewSection> create();

    void updateAnimated(bool animated) override;
    platform::ui::TableViewCell *cellForRowIndex(quint64 row, platform::ui::TableView *tableView) override;
    qreal cellHeightForRowIndex(quint64 row, platform::ui::TableView *tableView) override;
    bool canSelectCellatIndex(quint64 row, platform::ui::TableView *tableView) override;
    quint64 numberOfRows() const override { return 1; }

    bool isRefreshing() { return refreshCell()->isRefreshing(); }
    void setRefreshing(bool refreshing) { refreshCell()->setRefreshing(refreshing); }
    bool isEnabled() { return refreshCell()->isEnabled(); }
    void setEnabled(bool enabled) { refreshCell()->setEnabled(enabled); }
    QString stringForActiveState() { return refreshCell()->stringForActiveState(); }
    void setStringForActiveState(const QString &text) { refreshCell()->setStringForActiveState(text); }
    QString stringForInactiveState() { return refreshCell()->stringForInactiveState(); }
    void setStringForInactiveState(const QString &text) { refreshCell()->setStringForInactiveState(text); }
    QString stringForDisabledState() { return refreshCell()->stringForDisabledState(); }
    void setStringForDisabledState(const QString &text) { refreshCell()->setStringForDisabledState(text); }

    // The link's action; a section that acts on its own tap overrides it.
    virtual void refresh();
    // Made on first use; the section's only cell.
    KRRefreshCell *refreshCell();

protected:
    void notifyDelegateDidRefresh();
};

// The tablet's refresh row: smaller, quieter text.
class KRiPadRefreshTableViewSection : public KRRefreshTableViewSection
{
    Q_OBJECT

public:
    void updateAnimated(bool animated) override;
};
