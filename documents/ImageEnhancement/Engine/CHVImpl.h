#pragma once

#include "documents/ImageEnhancement/Engine/CHVAlgContext.h"
#include "documents/ImageEnhancement/Engine/CHVApi.h"
#include "documents/ImageEnhancement/Engine/CHVCore.h"
#include "documents/ImageEnhancement/Engine/CHVImage.h"

#include <memory>

// The engine: keeps the working image (usually the caller's pixels), builds the stage list from the
// options, prunes the stages the image does not need, and runs a requested rectangle through the rest.
class CHVImpl final : public CHVApi, public CHVCore
{
public:
    CHVImpl();
    ~CHVImpl() override;

    int Init(const unsigned char *data, const THVBitMapInfo *bitmapInfo, const THVInitData *options) override;
    int Release() override;
    int GetEnhancedRectInfo(const THVRect *rect, const THVBitMapInfo *inputInfo, uint64_t *memoryEstimate,
        THVBitMapInfo *outputInfo) override;
    int GetEnhancedRect(const THVRect *rect, const THVBitMapInfo *desiredInfo, unsigned char *output,
        THVBitMapInfo *deliveredInfo) override;
    int InitStream(const THVBitMapInfo *bitmapInfo, const THVInitData *options) override;
    int PreScan(const unsigned char *data, const THVBitMapInfo *bitmapInfo, const THVRect *location) override;

    const CHVAlgContext &Context() const { return m_context; }
    const CHVImage *WorkingImage() const { return m_working.get(); }

private:
    int BuildAlgList();
    std::unique_ptr<CHVImageEnhancement> CreateStage(THVAlgorithm kind);
    int PreProcessImage(CHVImage &image);
    void Prune();
    bool IsInsideWorkingImage(const THVRect &rect) const;
    void LogInit(const THVBitMapInfo *bitmapInfo, const THVInitData &options) const;

    std::unique_ptr<CHVImage> m_working;
    bool m_workingIsCallerMemory = false;
    CHVAlgContext m_context;
    int m_rectTimer = -1;
};
