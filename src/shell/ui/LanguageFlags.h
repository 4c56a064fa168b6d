#pragma once
// The pictures of the language menu: a small flag for each of twenty known language names.
#include <QIcon>
#include <string_view>

namespace kestrova::ui {

// The picture index of a language caption (exact comparison); -1 for any other caption.
int LanguagePictureIndex(std::string_view caption);

// The flag drawn for a picture index; a null icon for -1.
QIcon LanguageFlag(int index);

}  // namespace kestrova::ui
