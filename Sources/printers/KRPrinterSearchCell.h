#pragma once

#include "platform/ui/TableViewCell.h"

class KRAttributedLabel;

// A known printer offered while the user types an address: the first occurrence of the typed
// text stands out in black.
class KRPrinterSearchCell : public platform::ui::TableViewCell
{
    Q_OBJECT

public:
    explicit KRPrinterSearchCell(Style style = Style::Default, const QString &reuseIdentifier = QString());

    KRAttributedLabel *searchTextLabel() const { return m_searchTextLabel; }
    // A null or empty text clears the label.
    void updateWithText(const QString &text, const QString &keyword);

    void layoutSubviews() override;

private:
    KRAttributedLabel *m_searchTextLabel = nullptr;
};
