/*
 * Keeps clean-up functions in one process-wide list and runs them from its back.
 */
#include "TestProgramEnd.h"

#include <QtCore/QList>

namespace testsupport {

namespace {

QList<std::function<void()>> &testProgramEndWork()
{
    static QList<std::function<void()>> work;
    return work;
}

} // namespace

void atTestProgramEnd(std::function<void()> work)
{
    testProgramEndWork().append(std::move(work));
}

void endTestProgram()
{
    auto &work = testProgramEndWork();
    // Taken off before it runs, so work may add more.
    while (!work.isEmpty())
        work.takeLast()();
}

} // namespace testsupport
