#include "GBPDFLibrary.h"

#include <QtCore/QByteArray>
#include <QtCore/QStringList>

#include <poppler-qt6.h>

#include <poppler/GlobalParams.h>

#include <gtest/gtest.h>

#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

QStringList *heard = nullptr;

void hear(QtMsgType, const QMessageLogContext &, const QString &text)
{
    if (heard)
        heard->append(text);
}

} // namespace

// The settings outlive every document opened and closed after them, and are built once however
// many threads ask at the same time, without a word from the library.
TEST(GBPDFLibrary, SettingsOutliveTheLastDocument)
{
    QStringList messages;
    heard = &messages;
    const QtMessageHandler previous = qInstallMessageHandler(hear);
    std::thread other([] { GBPDFLibrary::keepSettings(); });
    GBPDFLibrary::keepSettings();
    other.join();
    qInstallMessageHandler(previous);
    heard = nullptr;
    EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages.join(QLatin1Char('\n')));
    ASSERT_TRUE(globalParams);
    const GlobalParams *settings = globalParams.get();

    // A document of its own, opened and closed: before, its close took the settings with it.
    {
        const auto document = Poppler::Document::loadFromData(QByteArray("%PDF-1.4\n%%EOF\n"));
        Q_UNUSED(document);
    }
    EXPECT_EQ(globalParams.get(), settings);

#if defined(__SANITIZE_ADDRESS__)
    // The held document stays reachable: the leak checker finds nothing lost.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}
