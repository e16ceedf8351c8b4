#pragma once
// An owning list of items in the shape the GNRE messages use: Add/New append
// a new item, Items[i] reaches one, Count and Clear.
#include <memory>
#include <vector>

namespace quenlo {

template <typename TItem>
class TListaGNRE {
 public:
  TItem& Add() { return *FItens.emplace_back(std::make_unique<TItem>()); }
  TItem& New() { return Add(); }
  TItem& GetItem(int index) const { return *FItens.at(static_cast<std::size_t>(index)); }
  TItem& operator[](int index) const { return GetItem(index); }
  void SetItem(int index, const TItem& value) { GetItem(index) = value; }
  int Count() const { return static_cast<int>(FItens.size()); }
  void Clear() { FItens.clear(); }

 private:
  std::vector<std::unique_ptr<TItem>> FItens;
};

}  // namespace quenlo
