#include "online/Bookmarks.h"

#include "platform/vb.h"

#include <cmath>

namespace online {

namespace {

// The number a bookmark text holds, read the way the grid reads it (leading blanks, a sign, digits;
// anything else ends the number). Nothing readable is 0.
long BookmarkNumber(const QVariant& bookmark) {
    double v = 0;
    try {
        v = vb::Val(bookmark.toString());
    } catch (const vb::Error&) {
        return 0;
    }
    if (!std::isfinite(v) || v > 1e9 || v < -1e9) return 0;
    return static_cast<long>(v);
}

bool IsNullOrEmpty(const QVariant& v) { return v.isNull() || !v.isValid() || v.toString().isEmpty(); }

}  // namespace

QString MakeBookmark(int row) { return QStringLiteral(" ") + QString::number(row); }

int RowFromBookmark(int rowCount, const QVariant& bookmark, long offset) {
    long row = 0;
    if (IsNullOrEmpty(bookmark)) row = offset >= 0 ? offset - 1 : rowCount + offset;
    else row = BookmarkNumber(bookmark) + offset;
    if (row < 0 || row >= rowCount) return kNoRow;
    return static_cast<int>(row);
}

QVariant GetRelativeBookmark(int rowCount, const QVariant& bookmark, long offset) {
    const int row = RowFromBookmark(rowCount, bookmark, offset);
    if (row == kNoRow) return {};
    return MakeBookmark(row);
}

bool PreviousBookmarkCounts(const QVariant& previousBookmark) {
    if (IsNullOrEmpty(previousBookmark)) return false;
    const QString text = previousBookmark.toString();
    return text == QLatin1String("0") || BookmarkNumber(previousBookmark) != 0;
}

}  // namespace online
