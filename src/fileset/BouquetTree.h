#pragma once
// The bouquets of a set: three roots (TV, radio, providers), one node per bouquet below them.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// The record behind every bouquet node.
struct TListData {
    std::string FileName;  // user bouquet file name; empty for provider bouquets
    int32_t Number = 0;    // set number: the SetNr of the bouquet's rows, unique within its kind
    bool Locked = false;
};

struct BouquetNode {
    std::string text;  // the name as read (UTF-8 bytes), shown decoded
    TListData data;
};

// Bouquet kind: the first letter of the root's text.
enum class BouquetKind : char { TV = 'T', Radio = 'R', Provider = 'P' };

class BouquetRoot {
  public:
    BouquetRoot(BouquetKind kind, std::string text) : kind_(kind), text_(std::move(text)) {}
    BouquetKind kind() const { return kind_; }
    const std::string& text() const { return text_; }

    size_t size() const { return children_.size(); }
    bool empty() const { return children_.empty(); }
    BouquetNode& child(size_t i) { return *children_[i]; }
    const BouquetNode& child(size_t i) const { return *children_[i]; }

    BouquetNode& add(std::string text, TListData data);
    BouquetNode& insert(size_t pos, std::string text, TListData data);
    void remove(size_t i);
    void move(size_t from, size_t to);
    void clear() { children_.clear(); }
    // Sorts by text with the letters A to Z compared without case (stable).
    void sortByText();

    // Position of the child with that set number; -1 when none.
    long findNumber(int32_t number) const;
    long indexOf(const BouquetNode* node) const;

  private:
    BouquetKind kind_;
    std::string text_;
    std::vector<std::unique_ptr<BouquetNode>> children_;  // stable node addresses for views
};

class BouquetTree {
  public:
    BouquetTree();
    // Roots in order: TV, radio, providers.
    BouquetRoot& tv() { return roots_[0]; }
    BouquetRoot& radio() { return roots_[1]; }
    BouquetRoot& providers() { return roots_[2]; }
    const BouquetRoot& tv() const { return roots_[0]; }
    const BouquetRoot& radio() const { return roots_[1]; }
    const BouquetRoot& providers() const { return roots_[2]; }
    BouquetRoot& root(BouquetKind kind);
    const BouquetRoot& root(BouquetKind kind) const;
    std::array<BouquetRoot, 3>& roots() { return roots_; }
    const std::array<BouquetRoot, 3>& roots() const { return roots_; }
    void clear();

    static constexpr const char* kTVText = "TV User Bouquets";
    static constexpr const char* kRadioText = "Radio User Bouquets";
    static constexpr const char* kProvidersText = "Providers";

  private:
    std::array<BouquetRoot, 3> roots_;
};

}  // namespace kestrova
