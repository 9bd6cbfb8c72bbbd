#pragma once

#include "../../cloudprint/ActivationFlowTestSupport.h"

#include "KRDocumentInteractionManager.h"
#include "KROpenURLHandler.h"

#include "TestSupport.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>

namespace intenttest {

// A one-page PDF as a user keeps it.
inline QByteArray minimalPdf()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        painter.drawText(QPointF(100, 100), QStringLiteral("Quarterly report"));
    }
    return bytes;
}

struct RecordingDocumentListener : KRDocumentInteractionManagerDelegate
{
    QStringList paths;
    void documentInteractionManager(KRDocumentInteractionManager *, const QString &path) override { paths << path; }
};

// The activation fixture's window, root screen, recorded analytics and alerts, with a user's
// "Documents" folder and a private folder for the copies of handed-over documents.
class IntentFixture : public activationtest::ActivationFlowFixture
{
protected:
    void SetUp() override
    {
        ActivationFlowFixture::SetUp();
        userFolder = testsupport::freshFolder(QStringLiteral("Documents"));
        copies = testsupport::freshFolder(QStringLiteral("intent"));
        manager().setFolder(copies);
    }
    void TearDown() override
    {
        manager().setFolder(QString());
        // A preview left on screen goes before the window does.
        if (root->presentedViewController())
            root->presentedViewController()->dismissViewControllerAnimated(false);
        settle();
        ActivationFlowFixture::TearDown();
    }
    static KRDocumentInteractionManager &manager() { return KRDocumentInteractionManager::sharedInstance(); }

    // A file in the user's folder.
    QString userFile(const QString &name, const QByteArray &bytes = minimalPdf())
    {
        const QString path = userFolder + QLatin1Char('/') + name;
        EXPECT_TRUE(testsupport::writeFile(path, bytes));
        return path;
    }
    // The names of the copies, each in a folder of its own under the folder of copies.
    QStringList copiedNames() const
    {
        QStringList names;
        for (QDirIterator it(copies, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            names << QFileInfo(it.next()).fileName();
        names.sort();
        return names;
    }
    // Hands the file over, as another program would, and waits until its copy is handed on.
    bool open(const QString &path)
    {
        const bool taken = KROpenURLHandler::handleURL(QUrl::fromLocalFile(path), QString());
        EXPECT_TRUE(testsupport::waitUntil([] { return !manager().isCopying(); }));
        return taken;
    }

    QString userFolder;
    QString copies;
};

} // namespace intenttest
