#pragma once
// The renderer: walks a report and its data into pages of primitives.
//
// Order of a run:
//  1. The report's beforePrint (false: no page at all). The master data set is at its first
//     record before it fires and is walked from wherever the handler leaves it.
//  2. Page header, the title (first page only), column headers; page footers are kept room for
//     at the bottom and print at each page end.
//  3. For each master record: group footers and headers where a group's expression changed,
//     the detail band(s), then each sub-detail of the report (each walks its own records the
//     same way, with its header and footer), then the master moves to its next record.
//     Expressions whose master is this level feed their running values when its band prints.
//  4. Open group footers, the summary, the last page footer.
// Printing a band: if it is enabled, its beforePrint decides (print starts true), then its
// forceNewPage and the fit check (a band that no longer fits goes to the next column or page),
// then its controls print (growing texts first make the band as tall as they need), then
// afterPrint. Its child bands follow by their own enabled and
// beforePrint, whether the parent printed or not.
#include "platform/report/pages.h"
#include "platform/report/report.h"

namespace rpt {

// Paper that moves a whole line at a time, as a dot-matrix printer's in text mode: there a band
// takes whole lines, fewer than its height when that is a line and a fraction, and more when its
// texts wrap at the printer's own letter width or a figure that would touch its neighbour moves
// to a line of its own.
class LinePaper {
 public:
  virtual ~LinePaper() = default;
  // Where a band of `type` laid out at `band`, holding `items`, on a sheet `sheetWidth` wide, ends
  // on that paper (layout pixels): above band.bottom() too, when the paper's whole lines take less
  // room than the band was laid out with.
  virtual double BandBottom(const QRectF &band, BandType type, const QList<Primitive> &items,
                            double sheetWidth) const = 0;
};

// Renders the report. Field values are read as each band prints. The report's data sets must
// be open (Report::openDataSets) or have sources. A report whose expressions use PAGECOUNT is
// run twice (hooks included: the report's beforePrint starts each run afresh), the second time
// with the count known.
// With `paper`, each band takes the room it takes on that paper, so pages break where the
// paper's sheets do and what a page footer sums is what its sheet holds.
RenderedReport Render(Report &report, const LinePaper *paper = nullptr);

// Layout pixels of a font's text (the widest line), as the back ends will print it.
double TextWidth(const Font &font, const QString &text);
// Layout pixels from one line of a font's wrapped text to the next, as the engine lays it out.
double TextLineSpacing(const Font &font);

}  // namespace rpt
