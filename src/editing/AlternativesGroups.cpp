/*
 * Makes free file names for alternatives groups and keeps the rows of cdsAlt attached to their
 * bouquet when it is renamed or deleted. Since bouquets of one kind can share a name, both
 * follow-up functions compare the files this bouquet's entries name with those its namesakes name.
 * A rename relabels the groups used here alone and copies the shared ones under new names; a
 * delete spares the shared ones. Both read the bouquet's entries, so these must still exist at the
 * call.
 */
#include "AlternativesGroups.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kestrova {

namespace {

using FileNames = std::unordered_set<std::string>;

// The alternatives files the bouquet's entries name: the shown rows are the live copy.
FileNames FilesOf(const FileSet& set, const ShownBouquet& shown, BouquetKind kind, const BouquetNode& node) {
    FileNames files;
    if (shown.shows(kind, node.data.Number)) {
        for (const DetRow& r : shown.rows())
            if (r.hasAlternatives()) files.insert(r.AltFilename);
        return files;
    }
    const EntryTable& table = set.entries(kind);
    for (size_t p : table.rowsOfSet(node.data.Number))
        if (!table[p].AltFilename.empty()) files.insert(table[p].AltFilename);
    return files;
}

// The files named by the other bouquets of that kind called name.
FileNames FilesOfOthers(const FileSet& set, const ShownBouquet& shown, BouquetKind kind,
                        const BouquetNode& node, const std::string& name) {
    FileNames files;
    const BouquetRoot& root = set.tree.root(kind);
    for (size_t i = 0; i < root.size(); ++i) {
        const BouquetNode& other = root.child(i);
        // The bouquet itself is excluded by address, not by text, because its namesakes have the
        // same text.
        if (&other == &node || other.text != name) continue;
        files.merge(FilesOf(set, shown, kind, other));
    }
    return files;
}

// The view points into file, so that string must outlive it. A name without a dot gives an empty
// extension.
std::string_view ExtensionOf(const std::string& file) {
    size_t dot = file.rfind('.');
    return dot == std::string::npos ? std::string_view{} : std::string_view(file).substr(dot + 1);
}

// Works on bytes with plain ASCII ranges, so the locale plays no part. "Ä 1" becomes "__1": the
// first byte of the letter and the blank each give one underscore, and the letter's second byte is
// skipped.
std::string Stem(std::string_view caption) {
    std::string stem;
    for (size_t i = 0; i < caption.size(); ++i) {
        const auto b = static_cast<unsigned char>(caption[i]);
        if ((b & 0xC0) == 0x80) continue;  // the rest of a UTF-8 character already replaced
        char c = static_cast<char>(b);
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        stem.push_back((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ? c : '_');
    }
    return stem;
}

std::string FreeName(const FileNames& taken, const std::string& stem, std::string_view extension) {
    auto nameWith = [&](std::string_view suffix) {
        std::string name("alternatives.");
        name.append(stem).append(suffix).append(".").append(extension);
        return name;
    };
    std::string name = nameWith({});
    for (int i = 0; taken.count(name) != 0; ++i)
        name = nameWith(std::string(1, '_').append(std::to_string(i)));
    return name;
}

FileNames TakenNames(const AltTable& alt) {
    FileNames taken;
    for (const AltRow& r : alt.rows())
        taken.insert(r.altFileName);
    return taken;
}

}  // namespace

std::string NewAlternativesFileName(const AltTable& alt, std::string_view caption,
                                    std::string_view extension) {
    return FreeName(TakenNames(alt), Stem(caption), extension);
}

void GroupsFollowRename(FileSet& set, ShownBouquet& shown, BouquetKind kind, const BouquetNode& node,
                        const std::string& oldName, const std::string& newName) {
    if (kind == BouquetKind::Provider || oldName == newName) return;
    const FileNames files = FilesOf(set, shown, kind, node);
    if (files.empty()) return;
    const FileNames shared = FilesOfOthers(set, shown, kind, node, oldName);
    AltTable& alt = set.cdsAlt;
    std::vector<AltRow> copies;
    for (size_t i = 0; i < alt.size(); ++i) {
        const AltRow& r = alt[i];
        if (r.altBName != oldName || files.count(r.altFileName) == 0) continue;
        if (shared.count(r.altFileName) != 0) {
            // Set aside instead of appended at once, since appending would lengthen the table this
            // loop is walking.
            copies.push_back(r);
        } else {
            alt.mutableRow(i).altBName = newName;
        }
    }
    if (copies.empty()) return;

    // A shared group is copied under a new file name, so the two bouquets never write one file
    // with different members.
    FileNames taken = TakenNames(alt);
    std::unordered_map<std::string, std::string> renamed;
    for (const std::string& f : shared) {
        if (files.count(f) == 0) continue;
        const std::string_view ext = ExtensionOf(f);
        // For "alternatives.news.tv" the extension and its dot are cut off, then the 13 characters
        // of the prefix, leaving "news". As the old name is taken, the copy becomes
        // "alternatives.news_0.tv".
        std::string stem = f.substr(0, f.size() - ext.size() - (ext.empty() ? 0 : 1));
        if (stem.starts_with("alternatives.")) stem.erase(0, 13);
        std::string fresh = FreeName(taken, Stem(stem), ext);
        // Reserved at once, so two shared files handled in this loop cannot end up with the same
        // new name.
        taken.insert(fresh);
        renamed.emplace(f, std::move(fresh));
    }
    for (AltRow& r : copies) {
        // Each copy's file is in both sets and so has an entry in the map; the lookup does not
        // create an empty name.
        r.altFileName = renamed[r.altFileName];
        r.altBName = newName;
        alt.append(std::move(r));
    }
    if (shown.shows(kind, node.data.Number)) {
        for (size_t i = 0; i < shown.size(); ++i) {
            auto it = renamed.find(shown.row(i).AltFilename);
            if (it != renamed.end()) shown.mutableRow(i).AltFilename = it->second;
        }
    }
    // The stored rows are changed as well as the shown ones, so both name the new file whichever
    // is read next.
    EntryTable& table = set.entries(kind);
    for (size_t p : table.rowsOfSet(node.data.Number)) {
        auto it = renamed.find(table[p].AltFilename);
        if (it != renamed.end()) table.mutableRow(p).AltFilename = it->second;
    }
}

void GroupsFollowDelete(FileSet& set, const ShownBouquet& shown, BouquetKind kind, const BouquetNode& node) {
    if (kind == BouquetKind::Provider) return;
    FileNames files = FilesOf(set, shown, kind, node);
    // A file that a namesake still names is taken off the list, so its member rows survive.
    for (const std::string& f : FilesOfOthers(set, shown, kind, node, node.text))
        files.erase(f);
    if (files.empty()) return;
    const std::string& name = node.text;
    // The bouquet name is tested too, because a bouquet of another name may have member rows under
    // the same file name.
    set.cdsAlt.eraseIf(
        [&](const AltRow& r) { return r.altBName == name && files.count(r.altFileName) != 0; });
}

}  // namespace kestrova
