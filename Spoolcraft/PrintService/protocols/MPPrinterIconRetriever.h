#pragma once

#include "IPPRequest.h"

#include "platform/Error.h"

#include <QtCore/QUrl>

#include <memory>
#include <optional>

class MPPrinterIconRetriever;

// What the icon manager needs of a printer. The printing core's printer answers it; the icon
// manager keeps no other view of a printer.
class MPPrinterIconPrinter
{
public:
    virtual ~MPPrinterIconPrinter() = default;
    virtual QString name() const = 0;
    virtual QString makeAndModelName() const = 0;
    // A print-location printer is keyed by its name; a mobile print-location printer shows its
    // own placeholder.
    virtual bool isMSVPrinter() const { return false; }
    virtual bool isMSRPrinter() const { return false; }
    // The printer's host address (an IPv4 or IPv6 literal or a host name); empty when unknown.
    virtual QString IPAddress() const = 0;
    // Icon addresses its print service announces, if any.
    virtual QUrl iconURL() const { return {}; }
    virtual QUrl smallIconURL() const { return {}; }
};
using MPPrinterIconPrinterPtr = std::shared_ptr<MPPrinterIconPrinter>;

class MPPrinterIconRetrieverDelegate
{
public:
    virtual ~MPPrinterIconRetrieverDelegate() = default;
    virtual void printerIconRetriverDidObtainIconURL(MPPrinterIconRetriever *, const QUrl &) { }
    virtual void printerIconRetriverFailedWithError(MPPrinterIconRetriever *, const platform::ErrorPtr &) { }
};

// Finds the address of a printer's icon.
class MPPrinterIconRetriever
{
public:
    explicit MPPrinterIconRetriever(MPPrinterIconPrinterPtr printer)
        : m_printer(std::move(printer))
    { }
    virtual ~MPPrinterIconRetriever() = default;

    const MPPrinterIconPrinterPtr &printer() const { return m_printer; }
    MPPrinterIconRetrieverDelegate *delegate() const { return m_delegate; }
    void setDelegate(MPPrinterIconRetrieverDelegate *delegate) { m_delegate = delegate; }
    bool isStarted() const { return m_started; }

    virtual void start() { m_started = true; }
    virtual void cancel() { m_started = false; }
    void notifyDidFinishWithIconURL(const QUrl &url);
    void notifyDidFailWithError(const platform::ErrorPtr &error);

    // Whether an icon address may be fetched for the printer: http or https on the printer's own
    // host, so that a printer cannot send us to any other machine.
    static bool isAcceptableIconURL(const QUrl &url, const MPPrinterIconPrinter &printer);

protected:
    bool m_started = false;

private:
    MPPrinterIconPrinterPtr m_printer;
    MPPrinterIconRetrieverDelegate *m_delegate = nullptr;
};

// Asks the printer itself: Get-Printer-Attributes of "printer-icons" at "ipp://<address>/ipp/printer".
class MPIPPPrinterIconRetriever : public MPPrinterIconRetriever, public IPPRequestDelegate
{
public:
    using MPPrinterIconRetriever::MPPrinterIconRetriever;
    ~MPIPPPrinterIconRetriever() override;

    // Nothing when the printer has no address. An IPv6 literal gets its brackets.
    std::optional<QUrl> IPPPrinterURI() const;
    // The request in flight (the property `IPPRequest`).
    const std::shared_ptr<::IPPRequest> &currentIPPRequest() const { return m_request; }

    void start() override;
    void cancel() override;
    void requestDidReceiveResponse(
        ::IPPRequest *request, const std::shared_ptr<IPPResponse> &response, const platform::ErrorPtr &error) override;

    // The IPP port the finder asks at; 0 (the default) leaves the scheme's own port. Tests set a
    // loopback port here.
    static void setIPPPort(int port);

private:
    void dropRequest();
    std::shared_ptr<::IPPRequest> m_request;
};
