#pragma once

#include "documents/Types/KRUTI.h"

#include <QtCore/QList>

#include <functional>

class KRUTIGroup;
using KRUTIGroupPtr = std::shared_ptr<KRUTIGroup>;

// An ordered set of types: no two members are equal by KRUTI::isEqual.
class KRUTIGroup
{
public:
    KRUTIGroup() = default;
    explicit KRUTIGroup(const QList<KRUTIPtr> &UTIs);

    static KRUTIGroupPtr UTIGroupWithUTIs(const QList<KRUTIPtr> &UTIs);
    static KRUTIGroupPtr UTIGroupWithMIMETypes(const QStringList &MIMETypes);
    KRUTIGroupPtr copy() const;

    void addUTI(const KRUTIPtr &uti);
    void addUTIs(const QList<KRUTIPtr> &UTIs);
    void removeUTI(const KRUTIPtr &uti);
    void removeUTIs(const QList<KRUTIPtr> &UTIs);
    QList<KRUTIPtr> UTIs() const { return m_UTIs; }
    const QList<KRUTIPtr> &mutableUTIs() const { return m_UTIs; }

    // The first member that answers isEqualToUTI(uti) when asked.
    KRUTIPtr UTIEqualToUTI(const KRUTIPtr &uti) const;
    bool containsUTIEqualToUTI(const KRUTIPtr &uti) const { return UTIEqualToUTI(uti) != nullptr; }
    // The union of the members' lists, without duplicates, in no defined order.
    QStringList fileNameExtensions() const;
    QStringList MIMETypes() const;

    // Made anew on each call.
    static KRUTIGroupPtr MSPowerPointUTIGroup();
    static KRUTIGroupPtr MSWordUTIGroup();
    static KRUTIGroupPtr MSExcelUTIGroup();
    static KRUTIGroupPtr MSOfficeUTIGroup();
    // Shared groups, made on first use; registration hooks add to them at start-up.
    static KRUTIGroupPtr imagesUTIGroup();
    static KRUTIGroupPtr printableUTIsGroup();

    // Start-up registration: the type is made and added when the group is first built (or at
    // once when it already is), so that hooks need not read resources while the process loads.
    static void registerImageUTI(std::function<KRUTIPtr()> maker);
    static void registerPrintableUTI(std::function<KRUTIPtr()> maker);

private:
    QList<KRUTIPtr> m_UTIs;
};
