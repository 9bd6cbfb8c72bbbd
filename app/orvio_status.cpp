// orvio-status HOST: reads a network printer's identity, status, trays, supplies and supplies
// subscription the way the print path does (management data first, SNMP second) and prints them.

#include "GBConsumableSubscriptionInfo.h"
#include "GBLocalPrinterInfoLoader.h"
#include "GBLocalSuppliesStateLoader.h"
#include "GBNDXConsumableSubscriptionInfoLoader.h"
#include "GBNDXPrinterInfoLoader.h"
#include "GBNDXTrayStateLoader.h"
#include "GBSNMPRequestBase.h"
#include "GBSNMPService.h"
#include "GBSuppliesState.h"
#include "GBTrayInfo.h"
#include "MPNDXProvider.h"

#include "foundation/KRIPAddress.h"
#include "platform/RunLoop.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QHostInfo>

#include <cstdio>
#include <functional>

namespace {

// Codes are positions in the table, so their order must match the numbers reported. With ten
// names, 1 gives "ready" and 9 gives "cartridge missing", while 10 or -1 fail the range test and
// read as "unknown" instead of indexing outside the array.
QString statusName(qint64 code)
{
    static const char *const names[] = { "unknown", "ready", "error", "testing", "down", "door open", "jammed",
        "cartridge problem", "paper problem", "cartridge missing" };
    return code >= 0 && code < qint64(std::size(names)) ? QString::fromLatin1(names[code]) : QStringLiteral("unknown");
}

// Why a value is missing, in words: the printer's own description when it gave one.
QString errorText(const platform::ErrorPtr &error)
{
    // No error gives an empty string, so printLine adds nothing after the value.
    if (!error)
        return {};
    if (error->userInfo().contains(platform::Error::LocalizedDescriptionKey))
        return QStringLiteral(" (%1)").arg(error->localizedDescription());
    return QStringLiteral(" (no answer)");
}

// The label is padded to 22 columns with its colon. "Supplies subscription" plus the colon fills
// exactly 22, so a longer label would push its value out of line. An empty value shows as "-",
// with the reason from errorText after it.
void printLine(const QString &label, const QString &value, const platform::ErrorPtr &error = nullptr)
{
    std::printf("%-22s %s%s\n", qPrintable(label + QLatin1Char(':')),
        qPrintable(value.isEmpty() ? QStringLiteral("-") : value), qPrintable(errorText(error)));
    // Output to a pipe or file is normally held back in a buffer; flushing shows each answer as it
    // arrives.
    std::fflush(stdout);
}

struct Step
{
    // Not owned. Several steps may share one loader, and each loader must outlive the Reader.
    GBStatusProvider *provider;
    QString key;
    QString label;
    // Hands the answer to the steps that need it.
    std::function<void(const QVariant &)> answered = {};
};

// Asks each step's loader in turn, the next one from within the previous answer.
class Reader : public GBStatusProviderDelegate
{
public:
    // Steps run strictly in list order, and their callbacks and the two-sided rule depend on that
    // order.
    explicit Reader(QList<Step> steps)
        : m_steps(std::move(steps))
    { }

    void start() { next(); }
    // Whether the printer answered any question.
    bool answered() const { return m_answered; }

    // Handles the answer to the current step: print it, note whether it counts as an answer, pass
    // it on, then queue the next question. An error doesn't stop the run; it is printed and the
    // next step follows.
    void statusProvider(
        GBStatusProvider *, const QVariant &value, const QString &key, const platform::ErrorPtr &error) override
    {
        // Only the key being waited for moves the sequence on, so a late or repeated answer to an
        // earlier question is dropped. The size test comes first because m_index equals the size
        // once all steps are done.
        if (m_index >= m_steps.size() || key != m_steps[m_index].key)
            return;
        // Two-sided printing reads "no" also from a printer that said nothing: it is known only
        // from a printer that answered something before. A subscription state that comes with an
        // error is the loader's stand-in, not the printer's answer.
        const bool unknown = (key == GBStatusProviderKey::DuplexAvailability && !m_answered)
            || (key == GBStatusProviderKey::ConsumableSubscription && error);
        print(m_steps[m_index], unknown ? QVariant() : value, error);
        // Two-sided printing is left out because its "no" proves nothing. Once set, the flag stays
        // set, so one good answer is enough for the whole run.
        if (value.isValid() && !error && key != GBStatusProviderKey::DuplexAvailability)
            m_answered = true;
        // The callback gets the original value, even an invalid one, so it must check for itself.
        // It runs after print so that any detail lines it writes fall below the step's own line.
        if (m_steps[m_index].answered)
            m_steps[m_index].answered(value);
        // Moved on only after the last use of the current step, and before next() runs, which
        // reads the new index.
        ++m_index;
        // Leave the loader's answer before asking it again.
        platform::RunLoop::current()->perform([this] { next(); });
    }

private:
    void next()
    {
        // Also reached at once with an empty list. Quitting makes exec() in main return 0.
        if (m_index >= m_steps.size()) {
            QCoreApplication::quit();
            return;
        }
        // The delegate is set before asking, so an answer given from within the call would still
        // reach this reader.
        m_steps[m_index].provider->setDelegate(this);
        m_steps[m_index].provider->obtainStatusValueForKey(m_steps[m_index].key);
    }

    // Picks the format by the step's key, which also decides the type expected inside the value.
    // Invalid values are handled first, so the later branches can convert without checking; keys
    // without a branch of their own print as plain text.
    static void print(const Step &step, const QVariant &value, const platform::ErrorPtr &error)
    {
        namespace Key = GBStatusProviderKey;
        if (!value.isValid()) {
            printLine(step.label, {}, error);
        } else if (step.key == Key::PrinterStatus) {
            // The number is kept beside the name, so a code without a name can still be told
            // apart: 6 prints "jammed (6)", 12 prints "unknown (12)".
            printLine(step.label, QStringLiteral("%1 (%2)").arg(statusName(value.toLongLong())).arg(value.toLongLong()),
                error);
        } else if (step.key == Key::DuplexAvailability) {
            printLine(step.label, value.toBool() ? QStringLiteral("yes") : QStringLiteral("no"), error);
        } else if (step.key == Key::TrayState) {
            // A value of another type converts to a null pointer and prints "-", whereas a state
            // with no trays prints "0".
            const auto state = value.value<GBTrayStatePtr>();
            printLine(step.label, state ? QString::number(state->trayInfos().size()) : QString(), error);
            if (state) {
                for (const auto &tray : state->trayInfos()) {
                    std::printf("  tray %s, media %s, size %s\n",
                        qPrintable(tray->paperTray().isEmpty() ? QStringLiteral("?") : tray->paperTray()),
                        qPrintable(tray->mediaType().isEmpty() ? QStringLiteral("?") : tray->mediaType()),
                        qPrintable(tray->paperOptionName().isEmpty() ? QStringLiteral("?") : tray->paperOptionName()));
                }
            }
        } else if (step.key == Key::SuppliesState) {
            const auto state = value.value<GBSuppliesStatePtr>();
            printLine(step.label, state ? QString::number(state->levelsInfo().size()) : QString(), error);
            if (state) {
                for (const auto &supply : state->levelsInfo()) {
                    std::printf("  %s %s: %lld%%\n", qPrintable(supply->supplyName()), qPrintable(supply->supplyType()),
                        static_cast<long long>(supply->currentLevel()));
                }
            }
        } else if (step.key == Key::ConsumableSubscription) {
            const auto info = value.value<GBConsumableSubscriptionInfoPtr>();
            printLine(step.label, info ? info->status() : QString(), error);
        } else {
            printLine(step.label, value.toString(), error);
        }
        // The tray and supply lines are written after printLine has flushed, so they need a flush
        // of their own.
        std::fflush(stdout);
    }

    QList<Step> m_steps;
    // The step being asked or about to be asked; equal to the number of steps when finished.
    qsizetype m_index = 0;
    bool m_answered = false;
};

} // namespace

// Exits with 2 for wrong usage, 1 when no IPv4 address is found or the printer answers nothing,
// and 0 when at least one answer counted.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Tests of a printer that answers nothing shorten the wait for each SNMP answer; not an option.
    bool retrySet = false;
    const qint64 retryMilliseconds = qEnvironmentVariable("ORVIO_SNMP_RETRY_MILLISECONDS").toLongLong(&retrySet);
    // An unset variable or text that isn't a number leaves retrySet false, and zero or negative
    // numbers are ignored, so the built-in interval stays.
    if (retrySet && retryMilliseconds > 0)
        GBSNMPRequestBase::setRetryInterval(retryMilliseconds);
    QCoreApplication::setApplicationName(QStringLiteral("orvio-status"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVIO_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Shows what the print path reads from a network printer: identity, status, trays, supplies."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("HOST"), QStringLiteral("The printer's IPv4 address or host name."));
    const QCommandLineOption ndxPort(QStringLiteral("ndx-port"),
        QStringLiteral("Port of the printer's XML management data (default 8080)."), QStringLiteral("port"));
    const QCommandLineOption snmpPort(QStringLiteral("snmp-port"),
        QStringLiteral("Port of the printer's SNMP agent (default 161)."), QStringLiteral("port"));
    parser.addOption(ndxPort);
    parser.addOption(snmpPort);
    // Ends the program itself for help, version or an unknown option, so the name and version must
    // be set before this.
    parser.process(app);
    if (parser.positionalArguments().size() != 1) {
        std::fprintf(stderr, "%s", qPrintable(parser.helpText()));
        return 2;
    }

    // Gives the fallback when the option is absent and no value when it is unusable. The range is
    // tested before narrowing to 16 bits, since 70000 would otherwise wrap to 4464.
    auto port = [&](const QCommandLineOption &option, quint16 fallback) -> std::optional<quint16> {
        if (!parser.isSet(option))
            return fallback;
        bool ok = false;
        const uint value = parser.value(option).toUInt(&ok);
        if (!ok || value == 0 || value > 65535)
            return std::nullopt;
        return quint16(value);
    };
    const auto httpPort = port(ndxPort, MPNDXProvider::DefaultPort);
    const auto agentPort = port(snmpPort, 161);
    if (!httpPort || !agentPort) {
        std::fprintf(stderr, "orvio-status: a port is a number from 1 to 65535\n");
        return 2;
    }

    const QString host = parser.positionalArguments().first();
    QHostAddress address;
    // A literal address needs no lookup. A name is looked up with a blocking call, and its first
    // IPv4 address is taken.
    if (!address.setAddress(host)) {
        const QHostInfo info = QHostInfo::fromName(host);
        for (const QHostAddress &found : info.addresses()) {
            if (found.protocol() == QAbstractSocket::IPv4Protocol) {
                address = found;
                break;
            }
        }
    }
    // Catches both an IPv6 literal, which parsed above, and a name whose lookup gave no IPv4
    // address.
    if (address.protocol() != QAbstractSocket::IPv4Protocol) {
        std::fprintf(stderr, "orvio-status: no IPv4 address for %s\n", qPrintable(host));
        return 1;
    }
    const auto ip = KRIPAddress::addressWithString(address.toString(), 0);
    if (!ip) {
        std::fprintf(stderr, "orvio-status: no IPv4 address for %s\n", qPrintable(host));
        return 1;
    }
    const QList<KRIPAddressPtr> addresses { ip };
    printLine(QStringLiteral("Printer"), address.toString());

    // Both ports are set before the loaders are built, so no question can go out to the default
    // ports by mistake.
    MPNDXProvider::setDefaultPort(*httpPort);
    auto snmp = GBSNMPService::defaultService();
    snmp->setAgentPort(*agentPort);
    snmp->scheduleInRunLoop(platform::RunLoop::current());

    namespace Key = GBStatusProviderKey;
    // The loaders are declared before the reader, which holds plain pointers and references to
    // them, so they are destroyed after it.
    GBLocalPrinterInfoLoader info(addresses);
    GBNDXTrayStateLoader trays(addresses);
    GBLocalSuppliesStateLoader supplies(addresses);
    GBLocalConsumableSubscriptionInfoLoader subscription(addresses);
    // Make and model must come before the trays, whose loader receives the name from that answer.
    // Two-sided printing comes after the identity and status questions, which show whether the
    // printer answers at all.
    Reader reader({
        // The tray names of the laser printers depend on the model.
        { &info, Key::MakeAndModel, QStringLiteral("Make and model"),
            [&trays](const QVariant &value) { trays.setPrinterModelName(value.toString()); } },
        { &info, Key::ProductNumber, QStringLiteral("Product number") },
        { &info, Key::SerialNumber, QStringLiteral("Serial number") },
        { &info, Key::DeviceID, QStringLiteral("Device ID") },
        { &info, Key::OrvioerID, QStringLiteral("Cloud printer ID") },
        // Anything but ready comes with the printer's own reasons, when it gave them.
        { &info, Key::PrinterStatus, QStringLiteral("Status"),
            [&info](const QVariant &value) {
                // An invalid value is tested separately because it would convert to 0 and look
                // like a real code.
                if (!value.isValid() || value.toLongLong() == GBPrinterStatusReady)
                    return;
                for (const auto &loader : info.printerInfoLoaders()) {
                    // The list can hold other kinds of loader, for which the cast gives null. The
                    // first one with reasons is printed and the search ends.
                    const auto *ndx = dynamic_cast<const GBNDXPrinterInfoLoader *>(loader.get());
                    if (ndx && !ndx->statusCategories().isEmpty()) {
                        std::printf("  reported: %s\n", qPrintable(ndx->statusCategories().join(QStringLiteral(", "))));
                        std::fflush(stdout);
                        return;
                    }
                }
            } },
        { &info, Key::DuplexAvailability, QStringLiteral("Two-sided printing") },
        { &trays, Key::TrayState, QStringLiteral("Trays") },
        { &supplies, Key::SuppliesState, QStringLiteral("Supplies") },
        { &subscription, Key::ConsumableSubscription, QStringLiteral("Supplies subscription") },
    });
    // Queued so that the first question is asked with the event loop running; a quit() before
    // exec() would have no effect.
    platform::RunLoop::current()->perform([&reader] { reader.start(); });
    const int result = app.exec();
    snmp->removeFromRunLoop(platform::RunLoop::current());
    // A finished run still counts as a failure if nothing was answered.
    if (result == 0 && !reader.answered()) {
        std::fprintf(stderr,
            "orvio-status: the printer at %s did not answer (neither its management data on port %u nor its SNMP "
            "agent on port %u); check that it is on and that the address is right\n",
            qPrintable(host), unsigned(*httpPort), unsigned(*agentPort));
        return 1;
    }
    return result;
}
