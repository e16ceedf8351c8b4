/*
 * An owning list of extra fields that copies deeply. Items are held through unique_ptr, so a
 * pointer returned by Add or GetItem stays valid while more items are appended, until Clear or an
 * assignment replaces the items.
 */
#include "services/gnre/gnre.h"

#include "platform/error.h"

namespace quenlo {

TCampoExtraCollection::TCampoExtraCollection(const TCampoExtraCollection& outra) {
  *this = outra;
}

TCampoExtraCollection& TCampoExtraCollection::operator=(const TCampoExtraCollection& outra) {
  if (this == &outra) return *this;
  // The copy is built apart and moved in only at the end, so an exception thrown while copying
  // leaves this list unchanged.
  std::vector<std::unique_ptr<TCampoExtraCollectionItem>> copia;
  copia.reserve(outra.FItems.size());
  for (const auto& item : outra.FItems)
    copia.push_back(std::make_unique<TCampoExtraCollectionItem>(*item));
  FItems = std::move(copia);
  return *this;
}

TCampoExtraCollectionItem* TCampoExtraCollection::Add() {
  FItems.push_back(std::make_unique<TCampoExtraCollectionItem>());
  return FItems.back().get();
}

TCampoExtraCollectionItem* TCampoExtraCollection::New() { return Add(); }

TCampoExtraCollectionItem* TCampoExtraCollection::GetItem(std::size_t index) const {
  if (index >= FItems.size())
    throw platform::Exception("Índice da lista fora dos limites (" + std::to_string(index) + ")");
  return FItems[index].get();
}

// Only the field values are copied into the existing item, which keeps pointers to it valid. A bad
// index raises through GetItem.
void TCampoExtraCollection::SetItem(std::size_t index, const TCampoExtraCollectionItem& valor) {
  GetItem(index)->SetCampoExtra(valor.CampoExtra());
}

}  // namespace quenlo
