/*
 * Turns the printer's media handling resource into a tray state. The request and the handler are
 * filed under the same key, so the answer reaches didResolveTrayState, which reports one value for
 * all trays. The delegate-based loader at the end instead reports through its m_loading flag.
 */
#include "GBNDXTrayStateLoader.h"

#include "MPNDXNameMatcher.h"

QMap<QString, MPNDXRequestPtr> GBNDXTrayStateLoader::requestsMap() const
{
    return { { GBStatusProviderKey::TrayState,
        MPNDXRequest::requestToRetrieveObjectOfClass<MPNDXMediaHandlingDyn>() } };
}

QMap<QString, GBStatusLoaderNDX::Handler> GBNDXTrayStateLoader::handlersMap()
{
    return { { GBStatusProviderKey::TrayState, [this](const MPNDXResponsePtr &r) { didResolveTrayState(r); } } };
}

void GBNDXTrayStateLoader::didResolveTrayState(const MPNDXResponsePtr &response)
{
    const auto media = response ? response->objectAs<MPNDXMediaHandlingDyn>() : nullptr;
    QList<GBTrayInfoPtr> infos;
    if (media && media->trayInfos()) {
        const auto &matcher = MPNDXNameMatcher::sharedNameMatcher();
        for (const auto &tray : *media->trayInfos())
            infos.append(matcher.matchedTrayInfoForNDXTrayInfo(*tray, m_printerModelName));
    }
    // Stays invalid when no trays were found, so a failed read and an empty list differ only in
    // lastError().
    QVariant value;
    if (!infos.isEmpty())
        value = QVariant::fromValue(GBTrayStatePtr(std::make_shared<GBTrayState>(infos)));
    notifyObtainedValue(value, GBStatusProviderKey::TrayState, lastError());
}

void GBBaseNetworkTrayStateLoader::notifyCompletion(const GBTrayStatePtr &state)
{
    if (!m_loading)
        return;
    // Cleared before the delegate runs, so a load started from within the callback keeps its flag.
    m_loading = false;
    if (m_delegate)
        m_delegate->trayStateLoaderDidFinishLoadingState(this, state);
}
