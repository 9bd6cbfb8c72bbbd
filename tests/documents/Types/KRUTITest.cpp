/*
 * Checks how a MIME type, a file extension or an identifier leads to a type, and which types
 * conform to which. Some expectations are written out, while others are worked out from the
 * system's table and from the document-type table, so that lookups and tables can't drift apart
 * unnoticed. Custom declarations are global state: the test that needs its own installs them
 * through a guard object, which puts the application's back at the end of the scope.
 */
#include "documents/Types/KRCustomUTI.h"
#include "documents/Types/KRSystemUTI.h"
#include "documents/Types/KRUTIGroup.h"
#include "foundation/MIMETypeStringExtension.h"
#include "platform/Bundle.h"

#include <gtest/gtest.h>

namespace {

// conformsTo is a QVariant because a declaration may name its parent as a single string or as a
// list of strings; both forms are tested below.
QVariantMap declaration(const QString &identifier, const QVariant &conformsTo, const QVariantMap &tags = {})
{
    return { { KRUTI::IdentifierKey, identifier }, { KRUTI::ConformsToKey, conformsTo },
        { KRUTI::TagSpecificationKey, tags } };
}

// Installs custom declarations for one test and restores the application's own afterwards.
struct ScopedCustomUTIs
{
    explicit ScopedCustomUTIs(const QVariantList &declarations)
    {
        KRCustomUTI::setCustomUTIsDeclarationForTesting(declarations);
    }
    // Runs on every way out of the test, also when an ASSERT returns early. If the application
    // declares nothing, an empty list is installed, which still removes the test's entries.
    ~ScopedCustomUTIs()
    {
        KRCustomUTI::setCustomUTIsDeclarationForTesting(KRCustomUTI::customUTIsDeclaration().value_or(QVariantList()));
    }
};

} // namespace

// An undeclared MIME type gets a made-up type instead of null. Asking twice must give equal types,
// and the MIME type must be readable from the result again.
TEST(KRUTITest, UnknownMIMETypeGivesAStableDynamicTypeThatMapsBack)
{
    const KRUTIPtr a = KRUTI::UTIWithMIMEType(QStringLiteral("application/x-never-declared"));
    const KRUTIPtr b = KRUTI::UTIWithMIMEType(QStringLiteral("application/x-never-declared"));
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->isDynamic());
    EXPECT_TRUE(a->isEqualToUTI(b));
    EXPECT_TRUE(a->isEqual(b));
    EXPECT_EQ(a->MIMEType(), QStringLiteral("application/x-never-declared"));
    EXPECT_TRUE(a->isConformsToUTI(KRUTI::dataUTI()));
    // The same text asked for as an extension is another type, so the kind of tag is part of the
    // identity.
    EXPECT_FALSE(a->isEqualToUTI(KRUTI::UTIWithFilenameExtension(QStringLiteral("x-never-declared"))));
}

// Null strings and an unsupported tag class end in null. That differs from an undeclared MIME
// type, which gets a dynamic type, so callers have to check the pointer.
TEST(KRUTITest, NullAndUnknownTagClassesGiveNothing)
{
    EXPECT_EQ(KRUTI::UTIWithMIMEType(QString()), nullptr);
    EXPECT_EQ(KRUTI::UTIWithUTIString(QString()), nullptr);
    EXPECT_EQ(KRUTI::UTIWithTagClass(QStringLiteral("public.device-model"), QStringLiteral("x")), nullptr);
    EXPECT_EQ(KRUTI::UTIWithClass(QString()), nullptr);
}

TEST(KRUTITest, MIMETypeAndExtensionLookups)
{
    const KRUTIPtr jpeg = KRUTI::UTIWithMIMEType(QStringLiteral("image/jpeg"));
    ASSERT_TRUE(jpeg);
    EXPECT_FALSE(jpeg->isDynamic());
    // The extension is given in capitals, so the lookup must ignore case.
    EXPECT_TRUE(jpeg->isEqualToUTI(KRUTI::UTIWithFilenameExtension(QStringLiteral("JPG"))));
    EXPECT_TRUE(jpeg->isConformsToUTI(KRUTI::imageUTI()));
    EXPECT_FALSE(jpeg->isConformsToUTI(KRUTI::textUTI()));
    EXPECT_TRUE(KRUTI::HTMLUTI()->isConformsToUTI(KRUTI::textUTI()));
    EXPECT_EQ(KRUTI::PDFUTI()->fileNameExtension(), QStringLiteral("pdf"));
    EXPECT_TRUE(KRUTI::PDFUTI()->isPDFUTI());
    EXPECT_TRUE(KRUTI::UTIWithMIMEType(QStringLiteral("text/rtf"))->isRTFUTI());
}

// Every tag of the system's table, in whatever case it is asked, names the first declaration in
// the table's order that lists it.
TEST(KRUTITest, EveryTagOfTheTableNamesTheFirstDeclarationListingIt)
{
    // Reads the table directly, without the lookup code under test, so that the expected answers
    // are independent of it.
    const std::optional<QVariant> root = platform::Bundle::main().propertyListForResource(QStringLiteral("SystemUTIs"));
    ASSERT_TRUE(root);
    // Maps a pair of tag class and lower-case tag to the identifier that must be found. The class
    // belongs to the key because the same text may be both a MIME type tag and an extension.
    QMap<std::pair<QString, QString>, QString> expected;
    for (const QVariant &entry : root->toList()) {
        const QVariantMap declared = entry.toMap();
        const QVariantMap tags = declared.value(KRUTI::TagSpecificationKey).toMap();
        for (const QString &tagClass : { KRUTI::MIMETypeTagClass, KRUTI::FilenameExtensionTagClass }) {
            // Goes through stringList, so a tag given as a single string and one given as a list
            // are handled alike.
            for (const QString &tag : KRUTI::stringList(tags.value(tagClass))) {
                const std::pair<QString, QString> key { tagClass, tag.toLower() };
                // Earlier entries keep their tags: if two declarations list the same extension,
                // the second does not replace the first. Plain insert would overwrite it.
                if (!expected.contains(key))
                    expected.insert(key, declared.value(KRUTI::IdentifierKey).toString());
            }
        }
    }
    // With an empty or nearly empty table the loop below would pass without having checked much.
    ASSERT_GT(expected.size(), 20);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const auto &[tagClass, tag] = it.key();
        // Adds the class and the tag to a failure message, since all tags share the same few
        // checks.
        SCOPED_TRACE((tagClass + QLatin1Char(' ') + tag).toStdString());
        EXPECT_EQ(KRSystemUTI::preferredIdentifierForTag(tagClass, tag), it.value());
        EXPECT_EQ(KRSystemUTI::preferredIdentifierForTag(tagClass, tag.toUpper()), it.value());
        // The same tag of the other class is not declared by it.
        const QString other
            = tagClass == KRUTI::MIMETypeTagClass ? KRUTI::FilenameExtensionTagClass : KRUTI::MIMETypeTagClass;
        // Left out when the table lists the same text under the other class as well, because a
        // declared type is then the right answer.
        if (!expected.contains({ other, tag })) {
            // A tag nobody declares gives a dynamic identifier, recognised by its prefix.
            EXPECT_TRUE(KRSystemUTI::preferredIdentifierForTag(other, tag).startsWith(QStringLiteral("dyn.")));
        }
    }
}

// Types for objects in memory are reached through MIME types of their own, such as
// object-class/uiimage, and must count as declared and printable like types of files.
TEST(KRUTITest, InMemoryClassTypes)
{
    EXPECT_TRUE(KRUTI::UIImageUTI()->isEqualToUTI(KRUTI::UTIWithMIMEType(QStringLiteral("object-class/uiimage"))));
    EXPECT_TRUE(KRUTI::UIImageUTI()->isImageUTI());
    EXPECT_TRUE(KRUTI::UIImageUTI()->isPrintableUTI());
    EXPECT_TRUE(KRUTI::directoryHTMLUTI()->isPrintableUTI());
    EXPECT_FALSE(KRUTI::directoryHTMLUTI()->isDynamic());
}

TEST(KRUTITest, CustomConformanceSingleStringTransitiveAndCycles)
{
    // test.single reaches public.jpeg in two steps by way of test.middle. The first names its
    // parent as a string, the second as a list.
    const ScopedCustomUTIs custom({
        declaration(QStringLiteral("test.single"), QStringLiteral("test.middle")),
        declaration(QStringLiteral("test.middle"), QStringList { QStringLiteral("public.jpeg") }),
        // Two declarations that conform to each other, and one to itself.
        declaration(QStringLiteral("test.ping"), QStringLiteral("test.pong"),
            { { KRUTI::MIMETypeTagClass, QStringLiteral("test/ping") } }),
        declaration(QStringLiteral("test.pong"), QStringList { QStringLiteral("test.ping") }),
        declaration(QStringLiteral("test.self"), QStringLiteral("test.self")),
    });
    const KRUTIPtr single = KRUTI::UTIWithUTIString(QStringLiteral("test.single"));
    ASSERT_TRUE(single);
    EXPECT_TRUE(single->isConformsToUTI(KRUTI::UTIWithUTIString(QStringLiteral("test.middle"))));
    // Through a system type to that type's own parents.
    EXPECT_TRUE(single->isConformsToUTI(KRUTI::imageUTI()));
    EXPECT_FALSE(single->isConformsToUTI(KRUTI::textUTI()));

    const KRUTIPtr ping = KRUTI::UTIWithMIMEType(QStringLiteral("test/ping"));
    ASSERT_TRUE(ping);
    EXPECT_EQ(ping->UTIString(), QStringLiteral("test.ping"));
    // One step round the loop is enough to find pong.
    EXPECT_TRUE(ping->isConformsToUTI(KRUTI::UTIWithUTIString(QStringLiteral("test.pong"))));
    // The target lies outside the loop, so the search has to notice that it is back at ping and
    // give up; without that it would not end.
    EXPECT_FALSE(ping->isConformsToUTI(KRUTI::imageUTI()));
    // A type whose sole parent is itself leads nowhere, so it does not conform even to the general
    // data type.
    EXPECT_FALSE(KRUTI::UTIWithUTIString(QStringLiteral("test.self"))->isConformsToUTI(KRUTI::dataUTI()));
    // The same declaration is the same object.
    EXPECT_EQ(KRUTI::UTIWithUTIString(QStringLiteral("test.ping")), ping);
}

TEST(KRUTITest, GroupsKeepFirstAdditionOrderWithoutDuplicates)
{
    KRUTIGroup group;
    group.addUTI(KRUTI::PDFUTI());
    group.addUTI(KRUTI::HTMLUTI());
    // A second route to the PDF type. The group compares by type, so this adds nothing, and
    // neither does the null after it: four additions leave two entries.
    group.addUTI(KRUTI::UTIWithFilenameExtension(QStringLiteral("pdf")));
    group.addUTI(nullptr);
    ASSERT_EQ(group.UTIs().size(), 2);
    EXPECT_TRUE(group.UTIs().at(0)->isPDFUTI());
    // Removal closes the gap, so HTML moves from position 1 to position 0.
    group.removeUTI(KRUTI::PDFUTI());
    ASSERT_EQ(group.UTIs().size(), 1);
    EXPECT_TRUE(group.UTIs().at(0)->isHTMLUTI());

    // Fixes the size of the ready-made groups, so a type added to or lost from one of them is
    // noticed.
    EXPECT_EQ(KRUTIGroup::MSWordUTIGroup()->UTIs().size(), 2);
    EXPECT_EQ(KRUTIGroup::MSOfficeUTIGroup()->UTIs().size(), 8);
    EXPECT_TRUE(KRUTI::UTIWithFilenameExtension(QStringLiteral("docx"))->isMSWordUTI());
    EXPECT_TRUE(KRUTI::UTIWithMIMEType(QStringLiteral("application/msexcel"))->isMSExcelUTI());
    EXPECT_FALSE(KRUTI::PDFUTI()->isMSOfficeUTI());
    EXPECT_TRUE(KRUTIGroup::imagesUTIGroup()->MIMETypes().contains(QStringLiteral("image/x-ms-bmp")));
}

// Every row of the document-type table has a declared type that agrees with the row.
TEST(KRUTITest, DocumentTypeTableAgreesWithTheTypeTable)
{
    const auto rows = MPMIMETypeStringExtension::typeMapEntries();
    // Pins the number of rows, so a change of the table has to be repeated here on purpose.
    EXPECT_EQ(rows.size(), 46);
    for (const MPDocumentTypeMapEntry *row : rows) {
        const QString mime = QString::fromLatin1(row->MIMEType);
        SCOPED_TRACE(mime.toStdString());
        const KRUTIPtr byMIME = KRUTI::UTIWithMIMEType(mime);
        ASSERT_TRUE(byMIME);
        // A dynamic type would mean that the row's MIME type is missing from the declarations.
        EXPECT_FALSE(byMIME->isDynamic());
        EXPECT_TRUE(byMIME->MIMETypes().contains(mime));
        // A row may have no extension; the pointer is then null and there is nothing to compare.
        if (row->pathExtension) {
            const QString extension = QString::fromLatin1(row->pathExtension);
            const KRUTIPtr byExtension = KRUTI::UTIWithFilenameExtension(extension);
            ASSERT_TRUE(byExtension);
            EXPECT_FALSE(byExtension->isDynamic());
            // Agreement has three forms, tried in turn: the type lists the extension, it conforms
            // to the type found by extension, or both are images or both are not. Since == binds
            // tighter than ||, the last line is one comparison of two answers.
            EXPECT_TRUE(byMIME->fileNameExtensions().contains(extension) || byMIME->isConformsToUTI(byExtension)
                || byExtension->isConformsToUTI(KRUTI::imageUTI()) == byMIME->isConformsToUTI(KRUTI::imageUTI()))
                << extension.toStdString();
        }
        // Each kind of document demands its own conformance, so a row with the wrong kind fails
        // even if its MIME type is declared.
        switch (row->documentType) {
        case MPDocumentTypeImage:
            EXPECT_TRUE(byMIME->isConformsToUTI(KRUTI::imageUTI()));
            EXPECT_TRUE(byMIME->isImageUTI() || byMIME->isConformsToUTI(KRUTI::imageUTI()));
            break;
        case MPDocumentTypePDF:
            EXPECT_TRUE(byMIME->isPDFUTI());
            break;
        case MPDocumentTypeText:
            EXPECT_TRUE(byMIME->isConformsToUTI(KRUTI::plainTextUTI()));
            break;
        case MPDocumentTypeRTF:
            EXPECT_TRUE(byMIME->isRTFUTI());
            break;
        // The three office kinds share one rule: they are data and must not pass for text.
        case MPDocumentTypeMSWord:
        case MPDocumentTypeMSExcel:
        case MPDocumentTypeMSPowerPoint:
            EXPECT_FALSE(byMIME->isConformsToUTI(KRUTI::textUTI()));
            EXPECT_TRUE(byMIME->isConformsToUTI(KRUTI::dataUTI()));
            break;
        default:
            // The remaining kinds need a declared parent of the most general sort, data or text.
            EXPECT_TRUE(byMIME->isConformsToUTI(KRUTI::dataUTI()) || byMIME->isConformsToUTI(KRUTI::textUTI()));
        }
    }
}
