/*
 * Turns the lists' row, font and tree states into colours and draws the padlock picture. Stored
 * colours are integers with red in the low byte, and StoredColour and StoredValue convert between
 * them and QColor. The switches have no default case; the return after each one answers for a
 * value outside the enumerators.
 */
#include "ListColors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace kestrova::ui {

namespace {
QColor FromRgb(const Rgb& c) {
    return QColor(c.r, c.g, c.b);
}
uint32_t StoredValue(const QColor& c) {
    return static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 |
           static_cast<uint32_t>(c.blue()) << 16;
}
}  // namespace

QColor StoredColour(uint32_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

QColor ColourLessOne(const QColor& c) {
    uint32_t v = StoredValue(c);
    // The subtraction is on the whole integer, so it can borrow across channels: white 0xFFFFFF
    // becomes 0xFFFFFE (red 254), while pure green 0x00FF00 becomes 0x00FEFF (red 255, green 254).
    // Black stays black, since 0 - 1 would wrap and come out white.
    return StoredColour(v == 0 ? 0 : v - 1);
}

QColor RowShadeColour(RowShade shade, uint32_t rowColor, const QColor& listBackground) {
    switch (shade) {
        case RowShade::Even:
            return StoredColour(rowColor);
        case RowShade::Odd:
            return ColourLessOne(listBackground);
        case RowShade::OwnMark:
            return FromRgb(kOwnMarkBack);
        case RowShade::New:
            return FromRgb(kNewBack);
        case RowShade::LockedBlacklist:
            return FromRgb(kLockedBlacklistBack);
        case RowShade::LockedWhitelist:
            return FromRgb(kLockedWhitelistBack);
    }
    return listBackground;
}

QColor DetFontColour(DetFont font) {
    switch (font) {
        case DetFont::Black:
            return QColor(0, 0, 0);
        case DetFont::Blue:
            return QColor(0, 0, 255);
        case DetFont::Red:
            return QColor(255, 0, 0);
        case DetFont::Green:
            return QColor(0, 128, 0);
        case DetFont::Olive:
            return QColor(128, 128, 0);
        case DetFont::Teal:
            return QColor(0, 128, 128);
    }
    return QColor(0, 0, 0);
}

QColor TreeShadeColour(TreeNodeShade shade) {
    switch (shade) {
        case TreeNodeShade::Normal:
            return QColor();
        case TreeNodeShade::LockedBlacklist:
            return FromRgb(kLockedBlacklistBack);
        case TreeNodeShade::LockedWhitelist:
            return FromRgb(kLockedWhitelistBack);
    }
    return QColor();
}

const QIcon& EncryptedIcon() {
    // A small padlock, drawn once at two sizes so it stays sharp on dense screens.
    static const QIcon icon = [] {
        QIcon i;
        for (int size : {12, 24}) {
            QPixmap pm(size, size);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            p.setRenderHint(QPainter::Antialiasing);
            // The shapes use a 12-unit grid; at size 24 the factor is 2, so the 1.4 pen becomes
            // 2.8 pixels wide.
            p.scale(size / 12.0, size / 12.0);
            QPen shackle(QColor(90, 90, 90), 1.4);
            p.setPen(shackle);
            p.setBrush(Qt::NoBrush);
            QPainterPath arc;
            arc.moveTo(3.6, 6);
            arc.lineTo(3.6, 4);
            // Starts at the left end of the ellipse and sweeps clockwise over the top to x = 8.4,
            // where the right leg goes down.
            arc.arcTo(3.6, 1.2, 4.8, 5.2, 180, -180);
            arc.lineTo(8.4, 6);
            p.drawPath(arc);
            p.setPen(QPen(QColor(150, 105, 0), 0.8));
            p.setBrush(QColor(226, 170, 30));
            // Drawn after the shackle, the body covers the ends of its legs, which reach y = 6
            // while the body starts at 5.6.
            p.drawRoundedRect(QRectF(2, 5.6, 8, 5.8), 1.2, 1.2);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(110, 70, 0));
            p.drawEllipse(QPointF(6, 8.2), 0.9, 0.9);
            p.end();
            i.addPixmap(pm);
        }
        return i;
    }();
    return icon;
}

}  // namespace kestrova::ui
