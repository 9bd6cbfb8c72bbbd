#pragma once

#include "KREmailBox.h"

#include "Sources/ui/KRTableViewCell.h"

// A mailbox row: its name indented by its level and, on tablets, its number of messages.
class KREmailBoxTableViewCell : public KRTableViewCell
{
    Q_OBJECT

public:
    explicit KREmailBoxTableViewCell(Style style = Style::Value1, const QString &reuseIdentifier = QString());

    // A new cell in the value-1 style with the class's reuse identifier.
    static KREmailBoxTableViewCell *tableViewCell();

    void setup() override;
    void updateWithEmailBox(const KREmailBox &box);
};
