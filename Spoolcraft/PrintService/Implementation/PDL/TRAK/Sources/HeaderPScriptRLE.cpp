/*
 * Moves the PostScript origin by whole images, taking the distance from the image stage and not
 * from the row number. An image still pending is sent before showpage, so that it lands on the
 * page it belongs to.
 */
#include "HeaderPScriptRLE.h"

#include "KitStatus.h"
#include "PScriptRLE.h"

namespace trak {

HeaderPScriptRLE::HeaderPScriptRLE(PScriptRLE &printer, PrintContext &context)
    : HeaderPScript(printer, context)
    , m_rle(printer)
{ }

bool HeaderPScriptRLE::SendPendingImage()
{
    if (m_rle.FinishCompress() == 0)
        return false;
    // The move has to reach the printer before the image it places, so the offset goes out ahead
    // of the flush.
    Send(Down(m_rle.NextImageOffset()));
    m_rle.FlushPendingImage();
    return true;
}

int HeaderPScriptRLE::SetRowPosition(int row)
{
    if (m_pageEnded) {
        m_pageEnded = 0;
        m_initialRow = 0;
        SendPendingImage();
        if (const int status = Send("showpage\n\n"))
            return status;
        if (const int status = SendPageTransform())
            return status;
        m_rle.StartPage();
    }
    // Images, not rows, pass by here: the origin goes down by the image drawn before.
    Send(Down(m_rle.NextImageOffset()));
    m_initialRow = row;
    return StatusOk;
}

int HeaderPScriptRLE::SendJobEnd()
{
    m_pageEnded = 0;
    SendPendingImage();
    return Send("showpage\n");
}

} // namespace trak
