/*
 * Opens libvlc at run time, fills the table of its functions and accepts the library only if its
 * version is recent enough. Load either returns a complete object or gives null with the reason.
 */
#include "VlcLibrary.h"

#include <dlfcn.h>

#include <filesystem>
#include <vector>

#include "Numbers.h"

namespace kestrova {

bool VlcVersionUsable(std::string_view text) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    // Runs one past the end so that the last part is closed too; empty parts are skipped. "3.0.20
    // Name" yields 3, 0, 20 and Name, of which three are read.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == ' ' || text[i] == '.' || text[i] == '-') {
            if (i > start) parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    if (parts.size() < 3) return false;
    int n[3];
    for (int i = 0; i < 3; ++i) {
        std::optional<int32_t> v = ParseDec(parts[static_cast<size_t>(i)]);
        if (!v || *v < 0) return false;
        n[i] = *v;
    }
    if (n[0] >= 2) return true;
    if (n[0] == 1 && n[1] > 1) return true;
    // 1.1.11 passes, 1.1.10 and 1.0.11 do not.
    return n[0] == 1 && n[1] >= 1 && n[2] > 10;
}

std::shared_ptr<VlcLibrary> VlcLibrary::Load(const std::string& folder, std::string* reason) {
    auto fail = [reason](std::string why) {
        if (reason) *reason = std::move(why);
        return nullptr;
    };
    std::string path = kFileName;
    if (!folder.empty()) {
        std::error_code ec;
        const std::filesystem::path candidate = std::filesystem::path(folder) / kFileName;
        // Otherwise the bare kFileName stays and dlopen looks for it.
        if (std::filesystem::is_regular_file(candidate, ec)) path = candidate.string();
    }
    // RTLD_NOW makes unresolved symbols fail here and not at a later call.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* e = ::dlerror();
        return fail(e ? e : "libvlc could not be opened");
    }
    std::shared_ptr<VlcLibrary> lib(new VlcLibrary);
    lib->path_ = path;
    // Nothing of it has run but its version query yet, so a library refused here is closed again.
    auto refuse = [&](std::string why) {
        ::dlclose(handle);
        return fail(std::move(why));
    };
// Expands to one lookup per listed function; the first one missing leaves Load.
#define KESTROVA_VLC_RESOLVE(ret, name, args)                          \
    lib->name = reinterpret_cast<ret(*) args>(::dlsym(handle, #name)); \
    if (!lib->name) return refuse("libvlc lacks " #name);
    KESTROVA_VLC_FUNCTIONS(KESTROVA_VLC_RESOLVE)
#undef KESTROVA_VLC_RESOLVE
    const char* version = lib->libvlc_get_version();
    // A null version becomes empty text, which the check refuses.
    lib->version_ = version ? version : "";
    if (!VlcVersionUsable(lib->version_)) return refuse("libvlc " + lib->version_ + " is too old");
    lib->handle_ = handle;
    return lib;
}

VlcLibrary::~VlcLibrary() {
    // libvlc's plugins keep threads and atexit handlers of their own: it stays loaded.
}

}  // namespace kestrova
