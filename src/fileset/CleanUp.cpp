#include "CleanUp.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "TextUtil.h"

namespace kestrova {

namespace {

constexpr std::string_view kFixedSetNames[] = {"services",
                                               "lamedb",
                                               "bouquets",
                                               "bouquets.tv",
                                               "bouquets.radio",
                                               "userbouquets.tv.epl",
                                               "userbouquets.radio.epl",
                                               "services.locked",
                                               "blacklist",
                                               "whitelist",
                                               "settings",
                                               "satellites.xml"};

bool Matches(std::string_view name, std::string_view prefix, std::string_view suffix) {
    return name.size() >= prefix.size() + suffix.size() && name.starts_with(prefix) && name.ends_with(suffix);
}

// Regular files of the folder (also through a link), sorted; empty when it cannot be listed.
std::vector<std::string> ListFiles(const SetFolder& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.dir().c_str());
    if (!dir) return names;
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        bool regular = e->d_type == DT_REG;
        if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            struct stat st {};
            regular = ::fstatat(::dirfd(dir), e->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
        }
        if (regular) names.emplace_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// The names in "BOUQUET " + Q + name + Q of each line (one per line, the first). The mark is
// looked for in the whole text, as it holds no line end.
std::vector<std::string> NamedFiles(std::string_view content) {
    constexpr std::string_view kMark = "BOUQUET \"";
    std::vector<std::string> names;
    for (size_t at = content.find(kMark); at != std::string_view::npos;) {
        const size_t from = at + kMark.size();
        const size_t lineEnd = std::min(content.find('\n', from), content.size());
        std::string_view rest = content.substr(from, lineEnd - from);
        if (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
        // Without a closing quote the rest of the line counts: it can only keep more files.
        std::string_view name = rest.substr(0, rest.find('"'));
        if (!name.empty()) names.emplace_back(name);
        at = lineEnd < content.size() ? content.find(kMark, lineEnd + 1) : std::string_view::npos;
    }
    return names;
}

class Cleaner {
  public:
    Cleaner(const SetFolder& folder, const FileSetOptions& options, BackupSession& session, UiPort& ui)
        : folder_(folder), options_(options), session_(session), ui_(ui) {}

    // Removes a set file, after its backup.
    void remove(const std::string& name) {
        if (IsBackupFileName(name) || IsTempFileName(name) || !folder_.exists(name)) return;
        if (!BackupFile(folder_, name, options_, session_, ui_, nullptr)) return;  // logged; the file stays
        unlinkLogged(name);
    }

    // Removes a backup copy (DeleteBackup).
    void removeBackup(const std::string& name) { unlinkLogged(name); }

  private:
    void unlinkLogged(const std::string& name) {
        if (::unlink(folder_.path(name).c_str()) == 0)
            ui_.logTr('i', "% deleted from %", {name, folder_.dir()});
    }

    const SetFolder& folder_;
    const FileSetOptions& options_;
    BackupSession& session_;
    UiPort& ui_;
};

// Version 4: removes the user bouquet and alternatives files that no index names, directly or
// through the bouquet files it names (nested bouquets, groups), whatever their extension.
void RemoveUnnamed(const SetFolder& folder, Cleaner& cleaner, UiPort& ui, const WrittenLists* written) {
    // One listing answers every "is it there" below.
    const std::vector<std::string> files = ListFiles(folder);
    auto present = [&](const std::string& name) {
        return std::binary_search(files.begin(), files.end(), name) && IsPlainFileName(name);
    };
    const bool tv = present("bouquets.tv"), radio = present("bouquets.radio");
    std::string named;  // every name met, joined: a file counts as named when it occurs in it
    std::unordered_set<std::string> exactly;  // the same, each on its own: most files are one
    std::vector<std::string> toRead;
    if (tv) toRead.emplace_back("bouquets.tv");
    if (radio) toRead.emplace_back("bouquets.radio");
    if (toRead.empty()) return;
    std::unordered_set<std::string> seen(toRead.begin(), toRead.end());
    for (size_t i = 0; i < toRead.size(); ++i) {
        try {
            const std::vector<std::string>* held = written ? written->find(toRead[i]) : nullptr;
            std::vector<std::string> read;
            if (!held) read = NamedFiles(folder.read(toRead[i]));
            for (const std::string& n : held ? *held : read) {
                named += n;
                exactly.insert(n);
                if (seen.insert(n).second && present(n)) toRead.push_back(n);
            }
        } catch (const IoError& e) {
            // Without every list nothing tells which files are still used.
            ui.logTr('w', "Unused bouquet files not removed: %", {e.what()});
            return;
        }
    }
    // Files of a kind go only when that kind's index is there; the names of both protect them.
    for (const std::string& f : files) {
        const bool tvFile = tv && (Matches(f, "userbouquet.", ".tv") || Matches(f, "alternatives.", ".tv"));
        const bool radioFile =
            radio && (Matches(f, "userbouquet.", ".radio") || Matches(f, "alternatives.", ".radio"));
        if ((tvFile || radioFile) && !exactly.count(f) && named.find(f) == std::string::npos)
            cleaner.remove(f);
    }
}

}  // namespace

void WrittenLists::add(std::string_view name, std::string_view content) {
    named_[std::string(name)] = NamedFiles(content);
}

void WrittenLists::add(std::string_view name, std::vector<std::string> named) {
    named_[std::string(name)] = std::move(named);
}

std::vector<std::string> WrittenLists::namedIn(std::string_view content) {
    return NamedFiles(content);
}

const std::vector<std::string>* WrittenLists::find(const std::string& name) const {
    auto it = named_.find(name);
    return it == named_.end() ? nullptr : &it->second;
}

bool IsSetFileName(std::string_view name) {
    for (std::string_view fixed : kFixedSetNames) {
        if (name == fixed) return true;
    }
    for (std::string_view prefix : {"userbouquet.", "alternatives."}) {
        if (Matches(name, prefix, ".tv") || Matches(name, prefix, ".radio")) return true;
    }
    return false;
}

void CleanSaveDirectory(const SetFolder& folder, int settingsVersion, const FileSetOptions& options,
                        BackupSession& session, UiPort& ui, const WrittenLists* written) {
    Cleaner cleaner(folder, options, session, ui);

    if (settingsVersion == 4) {
        RemoveUnnamed(folder, cleaner, ui, written);
    }

    if (options.DeleteBackup) {
        for (std::string_view ending : {"_bak", "_org"}) {
            for (const std::string& f : ListFiles(folder)) {
                if (f.ends_with(ending) && IsSetFileName(std::string_view(f).substr(0, f.size() - 4)))
                    cleaner.removeBackup(f);
            }
        }
    }

    if (settingsVersion == 2) {
        for (const char* name :
             {"lamedb", "bouquets.tv", "bouquets.radio", "blacklist", "whitelist", "settings"})
            cleaner.remove(name);
        for (const std::string& f : ListFiles(folder)) {
            if (f.starts_with("alternatives.")) cleaner.remove(f);
        }
    } else if (settingsVersion == 3 || settingsVersion == 4) {
        for (const char* name :
             {"services", "services.locked", "bouquets", "userbouquets.tv.epl", "userbouquets.radio.epl"})
            cleaner.remove(name);
    }
}

}  // namespace kestrova
