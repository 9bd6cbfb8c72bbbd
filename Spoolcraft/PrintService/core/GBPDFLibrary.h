#pragma once

#include <QtCore/QFuture>

// The PDF library builds its settings (character maps, font tables) when its first document opens
// and drops them when its last one closes, so that every lone open pays for them again. One small
// document held for the life of the process keeps them.
namespace GBPDFLibrary {

// Builds the settings once; later calls, from any thread, return at once (a call made while
// another thread builds them waits for it).
void keepSettings();

// The same, started on a worker thread: the interface thread never pays for the first build. The
// future ends once the settings are kept.
QFuture<void> keepSettingsInBackground();

} // namespace GBPDFLibrary
