#include "OVDirectory.h"

void OVDirectory::setPremium(qint32 premium)
{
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
