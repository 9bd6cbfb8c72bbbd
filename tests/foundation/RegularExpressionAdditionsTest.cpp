/*
 * Checks the expression built from a tag name by matching it against small HTML snippets and
 * comparing the captured text.
 */
#include "foundation/RegularExpressionAdditions.h"

#include <gtest/gtest.h>

TEST(RegularExpressionAdditions, FindsHTMLElementsByTagName)
{
    const auto img = Additions::HTMLTagRegularExpresion("img");
    ASSERT_TRUE(img);
    // Letter case is ignored, and a closing tag belongs to the match. With two elements in a row
    // the match ends at the first "</img>", and "<imgx>" fails because the name must be complete.
    const struct
    {
        const char *html;
        const char *found; // null: no match
    } cases[] = {
        { "x<IMG src=\"a.png\">y", "<IMG src=\"a.png\">" },
        { "<img/>", "<img/>" },
        { "<img>", "<img>" },
        { "<img src=a></img><img src=b></img>", "<img src=a></img>" },
        { "<imgx>", nullptr },
        { "<p>no image</p>", nullptr },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.html);
        const QRegularExpressionMatch match = img->match(QString::fromLatin1(c.html));
        EXPECT_EQ(match.hasMatch(), c.found != nullptr);
        if (c.found) {
            EXPECT_EQ(match.captured(0), QString::fromLatin1(c.found));
        }
    }
    const auto link = Additions::HTMLTagRegularExpresion("link");
    ASSERT_TRUE(link);
    EXPECT_EQ(link->match("<link rel=stylesheet href=s.css>").captured(0), "<link rel=stylesheet href=s.css>");

    // A null name, or one with an unmatched parenthesis, yields an empty result, so callers must
    // test it before use.
    EXPECT_FALSE(Additions::HTMLTagRegularExpresion(QString()));
    EXPECT_FALSE(Additions::HTMLTagRegularExpresion("(unbalanced"));
}
