/*
 * Keeps types in insertion order without duplicates, and builds the standard groups from lists of
 * MIME types. Additions pass through addUTI, which guards uniqueness by isEqual, whereas the
 * membership test uses isEqualToUTI. The Office groups are made for each call; the image and
 * printable groups are built once and shared, together with types registered before or after that
 * moment. A caller that changes a shared group changes it for everyone, so it should work on a
 * copy().
 */
#include "documents/Types/KRUTIGroup.h"

#include <QtCore/QSet>

KRUTIGroup::KRUTIGroup(const QList<KRUTIPtr> &UTIs)
{
    addUTIs(UTIs);
}

KRUTIGroupPtr KRUTIGroup::UTIGroupWithUTIs(const QList<KRUTIPtr> &UTIs)
{
    return std::make_shared<KRUTIGroup>(UTIs);
}

KRUTIGroupPtr KRUTIGroup::UTIGroupWithMIMETypes(const QStringList &MIMETypes)
{
    auto group = std::make_shared<KRUTIGroup>();
    // MIME types that lead to equal types give one member, so the group can be smaller than the
    // list.
    for (const QString &type : MIMETypes)
        group->addUTI(KRUTI::UTIWithMIMEType(type));
    return group;
}

KRUTIGroupPtr KRUTIGroup::copy() const
{
    // The new group has its own member list but shares the type objects, which are immutable.
    return std::make_shared<KRUTIGroup>(m_UTIs);
}

void KRUTIGroup::addUTI(const KRUTIPtr &uti)
{
    if (!uti)
        return;
    for (const KRUTIPtr &member : m_UTIs) {
        // The member already present stays and keeps its place; the newcomer is dropped.
        if (member->isEqual(uti))
            return;
    }
    m_UTIs.append(uti);
}

void KRUTIGroup::addUTIs(const QList<KRUTIPtr> &UTIs)
{
    for (const KRUTIPtr &uti : UTIs)
        addUTI(uti);
}

void KRUTIGroup::removeUTI(const KRUTIPtr &uti)
{
    if (!uti)
        return;
    m_UTIs.removeIf([&](const KRUTIPtr &member) { return member->isEqual(uti); });
}

void KRUTIGroup::removeUTIs(const QList<KRUTIPtr> &UTIs)
{
    // The argument must not be this group's own mutableUTIs(), as the loop would walk the list it
    // is shrinking. UTIs() returns a separate list and can be passed.
    for (const KRUTIPtr &uti : UTIs)
        removeUTI(uti);
}

KRUTIPtr KRUTIGroup::UTIEqualToUTI(const KRUTIPtr &uti) const
{
    for (const KRUTIPtr &member : m_UTIs) {
        if (member->isEqualToUTI(uti))
            return member;
    }
    return nullptr;
}

QStringList KRUTIGroup::fileNameExtensions() const
{
    // Strings are compared with regard to case here, so "JPG" and "jpg" would both remain.
    QSet<QString> all;
    for (const KRUTIPtr &member : m_UTIs) {
        for (const QString &extension : member->fileNameExtensions())
            all.insert(extension);
    }
    return QStringList(all.begin(), all.end());
}

QStringList KRUTIGroup::MIMETypes() const
{
    QSet<QString> all;
    for (const KRUTIPtr &member : m_UTIs) {
        for (const QString &type : member->MIMETypes())
            all.insert(type);
    }
    return QStringList(all.begin(), all.end());
}

KRUTIGroupPtr KRUTIGroup::MSPowerPointUTIGroup()
{
    return UTIGroupWithMIMETypes(
        { QStringLiteral("application/vnd.ms-powerpoint"), QStringLiteral("application/mspowerpoint"),
            QStringLiteral("application/vnd.openxmlformats-officedocument.presentationml.presentation") });
}

KRUTIGroupPtr KRUTIGroup::MSWordUTIGroup()
{
    return UTIGroupWithMIMETypes({ QStringLiteral("application/msword"),
        QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document") });
}

KRUTIGroupPtr KRUTIGroup::MSExcelUTIGroup()
{
    return UTIGroupWithMIMETypes({ QStringLiteral("application/vnd.ms-excel"), QStringLiteral("application/msexcel"),
        QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet") });
}

KRUTIGroupPtr KRUTIGroup::MSOfficeUTIGroup()
{
    auto group = std::make_shared<KRUTIGroup>();
    group->addUTIs(MSPowerPointUTIGroup()->UTIs());
    group->addUTIs(MSWordUTIGroup()->UTIs());
    group->addUTIs(MSExcelUTIGroup()->UTIs());
    return group;
}

namespace {

// A group built on demand. Until then group is null and makers wait in pending; afterwards pending
// stays empty and a new maker runs at once.
struct SharedGroup
{
    KRUTIGroupPtr group;
    QList<std::function<KRUTIPtr()>> pending;

    void registerMaker(std::function<KRUTIPtr()> maker)
    {
        if (group)
            group->addUTI(maker());
        else
            pending.append(std::move(maker));
    }
    KRUTIGroupPtr build(const std::function<KRUTIGroupPtr()> &make)
    {
        if (!group) {
            // Set before the makers run, so a maker that asks for this group gets it instead of
            // starting a second build, and one that registers another type adds to the group, not
            // to the list being walked.
            group = make();
            for (const auto &maker : std::as_const(pending))
                group->addUTI(maker());
            pending.clear();
        }
        return group;
    }
};

SharedGroup &images()
{
    // Created on the first call, so registration from static initialisers of other source files
    // works whatever order they run in.
    static SharedGroup shared;
    return shared;
}

SharedGroup &printable()
{
    static SharedGroup shared;
    return shared;
}

} // namespace

KRUTIGroupPtr KRUTIGroup::imagesUTIGroup()
{
    return images().build([] {
        return UTIGroupWithMIMETypes({ QStringLiteral("image/png"), QStringLiteral("image/jpeg"),
            QStringLiteral("image/jp2"), QStringLiteral("image/tiff"), QStringLiteral("image/gif"),
            QStringLiteral("image/bmp"), QStringLiteral("image/x-ms-bmp"), QStringLiteral("image/vnd.microsoft.icon"),
            QStringLiteral("image/x-win-bitmap"), QStringLiteral("image/x-xbitmap") });
    });
}

KRUTIGroupPtr KRUTIGroup::printableUTIsGroup()
{
    return printable().build([] {
        // This group is new on each call, so the additions below do not leak into other users'
        // Office group.
        auto group = MSOfficeUTIGroup();
        // Takes the image types as they are at this moment, including those whose makers were
        // waiting. An image type registered after this build does not become printable by itself.
        group->addUTIs(imagesUTIGroup()->UTIs());
        group->addUTIs(UTIGroupWithMIMETypes({ QStringLiteral("application/pdf"), QStringLiteral("application/rtf"),
                                                 QStringLiteral("text/html"), QStringLiteral("text/plain") })
                           ->UTIs());
        return group;
    });
}

void KRUTIGroup::registerImageUTI(std::function<KRUTIPtr()> maker)
{
    images().registerMaker(std::move(maker));
}

void KRUTIGroup::registerPrintableUTI(std::function<KRUTIPtr()> maker)
{
    printable().registerMaker(std::move(maker));
}
