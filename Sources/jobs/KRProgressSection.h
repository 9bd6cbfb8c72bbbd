#pragma once

#include "Sources/ui/KRTableViewSection.h"

#include <QtCore/QVariant>

#include <memory>

class KRProgressCell;

// One row with a job's progress message, and its level when known.
class KRProgressSection : public KRTableViewSection
{
    Q_OBJECT

public:
    KRProgressSection();

    // The "cMessage" section showing the message; null without a message.
    static std::shared_ptr<KRProgressSection> sectionWithProgressMessage(const QString &message, const QVariant &level);

    // level: a number from 0 to 100, or an invalid value for none.
    void updateWithProgressMessage(const QString &message, const QVariant &level);
    KRProgressCell *progressCell() const;
    // The colour of the message on tablets.
    static QColor labelTextColor();

    qreal cellHeightForRowIndex(quint64 row, platform::ui::TableView *tableView) override;
    bool canSelectCellatIndex(quint64, platform::ui::TableView *) override { return false; }
};
