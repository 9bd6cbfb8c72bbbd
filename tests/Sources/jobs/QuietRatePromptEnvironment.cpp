// The progress screens' tests run without the rate-the-app question unless a test installs its own
// prompt: the real one would ask after the first successful print.
#include "RecordingAppServices.h"

#include <gtest/gtest.h>

namespace {

class QuietRatePromptEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_prompt = std::make_unique<testsupport::ScopedRecordingRateApp>();
        m_prompt->trigger = std::numeric_limits<int>::max();
    }
    void TearDown() override { m_prompt.reset(); }

private:
    std::unique_ptr<testsupport::ScopedRecordingRateApp> m_prompt;
};

const auto *const kQuietRatePromptEnvironment = ::testing::AddGlobalTestEnvironment(new QuietRatePromptEnvironment);

} // namespace
