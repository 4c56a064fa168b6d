/*
 * Turns a skin name and three colour changes into a Qt style and palette for the whole program.
 * Names go through Find, and a null result stands for the platform's own look, for "off" and
 * unknown names alike. ApplySkin does the switching, ChooseSkin also stores the choice, and the
 * menu functions call ChooseSkin and keep the check marks in step with the Config. The native look
 * is captured once and must be taken before the first style change.
 */
#include "Skins.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QStyle>
#include <QStyleFactory>
#include <algorithm>
#include <array>

#include "Config.h"
#include "Secrets.h"
#include "SettingsStore.h"

namespace kestrova::ui {

namespace {

// A look: a style and the colours its palette is made of.
struct SkinDef {
    const char* name;
    const char* style;
    // Written as 0xRRGGBB; QColor ignores the missing alpha of a QRgb, so the colours are opaque.
    QRgb window, windowText, base, alternate, text, button, highlight, highlightedText;
};

// The order of rows is free, as SkinNames sorts them, but names must differ by more than case.
// Raise the count with each new row: too many rows do not compile, and too few leave entries with
// null names.
constexpr std::array<SkinDef, 7> kSkins{{
    {"GPlus", "Fusion", 0xe8ecf2, 0x1b2430, 0xffffff, 0xeef2f8, 0x1b2430, 0xdde4ee, 0x3b78c4, 0xffffff},
    {"Daylight", "Fusion", 0xf2f2f2, 0x202020, 0xffffff, 0xf5f5f5, 0x202020, 0xe6e6e6, 0x2a82da, 0xffffff},
    {"Night", "Fusion", 0x2b2d31, 0xe6e6e6, 0x1f2023, 0x2a2c30, 0xe6e6e6, 0x3a3d42, 0x4a90d9, 0xffffff},
    {"Graphite", "Fusion", 0x3c3f41, 0xdcdcdc, 0x2b2b2b, 0x333537, 0xdcdcdc, 0x4b4e50, 0x6d8aa8, 0xffffff},
    {"Ocean", "Fusion", 0xdcebf5, 0x0f2a3d, 0xf7fbfe, 0xe8f2f9, 0x0f2a3d, 0xc7deee, 0x1f6fa8, 0xffffff},
    {"Forest", "Fusion", 0xe3eee0, 0x1d2d1a, 0xfafdf9, 0xedf5eb, 0x1d2d1a, 0xd0e3cb, 0x3f8a3a, 0xffffff},
    {"Classic", "Windows", 0xd4d0c8, 0x000000, 0xffffff, 0xf0f0f0, 0x000000, 0xd4d0c8, 0x0a246a, 0xffffff},
}};

const SkinDef* Find(const QString& name) {
    for (const SkinDef& d : kSkins)
        if (name.compare(QLatin1String(d.name), Qt::CaseInsensitive) == 0) return &d;
    return nullptr;
}

// The look the program started with, kept before the first skin replaces it.
struct NativeLook {
    QString style;
    QPalette palette;
};
NativeLook& Native() {
    // Runs on the first call only, so later calls return the first look even after a skin has
    // changed the style.
    static NativeLook look = [] {
        NativeLook n;
        if (QApplication::style()) {
            n.style = QApplication::style()->name();
            n.palette = QApplication::style()->standardPalette();
        }
        return n;
    }();
    return look;
}

int Clamp(int v, int lo, int hi) {
    return std::max(lo, std::min(hi, v));
}

}  // namespace

QStringList SkinNames() {
    // "off" has no row in kSkins, so it is added by hand here and tested separately in IsSkinName.
    QStringList names{QLatin1String(kNoSkin)};
    for (const SkinDef& d : kSkins)
        names.append(QLatin1String(d.name));
    names.sort(Qt::CaseInsensitive);
    return names;
}

bool IsSkinName(const QString& name) {
    return Find(name) || name.compare(QLatin1String(kNoSkin), Qt::CaseInsensitive) == 0;
}

QColor AdjustColor(const QColor& c, int hue, int saturation, int brightness) {
    // Returning early keeps the exact colour, with no rounding from the trip through HSV.
    if (hue == 0 && saturation == 0 && brightness == 0) return c;
    int h = 0, s = 0, v = 0, a = 0;
    c.getHsv(&h, &s, &v, &a);
    // A grey has no hue of its own (-1): only its brightness changes.
    if (h >= 0) h = ((h + hue) % 360 + 360) % 360;
    // Hue wraps while saturation and brightness are limited. Hue 350 turned by 30 gives 20, and 10
    // turned by -40 gives 330. Saturation 100 with +50 becomes 150, 200 with +50 would be 300 and
    // stops at 255, and -100 gives 0.
    s = Clamp(s * (100 + Clamp(saturation, -100, 100)) / 100, 0, 255);
    v = Clamp(v * (100 + Clamp(brightness, -100, 100)) / 100, 0, 255);
    return QColor::fromHsv(h, s, v, a);
}

QPalette SkinPalette(const QString& name, int hue, int saturation, int brightness, const QPalette& native) {
    const SkinDef* d = Find(name);
    if (!d) return native;
    // Each table colour passes through the same adjustment, so the derived shades below follow the
    // colour change too.
    auto col = [&](QRgb rgb) { return AdjustColor(QColor(rgb), hue, saturation, brightness); };
    QPalette p;
    p.setColor(QPalette::Window, col(d->window));
    p.setColor(QPalette::WindowText, col(d->windowText));
    p.setColor(QPalette::Base, col(d->base));
    p.setColor(QPalette::AlternateBase, col(d->alternate));
    p.setColor(QPalette::Text, col(d->text));
    p.setColor(QPalette::Button, col(d->button));
    p.setColor(QPalette::ButtonText, col(d->windowText));
    p.setColor(QPalette::Highlight, col(d->highlight));
    p.setColor(QPalette::HighlightedText, col(d->highlightedText));
    p.setColor(QPalette::ToolTipBase, col(d->base));
    p.setColor(QPalette::ToolTipText, col(d->text));
    p.setColor(QPalette::PlaceholderText, col(d->windowText).lighter(160));
    p.setColor(QPalette::Link, col(d->highlight));
    // Moves disabled text towards the middle from either side. Night's text has value 230, above
    // 128, and is darkened to about 135; GPlus's has 48 and is lightened to 144.
    const QColor disabled =
        col(d->windowText).value() > 128 ? col(d->windowText).darker(170) : col(d->windowText).lighter(300);
    // The calls above set a role for all colour groups, so these three have to come after them or
    // they would be overwritten.
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    p.setColor(QPalette::Disabled, QPalette::Text, disabled);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    return p;
}

QString SkinStyle(const QString& name) {
    const SkinDef* d = Find(name);
    if (!d) return Native().style;
    // A style this Qt installation does not offer is replaced by Fusion, which is built into Qt.
    return QStyleFactory::keys().contains(QLatin1String(d->style), Qt::CaseInsensitive)
               ? QString::fromLatin1(d->style)
               : QStringLiteral("Fusion");
}

QString ApplySkin(const QString& name, int hue, int saturation, int brightness) {
    // Must stay ahead of setStyle: on the first call this is what records the platform's style and
    // palette.
    const NativeLook& native = Native();
    const SkinDef* d = Find(name);
    const QString style = SkinStyle(name);
    if (QApplication::style() == nullptr ||
        QApplication::style()->name().compare(style, Qt::CaseInsensitive) != 0)
        QApplication::setStyle(style);
    // The palette is set after the style and on every call, because skins that share a style
    // differ only in colours.
    QApplication::setPalette(SkinPalette(name, hue, saturation, brightness, native.palette));
    // Returns the table's spelling, or "off" for an unknown name, whatever case the caller used.
    return d ? QString::fromLatin1(d->name) : QString::fromLatin1(kNoSkin);
}

QString ApplySkin(const Config& config) {
    return ApplySkin(config.Skin, config.SkinHue, config.SkinSaturation, config.SkinBrightness);
}

void ChooseSkin(const QString& name, Config& config, SettingsStore& store, SecretStore& secrets) {
    config.Skin = name;
    config.SkinHue = 0;
    config.SkinSaturation = 0;
    config.SkinBrightness = 0;
    // ApplySkin reads the Config, so the four fields are set before it runs, and WriteSettings is
    // then given the same values.
    ApplySkin(config);
    WriteSettings(store, secrets, config,
                  {QStringLiteral("Skinv6"), QStringLiteral("SkinHue"), QStringLiteral("SkinSaturation"),
                   QStringLiteral("SkinBrightness")});
    store.sync();
}

void BuildSkinsMenu(QMenu* menu, Config& config, SettingsStore& store, SecretStore& secrets) {
    menu->clear();
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    for (const QString& name : SkinNames()) {
        QAction* a = menu->addAction(name);
        a->setCheckable(true);
        group->addAction(a);
        // The name is copied but config, store and secrets are held by reference, so they must
        // outlive the menu. With the menu as context, the connection ends when the menu is
        // destroyed.
        QObject::connect(a, &QAction::triggered, menu, [name, &config, &store, &secrets, menu] {
            ChooseSkin(name, config, store, secrets);
            RefreshSkinsMenu(menu, config);
        });
    }
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, &config] { RefreshSkinsMenu(menu, config); });
    RefreshSkinsMenu(menu, config);
}

void RefreshSkinsMenu(QMenu* menu, const Config& config) {
    for (QAction* a : menu->actions())
        a->setChecked(a->text().compare(config.Skin, Qt::CaseInsensitive) == 0);
}

}  // namespace kestrova::ui
