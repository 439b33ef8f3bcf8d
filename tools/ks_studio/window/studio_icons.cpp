/*
 * Paints 16-unit pictures for numbered buttons with QPainter and hands them out as images or
 * icons. A request passes a range test first; then a transparent image is made and one switch
 * composes the picture from shared shapes such as a page, a cube, an arrow and a ball. The shapes
 * share one painter and set the pen, and the brush where they fill, before drawing, so the order
 * of calls decides what lies on top. The line that crosses out the "hide" pictures is therefore
 * drawn last.
 */
#include "tools/ks_studio/window/studio_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <QRadialGradient>

#include <cmath>

#include "tools/ks_studio/window/studio_window.h"

namespace lkrn_ks_studio_window {

namespace {

const QColor Ink(40, 40, 40);
const QColor Strike(220, 30, 30);

void page(QPainter &p) {
    p.setPen(QPen(Ink, 1));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({{3.5, 1.5}, {10.5, 1.5}, {13.5, 4.5}, {13.5, 14.5}, {3.5, 14.5}}));
    p.drawPolyline(QPolygonF({{10.5, 1.5}, {10.5, 4.5}, {13.5, 4.5}}));
}

void folder(QPainter &p) {
    p.setPen(QPen(Ink, 1));
    p.setBrush(QColor(240, 200, 90));
    p.drawPolygon(
        QPolygonF({{1.5, 3.5}, {6.5, 3.5}, {7.5, 5.5}, {14.5, 5.5}, {14.5, 13.5}, {1.5, 13.5}}));
    p.setBrush(QColor(250, 225, 130));
    // Drawn after the back, whose lower part it covers; both rest on the edge y = 13.5.
    p.drawPolygon(QPolygonF({{1.5, 13.5}, {3.5, 7.5}, {15.5, 7.5}, {14.5, 13.5}}));
}

void floppy(QPainter &p) {
    p.setPen(QPen(Ink, 1));
    p.setBrush(QColor(60, 90, 170));
    p.drawRect(QRectF(1.5, 1.5, 12, 13));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 1.5, 8, 5));
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(4.5, 9.5, 6, 5));
}

// A wire cube whose front face starts at (x, y), with edges of n pixels.
void cube(QPainter &p, double x, double y, double n, const QColor &c) {
    p.setPen(QPen(c, 1.2));
    p.setBrush(Qt::NoBrush);
    // The back face is shifted right and up by half an edge, so the cube takes 1.5 n each way:
    // with x = 2.5, y = 6.5 and n = 8 it reaches from 2.5 to 14.5 across and down.
    const double d = n / 2;
    p.drawRect(QRectF(x, y, n, n));
    p.drawRect(QRectF(x + d, y - d, n, n));
    p.drawLine(QPointF(x, y), QPointF(x + d, y - d));
    p.drawLine(QPointF(x + n, y), QPointF(x + n + d, y - d));
    p.drawLine(QPointF(x, y + n), QPointF(x + d, y + n - d));
    p.drawLine(QPointF(x + n, y + n), QPointF(x + n + d, y + n - d));
}

void arrow(QPainter &p, QPointF from, QPointF to, const QColor &c, double width = 1.5) {
    p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
    const QPointF d = to - from;
    const double len = std::hypot(d.x(), d.y());
    // u is the unit direction and n its perpendicular, so from and to must differ, or the division
    // is by 0. The head passes the given end by 1.5: from (3, 13) to (14, 13) gives the tip (15.5,
    // 13) and the corners (11, 15.5) and (11, 10.5).
    const QPointF u = d / len, n(-u.y(), u.x());
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(QPolygonF({to + u * 1.5, to - u * 3 + n * 2.5, to - u * 3 - n * 2.5}));
}

void axes(QPainter &p) {
    const QPointF o(3, 13);
    arrow(p, o, {14, 13}, QColor(210, 40, 40));
    arrow(p, o, {3, 2}, QColor(40, 160, 40));
    arrow(p, o, {11, 5}, QColor(40, 60, 210));
}

void ball(QPainter &p, QPointF c, double r, const QColor &colour) {
    // The highlight sits up and left of the centre: for c = (8, 8) and r = 6 it is at (6, 6), and
    // the full colour is reached 7.8 from there.
    QRadialGradient g(c - QPointF(r / 3, r / 3), r * 1.3);
    g.setColorAt(0, Qt::white);
    g.setColorAt(1, colour);
    p.setPen(QPen(colour.darker(150), 0.8));
    p.setBrush(g);
    p.drawEllipse(c, r, r);
}

void bond(QPainter &p) {
    p.setPen(QPen(QColor(120, 120, 120), 3, Qt::SolidLine, Qt::RoundCap));
    // The stick comes first, so the balls cover its round ends.
    p.drawLine(QPointF(4, 12), QPointF(12, 4));
    ball(p, {4, 12}, 3, QColor(200, 40, 40));
    ball(p, {12, 4}, 3, QColor(40, 80, 200));
}

void hydrogen(QPainter &p) {
    ball(p, {8, 8}, 6.5, QColor(235, 235, 235));
    p.setPen(QPen(Ink, 1.6));
    p.drawLine(QPointF(5.5, 4.5), QPointF(5.5, 11.5));
    p.drawLine(QPointF(10.5, 4.5), QPointF(10.5, 11.5));
    p.drawLine(QPointF(5.5, 8), QPointF(10.5, 8));
}

// An arc of a circle about the centre with an arrow head at its end.
void turning(QPainter &p, const QColor &c, double start, double span) {
    const QRectF box(2.5, 2.5, 11, 11);
    p.setPen(QPen(c, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // drawArc takes sixteenths of a degree, counted anticlockwise from three o'clock: 90 and 270
    // become 1440 and 4320.
    p.drawArc(box, static_cast<int>(start * 16), static_cast<int>(span * 16));
    const double a = (start + span) * M_PI / 180, r = 5.5;
    // The image's y runs down, hence the minus before the sine. An arc from 90 over 270 ends at
    // 360 degrees, which puts the tip at (13.5, 8) with the head pointing up.
    const QPointF tip(8 + r * std::cos(a), 8 - r * std::sin(a));
    // Along the arc, in the direction it runs.
    const QPointF u(-std::sin(a), -std::cos(a));
    const QPointF dir = span > 0 ? u : -u, n(-dir.y(), dir.x());
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(QPolygonF({tip + dir * 2.5, tip - dir * 1.5 + n * 3, tip - dir * 1.5 - n * 3}));
}

void palette(QPainter &p) {
    p.setPen(QPen(Ink, 1));
    p.setBrush(QColor(230, 230, 230));
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    p.setPen(Qt::NoPen);
    const QColor colours[] = {QColor(220, 40, 40), QColor(40, 170, 40), QColor(40, 60, 220),
                              QColor(240, 200, 40)};
    for (int i = 0; i < 4; ++i) {
        p.setBrush(colours[i]);
        // i % 2 is the column and i / 2 the row: i = 1 lands at (9, 3), i = 2 at (3, 9).
        p.drawRect(QRectF(3 + (i % 2) * 6, 3 + (i / 2) * 6, 4, 4));
    }
}

void strike(QPainter &p) {
    p.setPen(QPen(Strike, 2, Qt::SolidLine, Qt::RoundCap));
    // Across the bond and arrow pictures, which run the other way.
    p.drawLine(QPointF(2, 2), QPointF(14, 14));
}

void draw(QPainter &p, int id) {
    const QColor cell_ink(70, 70, 70);
    switch (id) {
    case Cmd_New_File:
        page(p);
        break;
    case Cmd_Open_File:
        folder(p);
        break;
    case Cmd_Reload:
        page(p);
        turning(p, QColor(30, 140, 60), 90, 270);
        break;
    case Cmd_Save_File:
        floppy(p);
        break;
    case Cmd_Save_As_File:
        floppy(p);
        p.setPen(Qt::NoPen);
        p.setBrush(Strike);
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(10 + 2.5 * i, 13.5), 1.2, 1.2);
        break;
    case Cmd_Edit:
        page(p);
        p.setPen(QPen(QColor(200, 120, 30), 3, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(14, 3), QPointF(6.5, 10.5));
        p.setPen(Qt::NoPen);
        p.setBrush(Ink);
        p.drawPolygon(QPolygonF({{5.5, 9.5}, {7.5, 11.5}, {4, 13}}));
        break;
    case Cmd_Background:
        palette(p);
        break;
    case Cmd_Hide_Cell:
        cube(p, 2.5, 6.5, 8, cell_ink);
        strike(p);
        break;
    case Cmd_Single_Cell:
        cube(p, 2.5, 6.5, 8, cell_ink);
        break;
    case Cmd_Multiple_Cells:
        cube(p, 1.5, 8.5, 5, cell_ink);
        cube(p, 7.5, 8.5, 5, cell_ink);
        cube(p, 4.5, 4.5, 5, cell_ink);
        break;
    case Cmd_Change_Cell_Colour:
        cube(p, 2.5, 6.5, 8, QColor(210, 40, 180));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 170, 40));
        p.drawEllipse(QPointF(12.5, 12.5), 2.5, 2.5);
        break;
    case Cmd_Hide_Axes:
        axes(p);
        strike(p);
        break;
    case Cmd_Display_Axes:
        axes(p);
        break;
    case Cmd_Hide_Atoms:
        ball(p, {8, 8}, 6, QColor(200, 40, 40));
        strike(p);
        break;
    case Cmd_Display_Atoms:
        ball(p, {8, 8}, 6, QColor(200, 40, 40));
        break;
    case Cmd_Hide_H:
        hydrogen(p);
        strike(p);
        break;
    case Cmd_Display_H:
        hydrogen(p);
        break;
    case Cmd_Hide_Bonds:
        bond(p);
        strike(p);
        break;
    case Cmd_Display_Bonds:
        bond(p);
        break;
    case Cmd_Hide_Moments:
        arrow(p, {3, 13}, {12, 4}, QColor(130, 40, 170), 2.5);
        strike(p);
        break;
    case Cmd_Display_Moments:
        arrow(p, {3, 13}, {12, 4}, QColor(130, 40, 170), 2.5);
        break;
    case 1002: // rotate
        turning(p, QColor(40, 60, 200), 120, 280);
        break;
    case 1003: // zoom
        p.setPen(QPen(Ink, 1.6));
        p.setBrush(QColor(200, 230, 255));
        p.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
        p.setPen(QPen(Ink, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 10), QPointF(14, 14));
        break;
    case 1004: // pan
        // The ends stop 1.5 short of the border because arrow adds that much: 14.5 + 1.5 = 16.
        for (const QPointF to :
             {QPointF(8, 1.5), QPointF(8, 14.5), QPointF(1.5, 8), QPointF(14.5, 8)})
            arrow(p, {8, 8}, to, Ink, 1.4);
        break;
    case 1005: // centre
        p.setPen(QPen(Ink, 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(8, 8), 5, 5);
        p.drawLine(QPointF(8, 1), QPointF(8, 15));
        p.drawLine(QPointF(1, 8), QPointF(15, 8));
        p.setPen(Qt::NoPen);
        p.setBrush(Strike);
        p.drawEllipse(QPointF(8, 8), 1.8, 1.8);
        break;
    case 1208: // READ CONTINUOUS
        // Two arcs of 140 degrees, 20 to 160 and 200 to 340, leave gaps of 40 for the heads.
        turning(p, QColor(30, 140, 60), 20, 140);
        turning(p, QColor(30, 140, 60), 200, 140);
        break;
    default:
        break;
    }
}

// The range test rests on the command numbers between the two names being consecutive, with a case
// in draw for each. A number accepted here without a case there would give a transparent picture,
// not the null image, so a new one needs both places.
bool has_picture(int id) {
    return (id >= Cmd_Change_Cell_Colour && id <= Cmd_Edit) || (id >= 1002 && id <= 1005) ||
           id == 1208;
}

} // namespace

QImage Tool_Picture(int id) {
    if (!has_picture(id))
        return {};
    QImage image(Tool_Icon_Size, Tool_Icon_Size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before anything is painted on it.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, id);
    return image;
}

QIcon Tool_Icon(int id) {
    const QImage image = Tool_Picture(id);
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

} // namespace lkrn_ks_studio_window
