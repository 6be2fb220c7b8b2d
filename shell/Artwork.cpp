/*
 * Paints the program's pictures with QPainter at run time instead of loading image files. The
 * three local helpers draw onto a painter the caller owns and leave its brush, and in one case its
 * pen, changed, so the order of calls inside an icon matters. ToolIcon combines them with plain
 * shapes on a small pixmap chosen by a name; the start picture and the window icon take their
 * symbols from it. Nothing is cached, so each call paints again, and Qt needs its GUI application
 * object to exist before a pixmap is made.
 */
#include "shell/Artwork.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// Outline and hands use the caller's pen; the white brush stays set afterwards. The hands stand at
// three o'clock: for a box from 4 to 28 the centre is 16, the long hand ends at y 9.28 and the
// short one at x 22.
void Clock(QPainter& p, QRectF r) {
    p.setBrush(Qt::white);
    p.drawEllipse(r);
    const QPointF c = r.center();
    p.drawLine(c, QPointF(c.x(), r.top() + r.height() * 0.22));
    p.drawLine(c, QPointF(r.right() - r.width() * 0.25, c.y()));
}

// The cut corner is a fixed 5 units whatever the size of r, so r has to be wider and taller than
// that. The outline comes from the caller's pen.
void Page(QPainter& p, QRectF r, QColor fill = Qt::white) {
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - 5, r.top());
    path.lineTo(r.right(), r.top() + 5);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setBrush(fill);
    p.drawPath(path);
}

void Sliders(QPainter& p, QRectF r, int count) {
    p.setBrush(QColor(60, 60, 60));
    p.drawRect(r);
    const double step = r.width() / count;
    for (int i = 0; i < count; ++i) {
        // The half step centres each track in its column: 26 wide with 6 tracks gives a step of
        // 4.33 and a first track 2.17 from the left edge.
        const double x = r.left() + step * (i + 0.5);
        p.setPen(QPen(QColor(200, 200, 200), 1));
        p.drawLine(QPointF(x, r.top() + 2), QPointF(x, r.bottom() - 2));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 200, 0));
        // The remainder scatters the knobs but gives the same picture every time: for i from 0 to
        // 5 it is 0, 4, 8, 1, 5, 9. As it stays below 11, a knob 3 high ends above the track's
        // lower end.
        const double y = r.top() + 3 + ((i * 37) % 11) / 11.0 * (r.height() - 8);
        p.drawRect(QRectF(x - 2, y, 4, 3));
    }
    // The loop leaves the painter without a pen, and callers go on drawing outlined shapes such as
    // the arrow of "program". The width becomes 1 here, not the 1.2 that ToolIcon began with.
    p.setPen(QPen(Qt::black, 1));
}

}  // namespace

// Coordinates are pixels of a 32 x 32 transparent square. Names are compared exactly, case
// included, and related commands share a branch that differs in a colour or a detail. An unknown
// name still yields a usable icon, the plain grey square of the last branch.
QIcon ToolIcon(const QString& kind) {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.2));
    const QRectF box(4, 4, 24, 24);
    if (kind == QLatin1String("new")) {
        Page(p, QRectF(8, 3, 17, 25));
    } else if (kind == QLatin1String("open")) {
        p.setBrush(QColor(240, 200, 80));
        p.drawRect(QRectF(3, 9, 24, 17));
        p.setBrush(QColor(250, 225, 120));
        QPolygonF flap{{3, 26}, {8, 14}, {30, 14}, {27, 26}};
        p.drawPolygon(flap);
    } else if (kind == QLatin1String("save")) {
        p.setBrush(QColor(40, 70, 160));
        p.drawRect(QRectF(4, 4, 24, 24));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 4, 14, 9));
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(8, 18, 16, 10));
    } else if (kind == QLatin1String("print")) {
        Page(p, QRectF(9, 3, 14, 10));
        p.setBrush(QColor(170, 170, 170));
        p.drawRoundedRect(QRectF(3, 12, 26, 11), 2, 2);
        Page(p, QRectF(8, 19, 16, 10));
    } else if (kind == QLatin1String("units")) {
        Sliders(p, QRectF(3, 5, 26, 22), 6);
    } else if (kind == QLatin1String("accessories") || kind == QLatin1String("accdetails")) {
        p.setBrush(QColor(235, 235, 225));
        p.drawRoundedRect(QRectF(8, 3, 16, 26), 3, 3);
        p.setBrush(kind == QLatin1String("accdetails") ? QColor(0, 150, 0) : QColor(120, 120, 120));
        for (int i = 0; i < 4; ++i) p.drawRect(QRectF(12, 6 + i * 5.5, 8, 3.5));
    } else if (kind == QLatin1String("program") || kind == QLatin1String("scenes")) {
        Sliders(p, QRectF(3, 11, 26, 17), 4);
        p.setBrush(kind == QLatin1String("scenes") ? QColor(0, 160, 0) : QColor(200, 30, 30));
        QPolygonF arrow{{12, 1}, {20, 1}, {20, 6}, {24, 6}, {16, 11}, {8, 6}, {12, 6}};
        p.drawPolygon(arrow);
    } else if (kind == QLatin1String("panel") || kind == QLatin1String("olpanels")) {
        p.setBrush(QColor(150, 150, 160));
        p.drawRect(QRectF(5, 3, 22, 26));
        p.setBrush(kind == QLatin1String("olpanels") ? QColor(0, 170, 0) : QColor(230, 230, 230));
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 2; ++c) p.drawRect(QRectF(8 + c * 9, 6 + r * 4.6, 7, 3));
    } else if (kind == QLatin1String("schedule") || kind == QLatin1String("events")) {
        Clock(p, box);
        if (kind == QLatin1String("events")) {
            p.setBrush(QColor(255, 210, 0));
            // The badge is painted after the clock so that it covers the clock's upper right edge.
            p.drawEllipse(QRectF(20, 1, 10, 10));
        }
    } else if (kind == QLatin1String("calendar")) {
        Page(p, QRectF(4, 5, 24, 23));
        p.setBrush(QColor(200, 30, 30));
        p.drawRect(QRectF(4, 5, 24, 6));
        // Only the pen changes here: the cells are still filled with the header's red brush.
        p.setPen(QPen(Qt::gray, 1));
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) p.drawRect(QRectF(7 + c * 5.5, 13 + r * 4.8, 3, 3));
    } else if (kind == QLatin1String("supseq") || kind == QLatin1String("olsupseq")) {
        const QColor colours[] = {QColor(220, 40, 40), QColor(40, 160, 40), QColor(40, 80, 220)};
        for (int i = 0; i < 3; ++i) {
            p.setBrush(colours[i]);
            p.drawRect(QRectF(3 + i * 9, 9, 8, 14));
        }
        p.setBrush(kind == QLatin1String("olsupseq") ? QColor(0, 170, 0) : Qt::black);
        QPolygonF arrow{{22, 25}, {30, 28}, {22, 31}};
        p.drawPolygon(arrow);
    } else if (kind == QLatin1String("wallstation")) {
        p.setBrush(QColor(245, 245, 235));
        p.drawRoundedRect(QRectF(7, 3, 18, 26), 2, 2);
        p.setBrush(QColor(90, 90, 90));
        p.drawRoundedRect(QRectF(12, 8, 8, 16), 2, 2);
    } else if (kind == QLatin1String("weekmap")) {
        // Bars start every 4 pixels and are 3.4 wide, so the seventh runs from 26 to 29.4 and
        // still fits. The first five are blue, the last two orange.
        for (int i = 0; i < 7; ++i) {
            p.setBrush(i < 5 ? QColor(70, 110, 200) : QColor(230, 140, 40));
            p.drawRect(QRectF(2 + i * 4, 8, 3.4, 18));
        }
    } else if (kind == QLatin1String("location")) {
        p.setBrush(QColor(80, 150, 230));
        p.drawEllipse(box);
        p.setBrush(QColor(60, 170, 60));
        p.drawEllipse(QRectF(8, 9, 9, 7));
        p.drawEllipse(QRectF(15, 17, 8, 7));
    } else if (kind == QLatin1String("exit")) {
        p.setBrush(QColor(150, 90, 40));
        p.drawRect(QRectF(6, 3, 16, 26));
        p.setBrush(Qt::black);
        p.drawEllipse(QRectF(17, 15, 3, 3));
        p.setPen(QPen(QColor(200, 0, 0), 2.5));
        p.drawLine(QPointF(22, 16), QPointF(30, 16));
        p.drawLine(QPointF(26, 12), QPointF(30, 16));
        p.drawLine(QPointF(26, 20), QPointF(30, 16));
    } else if (kind == QLatin1String("clock")) {
        Clock(p, QRectF(2, 2, 20, 20));
        // Drawn second, so the page hides the clock's lower right part where the two overlap, from
        // 14 to 22.
        Page(p, QRectF(14, 14, 16, 16));
    } else if (kind == QLatin1String("status") || kind == QLatin1String("details")) {
        p.setBrush(QColor(30, 30, 30));
        p.drawRect(QRectF(3, 5, 26, 20));
        p.setPen(QPen(QColor(0, 220, 0), 1.5));
        if (kind == QLatin1String("status")) {
            p.drawPolyline(QPolygonF{{5, 18}, {10, 18}, {13, 9}, {17, 22}, {20, 14}, {27, 14}});
        } else {
            // Odd lines are 6 shorter, so the right ends alternate between 26 and 20.
            for (int i = 0; i < 4; ++i) p.drawLine(QPointF(6, 9 + i * 4), QPointF(26 - (i % 2) * 6, 9 + i * 4));
        }
        // Without this the stand below the screen would get the green outline of the trace.
        p.setPen(QPen(Qt::black, 1.2));
        p.setBrush(QColor(150, 150, 150));
        p.drawRect(QRectF(12, 25, 8, 4));
    } else if (kind == QLatin1String("terminal")) {
        p.setBrush(Qt::black);
        p.drawRect(QRectF(3, 5, 26, 22));
        p.setPen(QPen(Qt::white, 1.5));
        p.drawLine(QPointF(7, 11), QPointF(11, 14));
        p.drawLine(QPointF(11, 14), QPointF(7, 17));
        p.drawLine(QPointF(13, 19), QPointF(20, 19));
    } else {
        p.setBrush(Qt::lightGray);
        p.drawRect(box);
    }
    return QIcon(pm);
}

QPixmap StartPicture() {
    QPixmap pm(640, 480);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 480);
    sky.setColorAt(0, QColor(20, 30, 70));
    sky.setColorAt(1, QColor(5, 5, 20));
    // A new pixmap's pixels are undefined, so the gradient has to cover the whole area before
    // anything else is drawn.
    p.fillRect(pm.rect(), sky);
    QFont title(QStringLiteral("Sans Serif"), 30, QFont::Bold);
    p.setFont(title);
    p.setPen(QColor(255, 215, 120));
    p.drawText(QRect(0, 40, 640, 60), Qt::AlignCenter, QStringLiteral("Korvan TAVINOR"));
    QFont sub(QStringLiteral("Sans Serif"), 12);
    p.setFont(sub);
    p.setPen(QColor(200, 200, 220));
    p.drawText(QRect(0, 100, 640, 30), Qt::AlignCenter, QStringLiteral("Lighting control programming and monitoring"));
    // The two panels the hot spots lie over (675,3015 and 5235,3015, 3600 x 2475 in the 9555 x
    // 7275 scale of the picture).
    const double sx = 640.0 / 9555.0, sy = 480.0 / 7275.0;
    // In pixels the panels start at about x 45 and x 351, both at y 199, and measure about 241 x
    // 163. The hot spots are transparent, so a panel moved here without its hot spot would no
    // longer show where a click counts.
    const QRectF panels[2] = {QRectF(675 * sx, 3015 * sy, 3600 * sx, 2475 * sy),
                              QRectF(5235 * sx, 3015 * sy, 3600 * sx, 2475 * sy)};
    const QColor tints[2] = {QColor(60, 90, 160), QColor(40, 130, 80)};
    for (int i = 0; i < 2; ++i) {
        QLinearGradient g(panels[i].topLeft(), panels[i].bottomLeft());
        g.setColorAt(0, tints[i].lighter(140));
        g.setColorAt(1, tints[i].darker(150));
        p.setBrush(g);
        p.setPen(QPen(QColor(220, 220, 220), 2));
        p.drawRoundedRect(panels[i], 12, 12);
        // The order follows the hot spot index: 0 is editing, 1 is monitoring. ToolIcon paints on
        // its own pixmap, so the pen and brush of this painter are untouched.
        const QIcon icon = ToolIcon(i == 0 ? QStringLiteral("open") : QStringLiteral("status"));
        // QIcon does not enlarge a pixmap, so the 32-pixel drawing sits centred in this 48-pixel
        // box. For the first panel the box starts at x 165 - 24 = 141 and y 198 + 12 = 210.
        icon.paint(&p, QRect(int(panels[i].center().x()) - 24, int(panels[i].top()) + 12, 48, 48));
    }
    return pm;
}

// Both sizes must be above zero, since a pixmap without area is null and cannot be painted on.
// Positions scale with the width and the height, but the glows stay round because their radius
// depends on the height alone.
QPixmap SplashPicture(int width, int height) {
    QPixmap pm(width, height);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, width, height);
    g.setColorAt(0, QColor(25, 35, 80));
    g.setColorAt(1, QColor(90, 40, 20));
    p.fillRect(pm.rect(), g);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 5; ++i) {
        // Centres lie at 15, 32, 49, 66 and 83 percent of the width. At 640 x 480 they are 108.8
        // apart with a radius of 86.4, so neighbouring glows overlap and blend.
        QRadialGradient glow(QPointF(width * (0.15 + 0.17 * i), height * 0.28), height * 0.18);
        glow.setColorAt(0, QColor(255, 230, 150, 220));
        // Fades to full transparency exactly at the radius of the ellipse below; a smaller ellipse
        // would show a hard edge.
        glow.setColorAt(1, QColor(255, 230, 150, 0));
        p.setBrush(glow);
        p.drawEllipse(QPointF(width * (0.15 + 0.17 * i), height * 0.28), height * 0.18, height * 0.18);
    }
    return pm;
}

// The fallback is an ordinary argument, so the "units" icon is painted on every call, even when
// the theme supplies the icon.
QIcon AppIcon() {
    // The installed icon of the desktop's menu entry where the icon theme has it, so the window and
    // the menu show the same picture; the drawn one otherwise (the build tree).
    return QIcon::fromTheme(QStringLiteral("com.korvan.Tavinor"), ToolIcon(QStringLiteral("units")));
}
