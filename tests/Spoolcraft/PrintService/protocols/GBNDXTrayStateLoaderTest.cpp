/*
 * Checks how the printer's tray, media and paper names are translated, first in the shared name
 * matcher and then in the tray loader that reads them from a fake printer. The printer model takes
 * part in the translation, because the same tray name means different trays on different models.
 * The last test uses a loader without an address, which answers before the call returns.
 */
#include "GBNDXTrayStateLoader.h"
#include "MPNDXNameMatcher.h"

#include "NdxTestPrinter.h"

#include "platform/Scheduler.h"

using namespace suppliestest;
using namespace ndxtest;
using testsupport::FakeNdxPrinter;

namespace {

// Gives one "tray/media/paper" line for each tray. A name without a match leaves its field empty,
// so "//unknown" is a tray whose tray and media names were not matched. A variant without a tray
// state gives an empty list.
QStringList trays(const QVariant &value)
{
    QStringList lines;
    if (const auto state = value.value<GBTrayStatePtr>()) {
        for (const auto &info : state->trayInfos())
            lines << QStringLiteral("%1/%2/%3").arg(info->paperTray(), info->mediaType(), info->paperOptionName());
    }
    return lines;
}

} // namespace

TEST(GBNDXTrayStateLoaderTest, NameMatcherTables)
{
    const auto &matcher = MPNDXNameMatcher::sharedNameMatcher();
    EXPECT_EQ(matcher.matchedPaperForNDXPaper(QStringLiteral("om_photo_89x127mm")), QStringLiteral("photo-l-35x5"));
    EXPECT_EQ(matcher.matchedPaperForNDXPaper(QStringLiteral("any")), QStringLiteral("unknown"));
    EXPECT_EQ(matcher.matchedPaperForNDXPaper(QStringLiteral("unknown")), QStringLiteral("unknown"));
    // A paper missing from the table gives a null string, which differs from "any" and "unknown":
    // those are matched, to the name "unknown".
    EXPECT_TRUE(matcher.matchedPaperForNDXPaper(QStringLiteral("A4")).isNull());
    EXPECT_EQ(matcher.matchedNDXPaperForPaper(QStringLiteral("na-letter")), QStringLiteral("letter"));
    EXPECT_EQ(matcher.matchedPaperTypeForNDXPaperType(QStringLiteral("anySupportedType")), QStringLiteral("automatic"));

    // "Tray2" is known only on the laser printers, where it is the main tray.
    const QString laser = QStringLiteral("NQ Corin Pro M404dn");
    EXPECT_TRUE(matcher.matchedTrayForNDXTray(QStringLiteral("Tray2"), QString()).isNull());
    EXPECT_EQ(matcher.matchedTrayForNDXTray(QStringLiteral("Tray2"), laser), QStringLiteral("main-tray"));
    // On this model the names shift by one: "Tray1" is the photo tray and "Tray2" the main tray,
    // while on the other model "Tray1" is the main tray.
    EXPECT_EQ(matcher.matchedTrayForNDXTray(QStringLiteral("Tray1"), laser), QStringLiteral("photo-tray"));
    EXPECT_EQ(matcher.matchedTrayForNDXTray(QStringLiteral("Tray1"), QStringLiteral("NQ Inkline 3630")),
        QStringLiteral("main-tray"));
}

TEST(GBNDXTrayStateLoaderTest, ReadsTraysFromThePrinter)
{
    platform::ScopedManualScheduler scheduler;
    Recorder recorder;
    {
        // The inner block destroys the loader, the port object and the printer, in that order,
        // before the second set is created below.
        FakeNdxPrinter printer;
        NdxPortForPrinter port(printer);
        GBNDXTrayStateLoader loader(loopback());
        loader.setDelegate(&recorder);
        auto answer = ask(recorder, [&] { loader.obtainTrayState(); });
        EXPECT_EQ(answer.key, GBStatusProviderKey::TrayState);
        EXPECT_FALSE(answer.error);
        // Every tray gives a record, even one whose names are unknown.
        EXPECT_EQ(trays(answer.value),
            QStringList({ QStringLiteral("main-tray/plain-paper/na-letter"),
                QStringLiteral("photo-tray/photo-paper/photo-l-35x5"), QStringLiteral("//unknown") }));

        // Setting the model on a loader already in use changes its next answer: the first tray
        // turns from main tray to photo tray, and the third, nameless until now, becomes the main
        // tray while its media stays empty.
        loader.setPrinterModelName(QStringLiteral("NQ Corin Pro M404dn"));
        answer = ask(recorder, [&] { loader.obtainTrayState(); });
        // Reading by value(index) gives an empty string when the list is too short, so a missing
        // tray fails the comparison instead of reading past the end.
        EXPECT_EQ(trays(answer.value).value(0), QStringLiteral("photo-tray/plain-paper/na-letter"));
        EXPECT_EQ(trays(answer.value).value(2), QStringLiteral("main-tray//unknown"));

        // No trays: no value, no error.
        printer.serve("/DevMgmt/MediaHandlingDyn.xml", "<MediaHandlingDyn/>");
        answer = ask(recorder, [&] { loader.obtainTrayState(); });
        EXPECT_FALSE(answer.value.isValid());
        EXPECT_FALSE(answer.error);
    }

    // A failed read: no value, the client's error.
    FakeNdxPrinter printer(FakeNdxPrinter::Mode::NotFound);
    NdxPortForPrinter port(printer);
    GBNDXTrayStateLoader loader(loopback());
    loader.setDelegate(&recorder);
    const auto answer = ask(recorder, [&] { loader.obtainTrayState(); });
    EXPECT_FALSE(answer.value.isValid());
    EXPECT_TRUE(hasError(answer, MPNDXProviderErrorDomain, MPNDXProviderErrorInvalidResponse));
}

TEST(GBNDXTrayStateLoaderTest, LoaderWithoutIPv4AddressAnswersNoRequest)
{
    Recorder recorder;
    GBNDXTrayStateLoader loader(QList<KRIPAddressPtr> {});
    loader.setDelegate(&recorder);
    loader.obtainTrayState();
    // Checked straight after the call, with no waiting, so the answer must be given before
    // obtainTrayState returns.
    ASSERT_EQ(recorder.answers.size(), 1);
    EXPECT_TRUE(hasError(recorder.answers[0], GBStatusProviderErrorDomain, GBStatusProviderErrorNoRequest));
}
