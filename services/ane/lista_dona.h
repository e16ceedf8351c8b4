#pragma once
// An owning list of objects: the list frees its items. Items are created by
// New() (or handed over with Add/Insert) and stay at one address while they
// are in the list.
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "dfe/exceptions.h"

namespace quenlo {

template <typename T>
class TListaDona {
 public:
  TListaDona() = default;
  virtual ~TListaDona() = default;
  TListaDona(const TListaDona&) = delete;
  TListaDona& operator=(const TListaDona&) = delete;

  std::size_t Count() const { return FItens.size(); }
  bool empty() const { return FItens.empty(); }

  // Appends an item and returns its index.
  std::size_t Add(std::unique_ptr<T> item) {
    FItens.push_back(std::move(item));
    return FItens.size() - 1;
  }
  // An index past the end raises instead of touching memory.
  void Insert(std::size_t indice, std::unique_ptr<T> item) {
    if (indice > FItens.size()) ForaDosLimites(indice);
    FItens.insert(FItens.begin() + static_cast<std::ptrdiff_t>(indice), std::move(item));
  }
  T& Items(std::size_t indice) const {
    if (indice >= FItens.size()) ForaDosLimites(indice);
    return *FItens[indice];
  }
  // Replaces (and frees) the item at `indice`.
  void SetItems(std::size_t indice, std::unique_ptr<T> item) {
    if (indice >= FItens.size()) ForaDosLimites(indice);
    FItens[indice] = std::move(item);
  }
  T& operator[](std::size_t indice) const { return Items(indice); }
  // Frees the items, last first.
  void Clear() {
    while (!FItens.empty()) FItens.pop_back();
  }

  auto begin() const { return FItens.begin(); }
  auto end() const { return FItens.end(); }

 private:
  [[noreturn]] static void ForaDosLimites(std::size_t indice) {
    throw EFiscDFeException("Índice da lista fora dos limites (" + std::to_string(indice) + ")");
  }

  std::vector<std::unique_ptr<T>> FItens;
};

}  // namespace quenlo
