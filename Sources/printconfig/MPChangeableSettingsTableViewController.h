#pragma once

#include "KRPrintSettingSectionElement.h"

#include "Sources/ui/KRTableViewController.h"

#include <memory>

class GBPrintInfo;

// The base of the screens that choose one setting's value. The chosen value is written into the shared print info
// at once and reported to the delegate (the print-settings screen). The print info is held, not borrowed: the
// preview may hand the print-settings screen a new one while this screen is open, and the screen passes it on.
class MPChangeableSettingsTableViewController : public KRTableViewController, public MPSettingsChangeNotifier
{
    Q_OBJECT

public:
    explicit MPChangeableSettingsTableViewController(const std::shared_ptr<GBPrintInfo> &printInfo, int style = 1);
    ~MPChangeableSettingsTableViewController() override;

    MPSettingsChangeNotifierDelegate *delegate() const { return m_delegate; }
    void setDelegate(MPSettingsChangeNotifierDelegate *delegate) { m_delegate = delegate; }

    std::shared_ptr<GBPrintInfo> printInfo() const { return m_printInfo; }
    // Takes the new print info and shows its values.
    virtual void setPrintInfo(const std::shared_ptr<GBPrintInfo> &printInfo);

    // Reloads the table.
    virtual void update();

    void notifyDelegateWillBeginSettingChange(const QString &setting);
    void notifyDelegateDidChangeSetting(const QString &setting, const QVariant &from, const QVariant &to);

protected:
    // A plain cell of the value lists: the value's title, checked and coloured while it is the chosen one.
    // Styled by the screen's UI builder.
    platform::ui::TableViewCell *valueCell(platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath,
        const QString &title, bool chosen, bool colourChosen = true);

    void setupTableView() override;
    std::optional<qreal> heightForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;

private:
    std::shared_ptr<GBPrintInfo> m_printInfo;
    MPSettingsChangeNotifierDelegate *m_delegate = nullptr;
};
