#include "GBPrintableContent.h"

#include <gtest/gtest.h>

TEST(GBPrintableContent, ImageAndFileAreDecidedByWhatItHolds)
{
    GBPrintableContent content;
    EXPECT_FALSE(content.isImagePrintableContent());
    EXPECT_FALSE(content.isFilePrintableContent());
    EXPECT_TRUE(content.imageContentTransform().isIdentity());
    EXPECT_EQ(content.selectedImageArea(), QRectF(0, 0, 0, 0));

    // The file type belongs to the foundation layer; only the reference matters here, so the
    // pointer stands for a file and is never used.
    int stand = 0;
    const std::shared_ptr<KRFile> file(std::make_shared<int>(0), reinterpret_cast<KRFile *>(&stand));
    content.setContentFile(file);
    EXPECT_TRUE(content.isFilePrintableContent());
    content.setImageContent(QImage(2, 2, QImage::Format_RGB32));
    EXPECT_TRUE(content.isImagePrintableContent());
    EXPECT_TRUE(content.isFilePrintableContent());
    content.setContentFile(nullptr);
    EXPECT_FALSE(content.isFilePrintableContent());
}
