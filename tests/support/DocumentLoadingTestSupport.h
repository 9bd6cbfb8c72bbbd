// Recorders of document loaders and managers, and the served answers and remote documents that
// the tests of remote document loading share. Header only: the tests that include it link the
// documents library.
#pragma once

#include "documents/DocumentInfos/KRRemoteFileDocumentInfo.h"
#include "documents/Loaders/KRDocumentLoader.h"
#include "documents/Manager/KRDocumentManager.h"

#include "tests/support/LocalHttpServer.h"

#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QStringList>

namespace testsupport {

// A loader's calls, one line each, with the documents by the names given; the progress reported
// and the last finish's error.
struct DocumentLoaderRecorder : KRDocumentLoaderDelegate
{
    QStringList calls;
    QHash<KRDocumentInfo *, QString> names;
    QList<float> progress;
    int finished = 0;
    platform::ErrorPtr error;

    QString name(const KRDocumentInfoPtr &d) const { return names.value(d.get()); }
    void documentLoaderDidStart(KRDocumentLoader *) override { calls << QStringLiteral("did start"); }
    void documentLoaderDidStartLoadingDocument(KRDocumentLoader *, const KRDocumentInfoPtr &d) override
    {
        calls << QStringLiteral("start ") + name(d);
    }
    void documentLoaderDidChangeProgress(KRDocumentLoader *, float value, qint64, const KRDocumentInfoPtr &) override
    {
        progress << value;
    }
    void documentLoaderDidFinishLoadingDocument(
        KRDocumentLoader *, const KRDocumentInfoPtr &d, const platform::ErrorPtr &e) override
    {
        ++finished;
        error = e;
        calls << QStringLiteral("finish ") + name(d) + (e ? QStringLiteral(" error") : QString());
    }
    void documentLoaderDidFinish(KRDocumentLoader *) override { calls << QStringLiteral("did finish"); }
};

// A document manager's reports: "loaded NAME" (" invalid" when the spool is not valid) and
// "failed CODE", with the errors.
struct DocumentManagerRecorder : KRDocumentManagerDelegate
{
    QStringList calls;
    QList<platform::ErrorPtr> errors;
    QHash<KRDocumentInfo *, QString> names;

    void documentManagerDidLoadDocument(
        KRDocumentManager *, const KRDocumentInfoPtr &spool, const KRDocumentInfoPtr &d) override
    {
        calls << QStringLiteral("loaded ") + names.value(d.get())
                + (spool->isValid() ? QString() : QStringLiteral(" invalid"));
    }
    void documentManagerDidFailWithError(KRDocumentManager *, const platform::ErrorPtr &e) override
    {
        calls << QStringLiteral("failed %1").arg(e->code());
        errors << e;
    }
};

// An answer of status 200 with the body and its Content-Type.
inline HttpResponse servedDocument(const QByteArray &body, const QByteArray &type)
{
    HttpResponse response;
    response.headers = { { "Content-Type", type } };
    response.body = body;
    return response;
}

inline std::shared_ptr<KRRemoteFileDocumentInfo> remoteDocument(const QUrl &URL)
{
    return std::static_pointer_cast<KRRemoteFileDocumentInfo>(KRDocumentInfo::documentInfoWithURL(URL));
}

// What the document's file holds, or "(no file)".
inline QByteArray remoteDocumentContents(const std::shared_ptr<KRRemoteFileDocumentInfo> &document)
{
    QFile file(document->file() ? document->file()->path() : QString());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
}

} // namespace testsupport
