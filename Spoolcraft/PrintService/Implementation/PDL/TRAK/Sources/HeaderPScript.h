#pragma once

#include "Header.h"

#include <string>

namespace trak {

class PScript;

// The job header of the PostScript families: a prologue of short procedure names, the page
// device (paper, media, tray, colour model, duplex) and the transform that puts device pixels
// at the printable area's top left, turned so that rows run down the page. A page's "showpage"
// waits for the next page's first row or the job end.
class HeaderPScript : public Header
{
public:
    HeaderPScript(PScript &printer, PrintContext &context);

    int SendJobHeader() override;
    int SendJobEnd() override;
    int SetRowPosition(int row) override;
    int PageEject() override;
    int SendJobStart() override;

    virtual const char *PhotoMediaName() const;
    // The tray the page device is told, or -1 for none.
    virtual int MediaPosition() const;

    int SendPageDevice();
    int SendPageTransform();

    bool PageEnded() const { return m_pageEnded != 0; }

protected:
    // "0 <rows> tr": moves the origin down by rows.
    static std::string Down(long long rows);

    uint8_t m_pageEnded = 0;
};

// Fixed-point text with the given digits after the point, independent of the process locale.
std::string FixedText(double value, int digits);

} // namespace trak
