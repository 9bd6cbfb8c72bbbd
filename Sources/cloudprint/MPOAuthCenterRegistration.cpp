// Start-up wiring of the sign-in center into the services built before it: the connectivity
// tracker follows the account host, and the processors and the settings screen ask the center
// whether the user is signed in. The center itself is made on first use of any of them.
#include "MPOAuth1Center.h"

#include "Sources/shell/KRSignInCenterBinding.h"
#include "Sources/ui/KRApplicationSettingsUIBuilder.h"
#include "documents/Processors/KRPrintProcessorsContext.h"
#include "foundation/KRResetAppDataHandler.h"
#include "foundation/MPNetworkTasksManager.h"

namespace {

// The shell's screens reach the center through its binding: this backend answers for the center
// and tells the binding's observers what the center tells its listeners.
class MPOAuthShellBackend : public KRSignInCenterBackend, public MPOAuthCenterDelegate
{
public:
    // Joins the center's listeners once it exists; the center is made on first use, never at load.
    void attach()
    {
        std::call_once(m_attached, [this] { MPOAuthCenter::defaultCenter().addDelegate(this); });
    }

    bool isAuthorized() const override
    {
        const_cast<MPOAuthShellBackend *>(this)->attach();
        return MPOAuthCenter::defaultCenter().isAuthorized();
    }
    void invalidate() override
    {
        attach();
        MPOAuthCenter::defaultCenter().invalidate();
    }
    QString preferredActivationTitle() const override
    {
        const_cast<MPOAuthShellBackend *>(this)->attach();
        return MPOAuthCenter::defaultCenter().preferredActivationTitle();
    }

    void OAuthCenterWillInitiateAuthorization(MPOAuthCenter *) override
    {
        KRSignInCenterBinding::defaultCenter().notifyWillInitiateAuthorization();
    }
    void OAuthCenterRequiredVerificationCode(MPOAuthCenter *) override
    {
        KRSignInCenterBinding::defaultCenter().notifyRequiredVerificationCode();
    }
    void OAuthCenterDidFinishAuthorization(MPOAuthCenter *) override
    {
        KRSignInCenterBinding::defaultCenter().notifyDidFinishAuthorization();
    }
    void OAuthCenterDidFailWithError(MPOAuthCenter *, const platform::ErrorPtr &error) override
    {
        KRSignInCenterBinding::defaultCenter().notifyDidFail(error);
    }

private:
    std::once_flag m_attached;
};

MPOAuthShellBackend &mpOAuthShellBackend()
{
    static MPOAuthShellBackend backend;
    return backend;
}

const bool mpOAuthCenterRegistered = [] {
    KRSignInCenterBinding::defaultCenter().setBackend(&mpOAuthShellBackend());
    KRResetAppDataHandler::registerResetConsumerClass(QStringLiteral("MPOAuthCenter"), &MPOAuthCenter::resetData);
    MPNetworkTasksManager::setSignInHostProvider([] {
        mpOAuthShellBackend().attach();
        return MPOAuthCenter::defaultCenter().host();
    });
    const auto isAuthorized = [] { return MPOAuthCenter::defaultCenter().isAuthorized(); };
    KRPrintProcessorsContext::setAuthorizationCheck(isAuthorized);
    KRApplicationSettingsUIBuilder::setCloudAccountAuthorizedQuery(isAuthorized);
    return true;
}();

} // namespace
