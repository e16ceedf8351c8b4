#pragma once
// The owning lists of the document model and their enumerators. A list owns
// its item wrappers; removing an item destroys it, which removes its libxml2
// object from the tree.
#include <algorithm>
#include <memory>
#include <vector>

#include "dfe/xml/xml_exception.h"

namespace quenlo {

class TFiscXmlNode;

template <typename T>
class TFiscXmlList;

// Walks a list: MoveNext is true while an item follows; at the end it is
// false and the enumerator goes back before the first item.
template <typename T>
class TFiscXmlListEnumerator {
 public:
  explicit TFiscXmlListEnumerator(const TFiscXmlList<T>* list) : list_(list) {}
  bool MoveNext() {
    if (index_ + 1 < list_->Count()) {
      ++index_;
      return true;
    }
    index_ = -1;
    return false;
  }
  T* Current() const { return index_ >= 0 && index_ < list_->Count() ? list_->GetItem(index_) : nullptr; }

 private:
  int index_ = -1;
  const TFiscXmlList<T>* list_;
};

template <typename T>
class TFiscXmlList {
 public:
  explicit TFiscXmlList(TFiscXmlNode* parent) : parent_(parent) {}
  TFiscXmlList(const TFiscXmlList&) = delete;
  TFiscXmlList& operator=(const TFiscXmlList&) = delete;
  ~TFiscXmlList() { Clear(); }

  TFiscXmlNode* Parent() const { return parent_; }
  int Count() const { return static_cast<int>(items_.size()); }
  T* GetItem(int index) const {
    return index >= 0 && index < Count() ? items_[static_cast<std::size_t>(index)].get() : nullptr;
  }
  // Destroys the item and takes it out of the list.
  void Remove(T* item) {
    auto it = std::find_if(items_.begin(), items_.end(), [&](const auto& p) { return p.get() == item; });
    if (it == items_.end()) throw EFiscXmlException("Item não se encontra na lista.");
    std::unique_ptr<T> owned = std::move(*it);
    items_.erase(it);
    owned.reset();
  }
  TFiscXmlListEnumerator<T> GetEnumerator() const { return TFiscXmlListEnumerator<T>(this); }

  // Range-for over the items.
  auto begin() const { return ItemIterator{items_.begin()}; }
  auto end() const { return ItemIterator{items_.end()}; }

  T* Add(std::unique_ptr<T> item) {
    items_.push_back(std::move(item));
    return items_.back().get();
  }
  // Destroys the items last-first, so children go before what holds them.
  void Clear() {
    while (!items_.empty()) items_.pop_back();
  }

 protected:
  struct ItemIterator {
    typename std::vector<std::unique_ptr<T>>::const_iterator it;
    T* operator*() const { return it->get(); }
    ItemIterator& operator++() {
      ++it;
      return *this;
    }
    bool operator!=(const ItemIterator& o) const { return it != o.it; }
    bool operator==(const ItemIterator& o) const { return it == o.it; }
  };

  TFiscXmlNode* parent_;
  std::vector<std::unique_ptr<T>> items_;
};

}  // namespace quenlo
