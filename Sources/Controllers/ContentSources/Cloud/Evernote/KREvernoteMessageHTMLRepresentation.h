#pragma once

#include "documents/SavedPages/KRHTMLInfo.h"

class MPEvernote;

// Describes a rendered note as a saved page: its folder, "index.html" and the images it shows.
namespace KREvernoteMessageHTMLRepresentation {

// Null when the note has no rendering or its page cannot be read. Only images inside the note's
// folder are listed as its resources.
std::shared_ptr<KRHTMLInfo> HTMLInfoForNote(const MPEvernote &note);

} // namespace KREvernoteMessageHTMLRepresentation
