#pragma once
// The editing core's objects a command works on together: the loaded set, the services list, the
// shown bouquet, the bouquet tree, the options, the person and the window's hooks.
#include "BouquetTreeEditor.h"
#include "EditorHooks.h"
#include "FileSet.h"
#include "ListOptions.h"
#include "Options.h"
#include "ServiceView.h"
#include "ShownBouquet.h"
#include "UiPort.h"

namespace kestrova {

struct ListsContext {
    FileSet& set;
    ServiceView& services;
    ShownBouquet& shown;
    BouquetTreeEditor& tree;
    const FileSetOptions& fileOptions;
    const ListOptions& options;
    UiPort& ui;
    EditorHooks& hooks;
};

}  // namespace kestrova
