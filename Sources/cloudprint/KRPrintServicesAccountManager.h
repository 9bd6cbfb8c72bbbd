#pragma once

#include "KRPrintLocationsSDK.h"
#include "MPOAuthCenter.h"

#include "Spoolcraft/PrintService/core/KRPrintServicesAccountManagerBinding.h"
#include "foundation/GBDelegateMultiplexer.h"

#include <QtCore/QMutex>

namespace platform {
class RunLoop;
}

// The holder of the two accounts that reach printers outside the local network: the signed-in
// cloud account's e-mail address and the print-locations SDK user that stands for it. It keeps
// the SDK user in step with the cloud sign-in and tells its delegates when either changes. Lives
// on the thread that made it (the main thread); the SDK's answers are brought back there.
class KRPrintServicesAccountManager : public KRPrintServicesAccountManagerBinding,
                                      public MPOAuthCenterDelegate,
                                      public KRPrintLocationsSDKDelegate
{
public:
    static inline const QString ResetConsumerClassName = QStringLiteral("KRPrintServicesAccountManager");
    // The SDK's application key is a setting; this is its default.
    static inline const QString SDKAppKeyDefaultsKey = QStringLiteral("MSVApplicationKey");
    static inline const QString SDKAppKeyDefault = QStringLiteral("2e7a16c4");
    static inline const QString SDKAppVersion = QStringLiteral("1.0");
    static inline const QUrl VerificationLink = QUrl(QStringLiteral("nqkorvan://activation/"));
    static constexpr int ActivationCustomVariableIndex = 5;

    // The shared manager, made on first use; the first use must not race with another.
    static const std::shared_ptr<KRPrintServicesAccountManager> &defaultManager();
    // Reset of the application's data: the shared manager forgets its SDK user.
    static void resetData();
    // Analytics variable 5: whether the shared manager's SDK user is activated.
    static void setupGANCustomVariablesOfDefaultManager();

    // Configures the SDK, takes its stored cloud-account user and follows the center.
    explicit KRPrintServicesAccountManager(MPOAuthCenter &center);
    ~KRPrintServicesAccountManager() override;
    KRPrintServicesAccountManager(const KRPrintServicesAccountManager &) = delete;
    KRPrintServicesAccountManager &operator=(const KRPrintServicesAccountManager &) = delete;

    const KRPrintLocationsSDKUserPtr &MSRUser() const { return m_MSRUser; }
    void setMSRUser(const KRPrintLocationsSDKUserPtr &user);
    // Safe to read from any thread (the printer browsers read it on theirs).
    QString cloudUser() const override;
    void setCloudUser(const QString &email);
    bool hasMSRUser() const override { return m_MSRUser != nullptr; }

    void addDelegate(KRPrintServicesAccountManagerDelegate *delegate) override;
    void removeDelegate(KRPrintServicesAccountManagerDelegate *delegate) override;
    void setupGANCustomVariables() override;

    // The SDK's first stored cloud-account user, or none.
    KRPrintLocationsSDKUserPtr MSVUser() const;
    bool removeUserWithAccountType(qint32 accountType);
    // Replaces the SDK's cloud-account user by a request for one with this e-mail (none: removes).
    void addMSVUserWithEmail(const QString &email);

    void addUserComplete(const KRPrintLocationsSDKUserPtr &user) override;
    void authenticationDidFail(const KRPrintLocationsSDKUserPtr &, qint64, const QString &) override { }
    void OAuthCenterDidFinishAuthorization(MPOAuthCenter *center) override;
    void OAuthCenterDidFinishInvalidation(MPOAuthCenter *center) override;

private:
    MPOAuthCenter &m_center;
    platform::RunLoop *m_loop = nullptr;
    KRPrintLocationsSDKUserPtr m_MSRUser;
    mutable QMutex m_cloudUserLock;
    QString m_cloudUser;
    GBDelegateMultiplexer<KRPrintServicesAccountManagerDelegate> m_delegatesHolder;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
