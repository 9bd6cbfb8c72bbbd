// Puts the job history's count, badge, list and running-job strip behind the interfaces the home
// screens consult.
#include "KRJobNotificationsManager.h"
#include "KRPendingJobsBadgeView.h"

namespace {

const bool jobNotificationsBindingsRegistered = [] {
    KRJobNotificationsManagerBinding::setFactory(
        []() -> std::unique_ptr<KRJobNotificationsManagerBinding> { return std::make_unique<KRJobNotificationsManager>(); });
    KRPendingJobsBadgeViewBinding::setFactory(
        []() -> KRPendingJobsBadgeViewBinding * { return new KRPendingJobsBadgeView(); });
    return true;
}();

} // namespace
