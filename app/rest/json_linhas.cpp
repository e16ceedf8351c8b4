/*
 * Builds a tree of items, each a named or unnamed plain value or a child builder, and prints it
 * recursively with indentation, CR LF breaks and commas between siblings.
 */
#include "app/rest/json_linhas.h"

#include <cstdio>

namespace quenlo {

namespace {

constexpr std::string_view kQuebra = "\r\n";

std::string Recuo(int nivel) { return std::string(static_cast<std::size_t>(nivel) * 2, ' '); }

}  // namespace

std::string JsonLinhas::Texto(std::string_view valor) {
  std::string saida = "\"";
  for (const char c : valor) {
    switch (c) {
      case '"': saida += "\\\""; break;
      case '\\': saida += "\\\\"; break;
      case '\r': saida += "\\r"; break;
      case '\n': saida += "\\n"; break;
      case '\t': saida += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char codigo[8];
          std::snprintf(codigo, sizeof codigo, "\\u%04x", static_cast<unsigned char>(c));
          saida += codigo;
        } else {
          saida += c;
        }
    }
  }
  saida += '"';
  return saida;
}

void JsonLinhas::Membro(std::string nome, std::string valorJson) {
  itens_.push_back(Item{std::move(nome), std::move(valorJson), nullptr, false});
}

JsonLinhas& JsonLinhas::Objeto(std::string nome) {
  // The child is held by unique_ptr, so the returned reference stays valid when later items make
  // the vector grow.
  itens_.push_back(Item{std::move(nome), "", std::make_unique<JsonLinhas>(), false});
  return *itens_.back().filho;
}

JsonLinhas& JsonLinhas::Lista(std::string nome) {
  itens_.push_back(Item{std::move(nome), "", std::make_unique<JsonLinhas>(), true});
  return *itens_.back().filho;
}

// The empty name is what makes Escreve print the element without a "name: " prefix.
JsonLinhas& JsonLinhas::ObjetoNaLista() { return Objeto(""); }

void JsonLinhas::ValorNaLista(std::string valorJson) { Membro("", std::move(valorJson)); }

void JsonLinhas::Escreve(std::string& saida, int nivel, bool lista) const {
  saida += lista ? "[" : "{";
  saida += kQuebra;
  for (std::size_t i = 0; i < itens_.size(); ++i) {
    const Item& item = itens_[i];
    saida += Recuo(nivel + 1);
    if (!item.nome.empty()) saida += Texto(item.nome) + ": ";
    if (item.filho) {
      // A child prints its own brackets one level deeper, chosen by the item's lista flag.
      item.filho->Escreve(saida, nivel + 1, item.lista);
    } else {
      saida += item.valor;
    }
    // Every item but the last gets a comma; an empty object still prints "{", CR LF and "}" at its
    // own indent.
    if (i + 1 < itens_.size()) saida += ",";
    saida += kQuebra;
  }
  saida += Recuo(nivel);
  saida += lista ? "]" : "}";
}

std::string JsonLinhas::TextoObjeto(bool quebraFinal) const {
  std::string saida;
  // The top level is always written as an object at indent zero.
  Escreve(saida, 0, false);
  if (quebraFinal) saida += kQuebra;
  return saida;
}

}  // namespace quenlo
