/*
 * Works out the base address of a request from a service's network host or, failing that, from the
 * user's host name. Both ways end in the enterprise suffix check.
 */
#include "HttpConnection.h"

#include <QtCore/QMutex>

namespace {

QMutex &httpConnectionLock()
{
    static QMutex lock;
    return lock;
}

} // namespace

QString HttpConnection::getUserUrlString(const OVUserPtr &user)
{
    // The mutex is not recursive; checkEnterpriseAddress can be called while it is held because it
    // takes no lock.
    QMutexLocker lock(&httpConnectionLock());
    if (!user)
        return QString("");
    QString address = user->hostname().toString();
    if (!address.isEmpty())
        checkEnterpriseAddress(address, user);
    return address;
}

void HttpConnection::checkEnterpriseAddress(QString &address, const OVUserPtr &user)
{
    if (!user || user->accountType() != OVUser::EnterpriseAccount || address.contains(QLatin1String("/gd")))
        return;
    if (!address.endsWith(QLatin1Char('/')))
        address += QLatin1Char('/');
    // An address ending in "host" or "host/" becomes "host/gd" either way. A second pass finds
    // "/gd" and changes nothing, so getNetworkAddressFromService can repeat the check.
    address += QLatin1String("gd");
}

QString HttpConnection::getNetworkAddressFromService(const OVServicePtr &service, const OVUserPtr &user)
{
    QString address;
    if (service && !service->networkHost().isEmpty()) {
        const QString host = service->networkHost();
        if (host.startsWith(QLatin1String("http"))) {
            address = host;
        } else {
            // A user without a scheme of its own is reached securely.
            QString scheme = user ? user->hostname().scheme() : QString();
            if (scheme.isEmpty())
                scheme = QStringLiteral("https");
            address = QStringLiteral("%1://%2").arg(scheme, host);
        }
    } else {
        address = getUserUrlString(user);
    }
    checkEnterpriseAddress(address, user);
    return address;
}
