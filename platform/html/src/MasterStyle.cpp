// The style sheet every page starts from: which elements are blocks, their
// margins, heading sizes, lists, tables and links.
#include "HtmlContainer.h"

namespace zhtml {

// A raw string, so the CSS needs no escapes. The head's elements are hidden to keep the title and
// scripts out of the page. Sizes in em follow the element's own font: from the container's default
// of 16 pixels, an h2 becomes 24 pixels with margins of about 20, and a p keeps margins of 16.
// Several rules add up on one element: pre gets its block display, margins, font and white space
// from four of them. The container reports images as 0 by 0, so an img without a size of its own
// takes no room.
const char* const kMasterStyle = R"css(
html { display: block; }
head, script, style, title, meta, link { display: none; }
body { display: block; margin: 8px; color: black; background-color: white; }
div, p, h1, h2, h3, h4, h5, h6, ul, ol, dl, dt, dd, blockquote, pre, address, center, form, hr, nav, section,
header, footer, article { display: block; }
p, dl, blockquote, pre { margin-top: 1em; margin-bottom: 1em; }
blockquote { margin-left: 40px; margin-right: 40px; }
h1 { font-size: 2em; font-weight: bold; margin-top: 0.67em; margin-bottom: 0.67em; }
h2 { font-size: 1.5em; font-weight: bold; margin-top: 0.83em; margin-bottom: 0.83em; }
h3 { font-size: 1.17em; font-weight: bold; margin-top: 1em; margin-bottom: 1em; }
h4 { font-weight: bold; margin-top: 1.33em; margin-bottom: 1.33em; }
h5 { font-size: 0.83em; font-weight: bold; margin-top: 1.67em; margin-bottom: 1.67em; }
h6 { font-size: 0.67em; font-weight: bold; margin-top: 2.33em; margin-bottom: 2.33em; }
b, strong, th { font-weight: bold; }
i, em, cite, var { font-style: italic; }
u, ins { text-decoration: underline; }
pre, code, tt, kbd, samp { font-family: monospace; }
pre { white-space: pre; }
center { text-align: center; }
a:link, a { color: #0000cc; text-decoration: underline; }
ul, ol { margin-top: 1em; margin-bottom: 1em; padding-left: 40px; }
ul { list-style-type: disc; }
ol { list-style-type: decimal; }
li { display: list-item; }
dd { margin-left: 40px; }
hr { border-top: 1px solid gray; margin-top: 0.5em; margin-bottom: 0.5em; }
table { display: table; border-spacing: 2px; }
tr { display: table-row; }
thead { display: table-header-group; }
tbody { display: table-row-group; }
td, th { display: table-cell; padding: 1px; }
br { display: block; }
img { display: inline-block; }
)css";

}  // namespace zhtml
