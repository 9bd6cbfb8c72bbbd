#pragma once

#include "Sources/ui/KRTableViewCell.h"

#include <QtCore/QPointer>

#include <memory>

class MPAccount;

namespace platform::ui {
class Label;
}

// One configured account: its small logo, display name and, at the right, the account identifier
// (hidden while an edit control shows).
class KRCloudAccountTableViewCell : public KRTableViewCell
{
    Q_OBJECT

public:
    explicit KRCloudAccountTableViewCell(Style style = Style::Value1, const QString &reuseIdentifier = QString());
    ~KRCloudAccountTableViewCell() override;

    static KRCloudAccountTableViewCell *tableViewCell();

    platform::ui::Label *addressLabel() const { return m_addressLabel; }

    void setup() override;
    void updateWithAccount(const MPAccount &account);
    void setEditing(bool editing, bool animated = false) override;
    void setSelected(bool selected, bool animated = false) override;
    void setHighlighted(bool highlighted, bool animated = false) override;
    void layoutSubviews() override;

private:
    void layoutWithoutAnimation();

    QPointer<platform::ui::Label> m_addressLabel;
};
