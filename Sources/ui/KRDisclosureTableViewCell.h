#pragma once

#include "KRTableViewCell.h"

// A row that shows or hides further rows: a triangle that turns over and a title for each state.
class KRDisclosureTableViewCell : public KRTableViewCell
{
    Q_OBJECT

public:
    // A null enclosed title shows the disclosed title in both states.
    KRDisclosureTableViewCell(const QString &disclosedTitle, const QString &enclosedTitle = QString());

    QString disclosedTitle() const { return m_disclosedTitle; }
    QString enclosedTitle() const { return m_enclosedTitle; }
    bool isDisclosed() const { return m_disclosed; }
    void setDisclosed(bool disclosed) { setDisclosed(disclosed, false); }
    // Nothing when the value does not change.
    void setDisclosed(bool disclosed, bool animated);
    void update();

private:
    QString m_enclosedTitle;
    QString m_disclosedTitle;
    bool m_disclosed = false;
};
