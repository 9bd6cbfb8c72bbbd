#pragma once

#include "Sources/Controllers/ContentSources/Cloud/KRCloudEvent.h"

#include <QtCore/QJsonObject>

// Drive change records as KRCloudEvent objects.
namespace GoogleDriveCloudEvent {

// The event of one change: a removal when the file was deleted or trashed, else a change. Null for
// a record that names no file.
KRCloudEventPtr initWithDriveChange(const QJsonObject &change);

} // namespace GoogleDriveCloudEvent
