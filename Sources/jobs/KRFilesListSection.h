#pragma once

#include "Sources/ui/KRTableViewSection.h"

// The names of a job's files, one row each.
class KRFilesListSection : public KRTableViewSection
{
    Q_OBJECT

public:
    KRFilesListSection();

    void addFileWithName(const QString &name, const QString &status = QString());

    bool canSelectCellatIndex(quint64, platform::ui::TableView *) override { return false; }
};
