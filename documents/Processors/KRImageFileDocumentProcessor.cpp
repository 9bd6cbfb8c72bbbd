#include "documents/Processors/KRImageFileDocumentProcessor.h"

#include "documents/DocumentInfos/KRFileDocumentInfo.h"
#include "foundation/ExclusiveFileCreation.h"
#include "foundation/KRAutoremovableFile.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/RunLoop.h"
#include "platform/StandardPaths.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

void KRImageFileDocumentProcessor::performDocumentProcessing()
{
    KRImageDocumentProcessor::performDocumentProcessing();
    const auto self = std::static_pointer_cast<KRImageFileDocumentProcessor>(shared_from_this());
    const auto output = std::dynamic_pointer_cast<KRFileDocumentInfo>(outputDocumentInfo());
    // The name is taken by creating the file now, so that conversions running side by side never
    // pick the same one.
    const QString path = MPExtension::createUniqueFileInFolder(
        platform::StandardPaths::temporaryDirectory(), QStringLiteral("Image"), spoolExtension());
    if (path.isEmpty() || !output) {
        setError(std::make_shared<platform::Error>(QStringLiteral("NSUnknownDomain"), 0));
        const quint64 run = currentRun();
        platform::RunLoop::main()->perform([self, run] {
            if (self->currentRun() == run)
                self->finishDocumentProcessing();
        });
        return;
    }
    const auto file = KRAutoremovableFile::fileWithPath(path);
    output->setFile(file);
    // A photo slow to make is decoded with the drawing, off the main thread; an image already in
    // memory is taken here.
    const KRDocumentInfoPtr input = inputDocumentInfo();
    std::function<QImage()> loader = input ? input->imageContentLoader() : nullptr;
    const QImage picture = loader ? QImage() : image();
    const platform::ImageOrientation orientation = imageOrientation();
    const GBPrintInfo::Ptr info = drawingPrintInfo();
    const quint64 run = currentRun();
    platform::Dispatch::async([self, path, picture, loader = std::move(loader), orientation, info, run]() mutable {
        const QImage made = loader ? loader() : picture;
        const bool written = !made.isNull() && info && self->writeSpool(path, made, orientation, info);
        if (!written)
            QFile::remove(path);
        // The loader and what it holds are let go on the main thread.
        platform::RunLoop::main()->perform([self, path, run, loader = std::move(loader)] {
            if (self->currentRun() != run)
                return;
            if (QFileInfo::exists(path))
                self->setError(nullptr);
            else
                self->setError(std::make_shared<platform::Error>(QStringLiteral("NSUnknownDomain"), 0));
            self->finishDocumentProcessing();
        });
    });
}

void KRImageFileDocumentProcessor::finishDocumentProcessing()
{
    const KRDocumentInfoPtr input = inputDocumentInfo();
    if (!error() && isStarted() && input && input->title().isEmpty()) {
        if (const KRDocumentInfoPtr output = outputDocumentInfo())
            output->setTitle(platform::localizedString(QStringLiteral("cImage")));
    }
    KRImageDocumentProcessor::finishDocumentProcessing();
}
