#pragma once

#include "KRGroupedTableViewUIBuilder.h"

// Grouped lists shown modally: narrow section title insets.
class KRModalTableViewUIBuilder : public KRGroupedTableViewUIBuilder
{
    Q_OBJECT

public:
    KRModalTableViewUIBuilder() = default;

    qreal headerViewTextInset() override;
};
