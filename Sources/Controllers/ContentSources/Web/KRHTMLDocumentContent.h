#pragma once

#include "KRWebContentBase.h"

#include <QtCore/QStringDecoder>

// An HTML page (or web archive) held as decoded text while every block decodes, else as raw bytes.
class KRHTMLDocumentContent : public KRWebContentBase
{
public:
    // Defaults: the hosts whose pages are complete at their response (a list of two texts) and the
    // search domain whose pages may name a refresh address to follow on a tablet.
    static inline const QString ReadyLoadHostsKey = QStringLiteral("KRWebContentReadyLoadHosts");
    static inline const QString RefreshSearchDomainKey = QStringLiteral("KRWebContentRefreshSearchDomain");

    KRHTMLDocumentContent(
        const platform::HTTPURLResponsePtr &response, const std::optional<platform::URLRequest> &request);
    ~KRHTMLDocumentContent() override;

    static bool acceptsMIMEType(const QString &MIMEType);

    void appendData(const QByteArray &data) override;

    QString title() const override;
    bool readyLoadToWebView() const override;
    QUrl redirectHTMLURL() const override;

    // The charset name the body is decoded with ("utf-8" when the response names none it knows).
    QString encodingName() const { return m_encodingName; }
    bool isRaw() const { return m_rawData.has_value(); }
    const std::optional<QString> &decodedData() const { return m_decodedData; }
    const std::optional<QByteArray> &rawData() const { return m_rawData; }
    QString HTMLTitle() const;

private:
    void turnRaw(const QByteArray &data);

    QString m_encodingName;
    QStringDecoder m_decoder;
    std::optional<QString> m_decodedData;
    // Every byte received while the text decodes, so that turning raw keeps the body exactly.
    QByteArray m_receivedBytes;
    std::optional<QByteArray> m_rawData;
    mutable QString m_HTMLTitle;
};
