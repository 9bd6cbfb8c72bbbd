#pragma once

// The fake network printer of the status-loader tests: the management-data server and snmpd.

#include "MPNDXProvider.h"

#include "FakeNdxPrinter.h"
#include "SuppliesTestPrinter.h"

namespace ndxtest {

// Points new management-data clients at the fake printer's port for the scope of a test.
struct NdxPortForPrinter
{
    explicit NdxPortForPrinter(const testsupport::FakeNdxPrinter &printer)
    {
        MPNDXProvider::setDefaultPort(printer.port());
    }
    ~NdxPortForPrinter() { MPNDXProvider::setDefaultPort(MPNDXProvider::DefaultPort); }
};

// Asks and waits for the next answer; an empty answer when none comes.
template <class Ask> suppliestest::Answer ask(suppliestest::Recorder &recorder, Ask askFor)
{
    const qsizetype before = recorder.answers.size();
    askFor();
    if (!testsupport::waitUntil([&] { return recorder.answers.size() > before; }))
        return { nullptr, {}, {}, nullptr };
    return recorder.answers.last();
}

inline bool hasError(const suppliestest::Answer &answer, const QString &domain, qint64 code)
{
    return answer.error && answer.error->domain() == domain && answer.error->code() == code;
}

} // namespace ndxtest
