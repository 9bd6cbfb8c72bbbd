/*
 * Works out a directory's flags and type from the raw values it was given, and builds sample
 * directories. The flags are computed once, when the premium set is stored, while the type is
 * derived from its text at each call. Both sample functions share one builder, so the single
 * sample equals the first of the five.
 */
#include "OVDirectory.h"

void OVDirectory::setPremium(qint32 premium)
{
    // Every flag is overwritten, so a bit that is absent clears a flag set earlier. For example 6,
    // which is 2 and 4, turns on accelerator and firstInSearch and turns the other five off.
    m_premium = premium;
    m_accelerator = premium & AcceleratorFlag;
    m_firstInSearch = premium & FirstInSearchFlag;
    m_secondInSearch = premium & SecondInSearchFlag;
    m_thirdInSearch = premium & ThirdInSearchFlag;
    m_useOnSearchFilter = premium & UseOnSearchFilterFlag;
    m_displayIcon = premium & DisplayIconFlag;
    m_displayBrand = premium & DisplayBrandFlag;
}

OVDirectory::DirectoryType OVDirectory::directoryType() const
{
    // Only a null type gets this default; an empty, non-null one matches no name below and ends as
    // UnknownType.
    if (m_type.isNull())
        return Enterprise;
    static const QList<std::pair<QString, DirectoryType>> names { { QStringLiteral("ENTERPRISE"), Enterprise },
        { QStringLiteral("MSV"), MSV }, { QStringLiteral("PARTNER"), Partner }, { QStringLiteral("ORVIO"), Orvio } };
    for (const auto &[name, type] : names) {
        if (m_type.compare(name, Qt::CaseInsensitive) == 0)
            return type;
    }
    return UnknownType;
}

namespace {

// The index starts at 0 while the id and the name count from 1. Index 0 is the rich sample: it
// alone has premium bits and a disclaimer, so both kinds of directory can be tried.
std::shared_ptr<OVDirectory> makeTestDirectory(int index, const QString &type)
{
    auto directory = std::make_shared<OVDirectory>();
    directory->setDirectoryId(QStringLiteral("test-directory-%1").arg(index + 1));
    directory->setVersion(QStringLiteral("1"));
    directory->setType(type);
    directory->setPremium(index == 0 ? OVDirectory::AcceleratorFlag | OVDirectory::FirstInSearchFlag : 0);
    directory->setName(QStringLiteral("Print Network %1").arg(index + 1));
    auto capability = std::make_shared<OVCapability>();
    capability->setFileTypesSupported(QStringLiteral("pdf,jpg,png,doc,docx,txt"));
    capability->setSelectableAttachments(true);
    capability->setPrintEmailBody(true);
    capability->setJobMaximumFiles(10);
    directory->setCapabilities(capability);
    if (index == 0) {
        auto disclaimer = std::make_shared<OVDisclaimer>();
        disclaimer->setTitle(QStringLiteral("Terms of use"));
        disclaimer->setText(QStringLiteral("Printed documents are kept for 24 hours."));
        disclaimer->setLinkUrl(QStringLiteral("https://example.org/terms"));
        disclaimer->setLinkText(QStringLiteral("Read the terms"));
        directory->addDisclaimer(disclaimer);
        directory->setDisclaimerDisplay(QStringLiteral("ONCE"));
    }
    return directory;
}

} // namespace

std::shared_ptr<OVDirectory> OVDirectory::testDirectory()
{
    return makeTestDirectory(0, QStringLiteral("MSV"));
}

QList<std::shared_ptr<OVDirectory>> OVDirectory::testDirectories()
{
    // "MSV" stands first to match testDirectory. The fifth entry repeats a type, but its id,
    // "test-directory-5", keeps it distinct.
    const QStringList types { QStringLiteral("MSV"), QStringLiteral("ENTERPRISE"), QStringLiteral("PARTNER"),
        QStringLiteral("ORVIO"), QStringLiteral("ENTERPRISE") };
    QList<std::shared_ptr<OVDirectory>> directories;
    for (int i = 0; i < int(types.size()); ++i)
        directories.append(makeTestDirectory(i, types.at(i)));
    return directories;
}
