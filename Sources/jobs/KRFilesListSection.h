#pragma once

#include <QtCore/QStringList>

#include <memory>

#include "Sources/ui/KRTableViewSection.h"

// The names of a job's files, one row each.
class KRFilesListSection : public KRTableViewSection
{
    Q_OBJECT

public:
    KRFilesListSection();

    // The files of a job of two or more files, nameless ones left out; null for fewer files.
    static std::shared_ptr<KRFilesListSection> sectionWithFileNames(const QStringList &names);

    void addFileWithName(const QString &name, const QString &status = QString());

    bool canSelectCellatIndex(quint64, platform::ui::TableView *) override { return false; }
};
