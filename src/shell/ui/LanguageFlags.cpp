/*
 * Paints a small flag icon for a language name with QPainter. LanguagePictureIndex turns the
 * caption into its position in kCaptions, and that number selects the case in Draw, so the order
 * of the table and the case numbers must change together. LanguageFlag sets up pixmap and painter,
 * lets Draw fill the picture and then adds the outline on top. Since it works on a QPixmap, a Qt
 * GUI application object has to exist before an icon is made.
 */
#include "LanguageFlags.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <array>

namespace kestrova::ui {

namespace {

constexpr std::array<const char*, 20> kCaptions = {
    "Deutsch", "English", "Espanol",   "Francais", "Italiano", "Nederlands", "Polish",
    "Czech",   "Russian", "Ukrainian", "Dansk",    "Svenska",  "Norsk",      "Malti",
    "Greek",   "Turkce",  "Magyar",    "Hrvatski", "Srpski",   "Crnogorski",
};

constexpr int W = 20, H = 14;

// Splits the picture into equal bands, the first colour at the top or left. With three horizontal
// bands each is 14 / 3 = 4.67 high; the extra 0.5 makes a band reach under the next one, so that
// antialiasing leaves no see-through seam at fractional edges. The last band's excess is clipped
// by the pixmap.
void Stripes(QPainter& p, std::initializer_list<QColor> colours, bool vertical) {
    int n = static_cast<int>(colours.size()), i = 0;
    for (const QColor& c : colours) {
        if (vertical)
            p.fillRect(QRectF(W * i / double(n), 0, W / double(n) + 0.5, H), c);
        else
            p.fillRect(QRectF(0, H * i / double(n), W, H / double(n) + 0.5), c);
        ++i;
    }
}

// The order of painting matters: field, then the 4-pixel bars, then the 2-pixel inner bars. The
// inner bars start one pixel further in, at 6 instead of 5, which leaves a one-pixel rim of the
// cross colour. An invalid QColor, the default, means a cross of one colour.
void NordicCross(QPainter& p, const QColor& field, const QColor& cross, const QColor& inner = QColor()) {
    p.fillRect(0, 0, W, H, field);
    p.fillRect(5, 0, 4, H, cross);
    p.fillRect(0, 5, W, 4, cross);
    if (inner.isValid()) {
        p.fillRect(6, 0, 2, H, inner);
        p.fillRect(0, 6, W, 2, inner);
    }
}

void Draw(QPainter& p, int index) {
    const QColor red("#d52b1e"), white("#ffffff"), blue("#0039a6"), black("#000000"), gold("#ffcc00"),
        green("#009246");
    switch (index) {
        case 0:
            Stripes(p, {black, QColor("#dd0000"), gold}, false);
            break;
        case 1:
            p.fillRect(0, 0, W, H, white);
            p.fillRect(8, 0, 4, H, red);
            p.fillRect(0, 5, W, 4, red);
            break;
        case 2:
            // Naming the middle colour twice gives it half the height: bands of 3.5, 7 and 3.5
            // pixels.
            Stripes(p, {QColor("#aa151b"), QColor("#f1bf00"), QColor("#f1bf00"), QColor("#aa151b")}, false);
            break;
        case 3:
            Stripes(p, {QColor("#0055a4"), white, QColor("#ef4135")}, true);
            break;
        case 4:
            Stripes(p, {green, white, QColor("#ce2b37")}, true);
            break;
        case 5:
            Stripes(p, {QColor("#ae1c28"), white, QColor("#21468b")}, false);
            break;
        case 6:
            Stripes(p, {white, QColor("#dc143c")}, false);
            break;
        case 7: {
            Stripes(p, {white, QColor("#d7141a")}, false);
            QPainterPath t;
            t.moveTo(0, 0);
            t.lineTo(W / 2.0, H / 2.0);
            t.lineTo(0, H);
            t.closeSubpath();
            p.fillPath(t, QColor("#11457e"));
            break;
        }
        case 8:
            Stripes(p, {white, blue, red}, false);
            break;
        case 9:
            Stripes(p, {QColor("#0057b7"), QColor("#ffd700")}, false);
            break;
        case 10:
            NordicCross(p, QColor("#c8102e"), white);
            break;
        case 11:
            NordicCross(p, QColor("#006aa7"), QColor("#fecc00"));
            break;
        case 12:
            NordicCross(p, QColor("#ba0c2f"), white, QColor("#00205b"));
            break;
        case 13:
            Stripes(p, {white, QColor("#cf142b")}, true);
            break;
        case 14: {
            const QColor gb("#0d5eaf");
            // Nine bands, starting and ending with blue because the even ones are blue. The 8 by 8
            // corner square must be painted after them, as it covers parts of the upper bands.
            for (int i = 0; i < 9; ++i)
                p.fillRect(QRectF(0, H * i / 9.0, W, H / 9.0 + 0.5), i % 2 ? white : gb);
            p.fillRect(0, 0, 8, 8, gb);
            p.fillRect(3, 0, 2, 8, white);
            p.fillRect(0, 3, 8, 2, white);
            break;
        }
        case 15: {
            const QColor tr("#e30a17");
            p.fillRect(0, 0, W, H, tr);
            p.setBrush(white);
            p.drawEllipse(QPointF(8, 7), 4, 4);
            p.setBrush(tr);
            // The second disc covers most of the white one and leaves a crescent: white spans x 4
            // to 12, red 5.8 to 12.2, so 1.8 pixels stay white on the left and none on the right.
            p.drawEllipse(QPointF(9, 7), 3.2, 3.2);
            p.setBrush(white);
            p.drawEllipse(QPointF(13, 7), 1.3, 1.3);
            break;
        }
        case 16:
            Stripes(p, {QColor("#ce2939"), white, QColor("#477050")}, false);
            break;
        case 17:
            Stripes(p, {QColor("#ff0000"), white, QColor("#171796")}, false);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 3; ++x)
                    p.fillRect(8 + 2 * x, 4 + 2 * y, 2, 2, (x + y) % 2 ? white : red);
            break;
        case 18:
            Stripes(p, {QColor("#c6363c"), QColor("#0c4076"), white}, false);
            break;
        case 19:
            p.fillRect(0, 0, W, H, QColor("#d3ae3b"));
            p.fillRect(1, 1, W - 2, H - 2, QColor("#c40308"));
            p.setBrush(QColor("#d3ae3b"));
            p.drawEllipse(QPointF(W / 2.0, H / 2.0), 2.5, 3);
            break;
        default:
            break;
    }
}

}  // namespace

// Compares the text itself, case included, so "Czech" gives 7 and "czech" gives -1.
int LanguagePictureIndex(std::string_view caption) {
    for (size_t i = 0; i < kCaptions.size(); ++i)
        if (caption == kCaptions[i]) return static_cast<int>(i);
    return -1;
}

QIcon LanguageFlag(int index) {
    if (index < 0 || index >= static_cast<int>(kCaptions.size())) return {};
    QPixmap pm(W, H);
    // A new pixmap has undefined content, so it is cleared before painting.
    pm.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the icon.
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        Draw(p, index);
        // Draw may leave a brush set, which would make drawRect fill over the flag.
        p.setBrush(Qt::NoBrush);
        p.setPen(QColor(0, 0, 0, 90));
        // The half-pixel offset puts the one-pixel pen on the centres of the border pixels, which
        // keeps the frame sharp.
        p.drawRect(QRectF(0.5, 0.5, W - 1, H - 1));
    }
    return QIcon(pm);
}

}  // namespace kestrova::ui
