/*
 * Tests what is common to print jobs: their identity, how they pass events to delegates, and how a
 * state map is read. A job hands its listeners plain maps with GBPrintJobState keys, and the
 * reader functions turn such a map into an outcome, a warning or an error. The two delegates below
 * differ in how many callbacks they override, which shows that a listener may leave some out.
 */
#include "GBPrintInfo.h"
#include "GBPrintJobState.h"
#include "PrintServiceFakes.h"
#include "platform/Bundle.h"

#include <gtest/gtest.h>

namespace {

// Overrides a single callback; the start and state events sent to it fall through to the base
// class without effect.
class CompletionOnly : public GBPrintJobDelegate
{
public:
    int completions = 0;
    void jobDidComplete(GBPrintJob *) override { ++completions; }
};

// Logs the events in the order they arrive and keeps only the latest state, since each state
// change overwrites the one before.
class Everything : public GBPrintJobDelegate
{
public:
    QStringList events;
    QVariantMap lastState;
    void jobDidStart(GBPrintJob *) override { events.append("start"); }
    void jobStateDidChange(GBPrintJob *, const QVariantMap &state) override
    {
        events.append("state");
        lastState = state;
    }
    void jobDidComplete(GBPrintJob *) override { events.append("complete"); }
};

} // namespace

TEST(GBPrintJobBase, CreationAndIdentity)
{
    // A job needs a print info: with none, create returns nothing instead of a half-made job.
    EXPECT_FALSE(GBPrintJobBase::create<FakeJob>(nullptr));
    auto info = std::make_shared<GBPrintInfo>();
    const auto first = GBPrintJobBase::create<FakeJob>(info);
    const auto second = GBPrintJobBase::create<FakeJob>(info);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->printInfo(), info);
    EXPECT_NE(first->jobID(), second->jobID());
    EXPECT_EQ(first->jobID(), first->jobID().toUpper());
    // 36 characters fit a UUID written without braces: 32 hex digits and 4 hyphens.
    EXPECT_EQ(first->jobID().size(), 36);
    EXPECT_EQ(first->historyJobID(), first->jobID());
    EXPECT_TRUE(first->jobDocuments().isEmpty());
    EXPECT_FALSE(first->warningState());
    EXPECT_FALSE(first->shouldIgnoreSettingsMismatch());
}

TEST(GBPrintJobBase, ListenersHearOnlyWhatTheyImplement)
{
    FakeJob job(std::make_shared<GBPrintInfo>());
    CompletionOnly completion;
    Everything everything;
    job.addDelegate(&completion);
    job.addDelegate(&everything);
    job.notifyJobStarted();
    const QVariantMap state { { GBPrintJobState::ProgressLevelKey, 50.0 } };
    job.notifyJobStateChanged(state);
    job.notifyJobCompleted();
    EXPECT_EQ(completion.completions, 1);
    EXPECT_EQ(everything.events, QStringList({ "start", "state", "complete" }));
    EXPECT_EQ(everything.lastState, state);

    // After this, completing the job again must leave the counter at 1.
    job.removeAllDelegates();
    job.notifyJobCompleted();
    EXPECT_EQ(completion.completions, 1);
}

TEST(GBPrintJobBase, LostConnectionError)
{
    const auto error = GBPrintJobBase::formatJobError();
    EXPECT_EQ(error->domain(), "NSPOSIXErrorDomain");
    EXPECT_EQ(error->code(), 32);
    EXPECT_EQ(error->userInfo().size(), 1);
    EXPECT_FALSE(error->localizedDescription().isEmpty());
    EXPECT_TRUE(GBPrintJobState::isConnectionLostError(error));
    // The code alone is not enough: 32 in another domain is not a lost connection.
    EXPECT_FALSE(GBPrintJobState::isConnectionLostError(platform::makeError("PrinterDomain", 32)));
}

// Cancellation is checked ahead of the error, so a cancelled job that also carries an error is
// Cancelled, not Failed. Without the completed flag a state is NotFinal, whatever else it holds,
// and a missing cancelled flag counts as false.
TEST(GBPrintJobState, ReadersInterpretStates)
{
    using namespace GBPrintJobState;
    // The code is 0, yet the job counts as failed: the presence of an error decides, not its code.
    const auto error = platform::makeError("PrinterDomain", 0);
    struct Case
    {
        const char *what;
        QVariantMap state;
        Outcome outcome;
        bool warning;
    } cases[] = {
        { "completed, not cancelled, no error", { { IsCompletedKey, true }, { IsCancelledKey, false } },
            Outcome::Succeeded, false },
        { "cancelled",
            { { IsCompletedKey, true }, { IsCancelledKey, true }, { ErrorInfoKey, QVariant::fromValue(error) } },
            Outcome::Cancelled, false },
        { "failed", { { IsCompletedKey, true }, { ErrorInfoKey, QVariant::fromValue(error) } }, Outcome::Failed,
            false },
        { "progress after a warning", { { ProgressMessageKey, "Printing" }, { ProgressLevelKey, 10 } },
            Outcome::NotFinal, false },
        { "warning", { { WarningMessageKey, "Out of paper" }, { WarningTypeKey, 4 } }, Outcome::NotFinal, true },
        { "a final state is never a warning", { { IsCompletedKey, true }, { WarningMessageKey, "x" } },
            Outcome::Succeeded, false },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(outcome(c.state), c.outcome) << c.what;
        EXPECT_EQ(isWarning(c.state), c.warning) << c.what;
    }
    EXPECT_EQ(errorInfo({ { ErrorInfoKey, QVariant::fromValue(error) } }), error);

    const QVariantMap untitled { { WarningMessageKey, "Cover open" }, { WarningTypeKey, 2 } };
    // The stored number 2 is read back as this warning type.
    EXPECT_EQ(warningType(untitled), ProblemBeforeSendingWarning);
    EXPECT_EQ(warningTitle(untitled), platform::localizedString("cWeFoundAnErrorTitle"));
    // Makes sure the fallback title is real text, since the comparison above would also hold if
    // both sides were empty.
    EXPECT_FALSE(warningTitle(untitled).isEmpty());
    EXPECT_EQ(warningTitle({ { WarningTitleKey, "Paper mismatch" } }), "Paper mismatch");
}
