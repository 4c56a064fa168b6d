/*
 * Keeps the bouquet nodes under three fixed roots and changes their order. Each node is held by
 * pointer, so inserting, moving and sorting shift only the pointers, and a BouquetNode address
 * stays valid until that node is removed or its root cleared. Positions change with such edits, so
 * findNumber and indexOf search afresh on each call.
 */
#include "BouquetTree.h"

#include <algorithm>

#include "TextUtil.h"

namespace kestrova {

BouquetNode& BouquetRoot::add(std::string text, TListData data) {
    children_.push_back(std::make_unique<BouquetNode>(BouquetNode{std::move(text), std::move(data)}));
    return *children_.back();
}

BouquetNode& BouquetRoot::insert(size_t pos, std::string text, TListData data) {
    // A position past the end appends.
    if (pos > children_.size()) pos = children_.size();
    auto it = children_.insert(children_.begin() + static_cast<long>(pos),
                               std::make_unique<BouquetNode>(BouquetNode{std::move(text), std::move(data)}));
    return **it;
}

void BouquetRoot::remove(size_t i) {
    if (i < children_.size()) children_.erase(children_.begin() + static_cast<long>(i));
}

void BouquetRoot::move(size_t from, size_t to) {
    if (from >= children_.size() || to >= children_.size() || from == to) return;
    auto node = std::move(children_[from]);
    // The target is the final position, counted after the removal: moving 1 to 3 in A, B, C, D
    // gives A, C, D, B.
    children_.erase(children_.begin() + static_cast<long>(from));
    children_.insert(children_.begin() + static_cast<long>(to), std::move(node));
}

void BouquetRoot::sortByText() {
    std::stable_sort(children_.begin(), children_.end(),
                     [](const auto& a, const auto& b) { return CompareNoCaseAscii(a->text, b->text) < 0; });
}

long BouquetRoot::findNumber(int32_t number) const {
    for (size_t i = 0; i < children_.size(); ++i) {
        if (children_[i]->data.Number == number) return static_cast<long>(i);
    }
    return -1;
}

long BouquetRoot::indexOf(const BouquetNode* node) const {
    for (size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].get() == node) return static_cast<long>(i);
    }
    return -1;
}

BouquetTree::BouquetTree()
    : roots_{BouquetRoot(BouquetKind::TV, kTVText), BouquetRoot(BouquetKind::Radio, kRadioText),
             BouquetRoot(BouquetKind::Provider, kProvidersText)} {}

BouquetRoot& BouquetTree::root(BouquetKind kind) {
    switch (kind) {
        case BouquetKind::TV:
            return roots_[0];
        case BouquetKind::Radio:
            return roots_[1];
        default:
            return roots_[2];
    }
}

const BouquetRoot& BouquetTree::root(BouquetKind kind) const {
    // Reuses the switch above, which only picks an element and changes nothing.
    return const_cast<BouquetTree*>(this)->root(kind);
}

void BouquetTree::clear() {
    // Only the children go; the roots keep their kind and text.
    for (auto& r : roots_)
        r.clear();
}

}  // namespace kestrova
