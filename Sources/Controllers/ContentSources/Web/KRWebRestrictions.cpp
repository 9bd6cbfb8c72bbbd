/*
 * Holds the one parental lock the browser consults: install() swaps a shared pointer, and
 * current() reads it at each call, falling back to a lock that never locks.
 */
#include "KRWebRestrictions.h"

namespace {

// Nothing is locked.
class KRUnlockedWebRestrictions : public KRWebRestrictions
{
public:
    bool isWebPasscodeRequired() const override { return false; }
    bool isWebPasscodeAccepted() const override { return false; }
    void setWebPasscodeAccepted(bool) override { }
    void addListener(KRWebRestrictionsListener *) override { }
    void removeListener(KRWebRestrictionsListener *) override { }
    std::unique_ptr<KRWebPinScreen> makeInScreenPinView(std::function<void()>) override { return nullptr; }
    std::unique_ptr<KRWebPinScreen> makeStandalonePinScreen(std::function<void()>) override { return nullptr; }
};

std::shared_ptr<KRWebRestrictions> &installedWebRestrictions()
{
    // A local static is built on first use, so install() works even from another source file's
    // static initialiser.
    static std::shared_ptr<KRWebRestrictions> installed;
    return installed;
}

} // namespace

KRWebRestrictions &KRWebRestrictions::current()
{
    // A null pointer, also after install(nullptr), leads to the unlocked one.
    if (const auto &installed = installedWebRestrictions())
        return *installed;
    static KRUnlockedWebRestrictions unlocked;
    return unlocked;
}

void KRWebRestrictions::install(std::shared_ptr<KRWebRestrictions> restrictions)
{
    installedWebRestrictions() = std::move(restrictions);
}

std::shared_ptr<KRWebRestrictions> KRWebRestrictions::installed()
{
    return installedWebRestrictions();
}
