#pragma once

#include "GBStatusLoaderNDX.h"
#include "GBTrayInfo.h"

// Reads the printer's trays from its media handling resource.
class GBNDXTrayStateLoader : public GBStatusLoaderNDX, public GBTrayStateLoader
{
public:
    using GBStatusLoaderNDX::GBStatusLoaderNDX;

    void obtainTrayState() override { obtainStatusValueForKey(GBStatusProviderKey::TrayState); }

    // Chooses the laser printers' tray names when it names one of them.
    const QString &printerModelName() const { return m_printerModelName; }
    void setPrinterModelName(const QString &name) { m_printerModelName = name; }

    QMap<QString, MPNDXRequestPtr> requestsMap() const override;
    QMap<QString, Handler> handlersMap() override;

    void didResolveTrayState(const MPNDXResponsePtr &response);

private:
    QString m_printerModelName;
};

// A tray-state loader without a protocol of its own; kept for loaders that report through a
// delegate rather than a status key.
class GBBaseNetworkTrayStateLoader;

class GBTrayStateLoaderDelegate
{
public:
    virtual ~GBTrayStateLoaderDelegate() = default;
    virtual void trayStateLoaderDidFinishLoadingState(GBBaseNetworkTrayStateLoader *, const GBTrayStatePtr &) { }
};

class GBBaseNetworkTrayStateLoader : public GBBaseNetworkInfoLoader
{
public:
    using GBBaseNetworkInfoLoader::GBBaseNetworkInfoLoader;

    void loadTrayState() { m_loading = true; }
    void cancelLoading() { m_loading = false; }
    // Passes the state on once, when loading.
    void notifyCompletion(const GBTrayStatePtr &state);
    bool isLoading() const { return m_loading; }
    GBTrayStateLoaderDelegate *delegate() const { return m_delegate; }
    void setDelegate(GBTrayStateLoaderDelegate *delegate) { m_delegate = delegate; }

private:
    bool m_loading = false;
    GBTrayStateLoaderDelegate *m_delegate = nullptr;
};
