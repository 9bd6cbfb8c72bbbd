#pragma once

#include "HeaderPScript.h"

namespace trak {

class PScriptRLE;

// The job header of the PostScript families that send images of several rows: the origin moves
// down by whole images, and an image still pending at a page end or the job end is sent first.
class HeaderPScriptRLE : public HeaderPScript
{
public:
    HeaderPScriptRLE(PScriptRLE &printer, PrintContext &context);

    int SetRowPosition(int row) override;
    int SendJobEnd() override;

protected:
    // Sends an image still held by the image stage; true when there was one.
    bool SendPendingImage();

    PScriptRLE &m_rle;
};

} // namespace trak
