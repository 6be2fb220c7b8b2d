// Grid bookmarks of the online views' unbound grids: a row is named by its index from 0 written
// with one leading blank (" 0", " 1", ...), and a bookmark is read back the way the grid's own
// conversion reads it (a text that is no number reads as 0).
#pragma once

#include <QString>
#include <QVariant>

namespace online {

constexpr int kNoRow = -9999;

QString MakeBookmark(int row);
// The row a bookmark (plus offset) names: for a null or empty bookmark, offset - 1 when offset >= 0,
// else rowCount + offset; otherwise the bookmark's number + offset. kNoRow when the result is not
// in 0..rowCount - 1.
int RowFromBookmark(int rowCount, const QVariant& bookmark, long offset);
// MakeBookmark of that row, or a null QVariant when it is outside the rows.
QVariant GetRelativeBookmark(int rowCount, const QVariant& bookmark, long offset);
// Whether a row change reported with this previous bookmark may be one within the same row: the
// bookmark is not empty and is "0" or a text whose number is not 0. The bookmark of row 0, " 0",
// is neither, so a change reported from row 0 always counts as a new row.
bool PreviousBookmarkCounts(const QVariant& previousBookmark);

}  // namespace online
