#pragma once

#include "Sources/ui/KRSuggestionViewController.h"

#include "documents/DocumentInfos/KRDocumentInfo.h"

// The tablet's column beside the preview of a handed-over document: its small icon, its file
// name and its size.
class KRIntentSuggestionViewController : public KRSuggestionViewController
{
    Q_OBJECT

public:
    explicit KRIntentSuggestionViewController(const KRDocumentInfoPtr &documentInfo);

    // No gap under the file name, the usual one after the icon.
    qreal indentAfterView(platform::ui::View *view) override;
    QSizeF contentViewMaxSize() override;
};
