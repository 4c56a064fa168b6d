#pragma once
// The skins: a few named looks built from Qt styles and palettes, with a hue, saturation and
// brightness change, applied to the whole program. "off" is the platform's own look.
#include <QColor>
#include <QPalette>
#include <QString>
#include <QStringList>

class QMenu;

namespace kestrova {
struct Config;
class SettingsStore;
class SecretStore;
}  // namespace kestrova

namespace kestrova::ui {

inline constexpr const char* kDefaultSkin = "GPlus";
inline constexpr const char* kNoSkin = "off";

// The built-in skin names, sorted without regard to case ("off" among them).
QStringList SkinNames();
bool IsSkinName(const QString& name);

// A colour with its hue turned by `hue` degrees and its saturation and brightness changed by
// `saturation` and `brightness` percent (-100 to 100; 0 leaves it).
QColor AdjustColor(const QColor& c, int hue, int saturation, int brightness);

// The palette of a skin with the colour change; "off" and unknown names give the platform's palette
// (`native`), unchanged.
QPalette SkinPalette(const QString& name, int hue, int saturation, int brightness, const QPalette& native);
// The Qt style a skin uses (the platform's own for "off").
QString SkinStyle(const QString& name);

// Applies a skin to the running program (style and palette of QApplication); an unknown name gives
// the platform's look. Returns the skin applied.
QString ApplySkin(const QString& name, int hue, int saturation, int brightness);
// At start: the skin kept in the settings (read with the configuration).
QString ApplySkin(const Config& config);

// Tools > Skins: one checkable item per built-in skin, sorted, the current one checked; choosing one
// runs ChooseSkin. `fmSkinsClick` (the check marks when the menu opens) is RefreshSkinsMenu.
void BuildSkinsMenu(QMenu* menu, Config& config, SettingsStore& store, SecretStore& secrets);
void RefreshSkinsMenu(QMenu* menu, const Config& config);

// A skin chosen in the Skins menu: the colour change starts again from 0, the four values are kept.
void ChooseSkin(const QString& name, Config& config, SettingsStore& store, SecretStore& secrets);

}  // namespace kestrova::ui
