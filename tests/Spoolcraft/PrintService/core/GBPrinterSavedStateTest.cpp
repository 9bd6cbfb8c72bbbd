/*
 * Covers what a printer keeps beyond its live services: the saved state map, the change lists sent
 * to listeners, the custom name, the archive and the last-used settings. Names flow from a service
 * into savedState(), differences between the old and new state go to the delegates, and a custom
 * name is found again by a later printer object with the same identity. Last-used settings take
 * another path: they are stored under the printer's name and checked against its papers and
 * constraints when merged into a print info. Stored data outlives the printer objects, so the
 * fixture resets it before each test.
 */
#include "GBPrinter.h"
#include "GBPrinterKinds.h"
#include "KRPrinterStateSaver.h"
#include "PrintServiceFakes.h"
#include "PrintSettingsFakes.h"

#include "foundation/KRResetAppDataHandler.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

namespace {

struct GBPrinterSavedStateTest : ::testing::Test
{
    // Most tests here reuse serial SN1. Without the resets, a custom name such as "Upstairs"
    // stored for it would be read back by the next test's printer.
    void SetUp() override
    {
        KRPrinterStateSaver::defaultPrinterStateSaver().reset();
        GBPrinter::resetData();
    }
};

// Service name and make-and-model get the same text while the Bonjour name differs, so an
// assertion on "Office" shows that the Bonjour name was used. The name argument also decides which
// printers share last-used settings.
std::shared_ptr<FakePrintService> namedRaster(const QString &serial, const QString &name = "Maker Model 1")
{
    auto service = rasterService(serial);
    service->serviceName = name;
    service->bonjour = "Office";
    service->makeAndModel = name;
    return service;
}

} // namespace

TEST_F(GBPrinterSavedStateTest, LosingServicesKeepsTheNamesOnly)
{
    const auto printer = GBPrinter::printerWithPrintService(namedRaster("SN1"));
    QVariantMap state = printer->savedState();
    EXPECT_EQ(state.value("makeAndModelName"), "Maker Model 1");
    EXPECT_EQ(state.value("identifier"), "SN1");
    EXPECT_EQ(state.value("bonjourName"), "Office");

    RecordingPrinterDelegate delegate;
    printer->addDelegate(&delegate);
    // From here on no service can supply values. The printer falls back on the names it kept, and
    // the make and model, which it does not keep, drops out of the state.
    printer->removeAllPrintServices();
    state = printer->savedState();
    EXPECT_EQ(state.value("bonjourName"), "Office");
    EXPECT_EQ(state.value("name"), "Maker Model 1");
    EXPECT_EQ(state.value("humanReadableName"), "Office");
    EXPECT_FALSE(state.contains("makeAndModelName"));
    ASSERT_FALSE(delegate.changes.isEmpty());
    // The change list names what went, with only its old value.
    const QVariantMap changes = delegate.changes.first().value();
    EXPECT_EQ(changes.value("makeAndModelName").toMap(), QVariantMap({ { "old", "Maker Model 1" } }));

    // A refresh that changes nothing tells no one and keeps the timestamp.
    const QString timestamp = printer->attributesTimestamp();
    // Compared with a remembered count, since removing the services may have sent more than one
    // change list.
    const qsizetype told = delegate.changes.size();
    printer->savePrinterState();
    EXPECT_EQ(delegate.changes.size(), told);
    EXPECT_EQ(printer->attributesTimestamp(), timestamp);
    // The delegate is a local destroyed before the printer, so it is taken off while both still
    // exist.
    printer->removeDelegate(&delegate);
}

TEST_F(GBPrinterSavedStateTest, ChangeListsRecordOldAndNew)
{
    // Six different keys go in and three come out: name is in both maps with different values,
    // productNumber only in the old one, makeAndModelName only in the new one. A side without a
    // value gets no "old" or "new" entry.
    const QVariantMap changes = GBPrinter::stateChangeListWithOldState(
        { { "name", "A" }, { "productNumber", "P1" }, { "monochrome", false }, { "unregistered", 1 } },
        { { "name", "B" }, { "makeAndModelName", "M" }, { "monochrome", false },
            { "bonjourName", GBPrinter::nullPlaceholder() }, { "unregistered", 2 } });
    EXPECT_EQ(changes.value("name").toMap(), QVariantMap({ { "old", "A" }, { "new", "B" } }));
    EXPECT_EQ(changes.value("productNumber").toMap(), QVariantMap({ { "old", "P1" } }));
    EXPECT_EQ(changes.value("makeAndModelName").toMap(), QVariantMap({ { "new", "M" } }));
    // Unchanged keys, placeholders and unregistered keys are not listed.
    EXPECT_EQ(changes.size(), 3);

    // A registered key is read through its accessor.
    GBPrinter::registerStateKey("test-flag", [](const GBPrinter &p) { return QVariant(p.identifier() == "SN1"); });
    EXPECT_TRUE(GBPrinter::stateKeysRegistry().contains("test-flag"));
    const auto printer = GBPrinter::printerWithPrintService(namedRaster("SN1"));
    EXPECT_EQ(printer->savedState().value("test-flag"), true);
    // A key without a value, here productNumber, is left out of the result and not returned as an
    // empty entry.
    EXPECT_EQ(printer->dictionaryWithValuesForKeyPaths({ "test-flag", "productNumber", "identifier" }),
        QVariantMap({ { "test-flag", true }, { "identifier", "SN1" } }));
}

TEST_F(GBPrinterSavedStateTest, MergingLeavesPlaceholdersForMissingNames)
{
    const auto printer = GBPrinter::printerWithPrintService(rasterService("SN1"));
    // With the services gone, the merge works only on the values the printer itself kept.
    printer->removeAllPrintServices();
    printer->mergeWithSavedPrinterState(std::nullopt);
    printer->mergeWithSavedPrinterState(QVariantMap { { "name", "Old Name" }, { "productNumber", "ignored" } });
    const QVariantMap state = printer->savedState();
    // The printer's own values win; a persistent key missing on both sides is a placeholder.
    EXPECT_EQ(state.value("name"), "Model X");
    // The placeholder keeps the key in the map with a null pointer as its value. Readers must
    // treat it as absent, as bonjourName() and stateValueForKey() do below; testing with
    // contains() alone would take it for a name.
    EXPECT_EQ(state.value("bonjourName").metaType().id(), QMetaType::Nullptr);
    EXPECT_FALSE(state.contains("productNumber"));
    EXPECT_TRUE(printer->bonjourName().isNull());
    EXPECT_FALSE(GBPrinter::stateValueForKey("bonjourName", state).isValid());
}

TEST_F(GBPrinterSavedStateTest, RenamingThePrinter)
{
    const auto printer = GBPrinter::printerWithPrintService(namedRaster("SN1"));
    RecordingPrinterDelegate delegate;
    printer->addDelegate(&delegate);
    // "Office" is already the readable name by way of the Bonjour name, so setting it changes
    // nothing and no listener is told.
    printer->setHumanReadableName("Office");
    EXPECT_TRUE(delegate.changes.isEmpty());

    printer->setHumanReadableName("Upstairs");
    ASSERT_EQ(delegate.changes.size(), 1);
    // A rename sends the new name directly under its key, unlike the state change lists, which
    // wrap values in "old" and "new".
    EXPECT_EQ(delegate.changes.last().value(), QVariantMap({ { "humanReadableName", "Upstairs" } }));
    EXPECT_EQ(printer->customHumanReadableName(), "Upstairs");

    // A new object for the same printer reads the name back from the store.
    const auto again = GBPrinter::printerWithPrintService(namedRaster("SN1"));
    EXPECT_EQ(again->humanReadableName(), "Upstairs");

    // A null name removes the custom one; listeners are told the name that takes its place, here
    // the Bonjour name.
    printer->setHumanReadableName(QString());
    EXPECT_EQ(delegate.changes.last().value(), QVariantMap({ { "humanReadableName", "Office" } }));
    EXPECT_TRUE(printer->customHumanReadableName().isNull());
    printer->removeDelegate(&delegate);

    // Without any name the listeners get nothing to show.
    const auto anonymous = GBPrinter::printerWithPrintService(
        std::make_shared<FakePrintService>(GBPrintService::TRAKPrintServiceType, "SN9", QString()));
    anonymous->addDelegate(&delegate);
    anonymous->setHumanReadableName(QString());
    // Listeners are still called, but with an empty optional, so they must check it before reading
    // a change list.
    EXPECT_FALSE(delegate.changes.last().has_value());
    anonymous->removeDelegate(&delegate);
}

TEST_F(GBPrinterSavedStateTest, ArchiveKeepsIdentityAndState)
{
    const auto printer = GBPrinter::printerWithPrintService(namedRaster("SN1"));
    FakeJob job(std::make_shared<GBPrintInfo>());
    // Called by hand to raise the started-job count to 1, which the archive has to carry over.
    printer->jobDidStart(&job);
    printer->mergeWithSavedPrinterState(QVariantMap {});
    const QByteArray data = platform::KeyedArchiver::archivedData(*printer);
    const auto decoded = platform::KeyedUnarchiver::unarchiveObjectOfClass<GBPrinter>(data);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->identifier(), "SN1");
    EXPECT_EQ(decoded->serialNumber(), "SN1");
    EXPECT_EQ(decoded->numberOfQueuedJobs(), 1u);
    EXPECT_EQ(decoded->savedState(), printer->savedState());
    // Services are not archived, so the name checked below can only come from the archived data.
    EXPECT_TRUE(decoded->printServices().isEmpty());
    EXPECT_EQ(decoded->name(), "Maker Model 1");
    EXPECT_FALSE(decoded->attributesTimestamp().isEmpty());

    // Unreadable data gives a null pointer, not a half-filled printer.
    EXPECT_FALSE(platform::KeyedUnarchiver::unarchiveObjectOfClass<GBPrinter>("damaged"));
}

TEST_F(GBPrinterSavedStateTest, LastUsedSettingsAreSharedByName)
{
    // Two printers of one model share a name and so their settings.
    const auto first = GBPrinter::printerWithPrintService(namedRaster("SN1"));
    const auto second = GBPrinter::printerWithPrintService(namedRaster("SN2"));
    const auto other = GBPrinter::printerWithPrintService(namedRaster("SN3", "Maker Model 2"));

    GBPrintInfo info;
    info.setQuality("best");
    info.setJobName("Report");
    info.setPaper(genericPaper("iso-a4"), false);
    first->savePrintInfoAsLastUsed(info);

    const auto read = second->lastUsedPrintInfoForCategory(QString());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->quality(), "best");
    // The job name does not come back with the settings, so "Report" cannot end up on a later
    // document.
    EXPECT_FALSE(read->attributes().contains("job-name"));
    EXPECT_EQ(read->paper()->name(), "iso-a4");
    // A nil category and an empty one are both "general".
    EXPECT_TRUE(second->lastUsedPrintInfoForCategory("general"));
    EXPECT_FALSE(second->lastUsedPrintInfoForCategory("photo"));
    EXPECT_FALSE(other->lastUsedPrintInfoForCategory(QString()));

    const QVariantMap stored = platform::UserDefaults::standard().dictionaryForKey("printers-last-used-settings");
    // The entry key is built from the printer name and the category, here "Maker Model 1" and
    // "general". Changing either part or the text between them would leave stored entries
    // unreachable.
    const QVariantMap entry = stored.value("Maker Model 1-saved-settings-for-general-preset").toMap();
    EXPECT_EQ(entry.value("last-used-print-info").metaType().id(), QMetaType::QByteArray);
    EXPECT_EQ(entry.value("last-used-date").metaType().id(), QMetaType::QDateTime);

    // Storing through the second printer changes what the first reads.
    info.setQuality("draft");
    second->savePrintInfoAsLastUsed(info);
    // The first printer sees the newer value, so it must not hold on to settings it has read
    // before.
    EXPECT_EQ(first->lastUsedPrintInfoForCategory(QString())->quality(), "draft");

    // Resetting the application data forgets them.
    KRResetAppDataHandler::resetAppData();
    EXPECT_FALSE(first->lastUsedPrintInfoForCategory(QString()));
}

TEST_F(GBPrinterSavedStateTest, AnOrientationTheUserDidNotChooseIsNotRemembered)
{
    const auto printer = GBPrinter::printerWithPrintService(namedRaster("SN1"));
    GBPrintInfo chosen;
    chosen.setPrintOrientation(1);
    // The mode marks the orientation as the user's choice; without it the value would not be
    // remembered.
    chosen.setPrintOrientationMode(1);
    printer->savePrintInfoAsLastUsed(chosen);
    EXPECT_EQ(printer->lastUsedPrintInfoForCategory(QString())->printOrientation(), 1u);

    GBPrintInfo automatic;
    automatic.setPrintOrientation(0);
    automatic.setQuality("best");
    printer->savePrintInfoAsLastUsed(automatic);
    const auto stored = printer->lastUsedPrintInfoForCategory(QString());
    // Saving updates the stored settings and does not replace them whole: orientation 0 came
    // without a mode and is skipped, so the earlier 1 stays, while the new quality is taken.
    EXPECT_EQ(stored->printOrientation(), 1u);
    EXPECT_EQ(stored->quality(), "best");

    // Merging keeps the print info's own orientation.
    GBPrintInfo target;
    target.setPrintOrientation(2);
    printer->mergePrintInfoWithLastUsed(target);
    EXPECT_EQ(target.printOrientation(), 2u);
    // The stored mode 1 is not taken either. Copying it alone would mark orientation 2 as chosen
    // by the user.
    EXPECT_EQ(target.printOrientationMode(), 0u);
    EXPECT_EQ(target.quality(), "best");
}

TEST_F(GBPrinterSavedStateTest, MergingLastUsedSettingsValidatesThemForThePrinter)
{
    const auto raster = namedRaster("SN1");
    raster->papers = QList<GBPaper> { genericPaper("iso-a4") };
    raster->defaults = QVariantMap { { "colorMode", "grayscale" } };
    auto constrains = std::make_shared<FakeConstrains>();
    // Neither the quality nor the paper saved below is among what this printer offers, so both
    // have to be replaced during the merge.
    constrains->allowed.insert("quality", { "draft", "normal" });
    raster->constrains = constrains;
    const auto printer = GBPrinter::printerWithPrintService(raster);

    // Settings saved elsewhere: best quality on Letter.
    GBPrintInfo saved;
    saved.setQuality("best");
    saved.setPaper(genericPaper("na-letter"), false);
    // Saving accepts values the printer cannot use; they are corrected only when merged into a
    // print info.
    printer->savePrintInfoAsLastUsed(saved);

    // Nothing saved for this model: only the printer's defaults apply.
    const auto otherRaster = namedRaster("SN2", "Maker Model 2");
    otherRaster->defaults = raster->defaults;
    const auto otherPrinter = GBPrinter::printerWithPrintService(otherRaster);
    GBPrintInfo fresh;
    otherPrinter->mergePrintInfoWithLastUsed(fresh);
    EXPECT_EQ(fresh.colorMode(), "grayscale");

    auto info = GBPrintInfo::defaultProfilePrintInfo();
    info->setPrinter(printer);
    printer->mergePrintInfoWithLastUsed(*info);
    // Validation against the printer's constraints and papers.
    EXPECT_EQ(info->quality(), "draft");
    EXPECT_EQ(info->paper()->name(), "iso-a4");
}

TEST_F(GBPrinterSavedStateTest, SecurePullQueueAndDistanceAnswerNothingUntilTheirOwnersTell)
{
    const auto printer = GBPrinter::printerWithPrintService(namedRaster("SN9"));
    EXPECT_FALSE(GBPrinterKinds::isSecurePullPrintQueue(*printer));
    EXPECT_FALSE(GBPrinterKinds::distance(*printer).has_value());

    // The hooks are shared by the whole process. The copy is put back at the end so that later
    // tests again get the answers used when no owner has set one.
    const GBPrinterKinds::Hooks saved = GBPrinterKinds::hooks();
    GBPrinterKinds::hooks().isSecurePullPrintQueue = [](const GBPrinter &) { return true; };
    GBPrinterKinds::hooks().distance = [](const GBPrinter &) -> std::optional<double> { return 1609.344; };
    EXPECT_TRUE(GBPrinterKinds::isSecurePullPrintQueue(*printer));
    EXPECT_EQ(GBPrinterKinds::distance(*printer), 1609.344);
    GBPrinterKinds::hooks() = saved;
}
