#pragma once

#include "Sources/ui/KRClickableAttributedLabel.h"
#include "platform/ui/TableViewCell.h"

class KRLinkLabel;
class MPActivityView;

// A one-row refresh link that turns into a spinner with a text while refreshing, and into plain
// text when refreshing is not possible.
class KRRefreshCell : public platform::ui::TableViewCell
{
    Q_OBJECT

public:
    explicit KRRefreshCell(Style style = Style::Default, const QString &reuseIdentifier = QString());
    ~KRRefreshCell() override;

    // The link's target and action, run with the link label on a tap.
    QObject *target() const;
    void setTarget(QObject *target);
    void setSelector(KRClickableAttributedLabel::Action action);

    bool isRefreshing() const { return m_refreshing; }
    bool isEnabled() const { return m_enabled; }
    QString stringForActiveState() const { return m_stringForActiveState; }
    QString stringForInactiveState() const { return m_stringForInactiveState; }
    QString stringForDisabledState() const { return m_stringForDisabledState; }
    // Each setter sets the subviews up again only on a change.
    void setRefreshing(bool refreshing);
    void setEnabled(bool enabled);
    void setStringForActiveState(const QString &text);
    void setStringForInactiveState(const QString &text);
    void setStringForDisabledState(const QString &text);

    // Made on first use.
    KRLinkLabel *linkLabel();
    MPActivityView *activityView();

    void setupSubviews();
    void layoutSubviews() override;

private:
    platform::ui::View *shownView();

    KRLinkLabel *m_linkLabel = nullptr;
    MPActivityView *m_activityView = nullptr;
    bool m_refreshing = false;
    bool m_enabled = true;
    QString m_stringForActiveState;
    QString m_stringForInactiveState;
    QString m_stringForDisabledState;
};
