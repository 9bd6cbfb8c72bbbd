/*
 * Plain properties without logic of their own; the file limit is optional, so a reader has to
 * treat a missing limit apart from a number.
 */
#pragma once

#include "OVModelProperty.h"

#include <QtCore/QString>

#include <memory>
#include <optional>

// What a directory's services accept.
class OVCapability
{
    // The test directories fill this with comma-separated, lower-case extensions, as in
    // "pdf,jpg,png".
    OV_PROPERTY(QString, fileTypesSupported, setFileTypesSupported)
    OV_PROPERTY(bool, selectableAttachments, setSelectableAttachments)
    OV_PROPERTY(bool, printEmailBody, setPrintEmailBody)
    OV_PROPERTY(qint32, jobSettings, setJobSettings)
    OV_PROPERTY(QString, excludeFileTypesBeforeSubmit, setExcludeFileTypesBeforeSubmit)
    OV_PROPERTY(bool, supportsRecommendation, setSupportsRecommendation)
    // The most files one job may carry.
    OV_PROPERTY(std::optional<double>, jobMaximumFiles, setJobMaximumFiles)
};
