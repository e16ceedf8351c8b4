#pragma once
// A JSON text written line by line, the way the ANTT requests are laid out:
// each member on its own line, two blanks per nesting level, lines separated
// by CR LF, a comma after every member that another member follows at the
// same level. Values are given already in their JSON form: Texto() quotes and
// escapes a text, Bruto() writes a number or word as it stands.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quenlo {

class JsonLinhas {
 public:
  // A JSON string: quoted, with '"', '\' and control characters escaped
  // (characters beyond ASCII stay as UTF-8).
  static std::string Texto(std::string_view valor);

  // Members of the object (or elements of the array) under construction.
  void Membro(std::string nome, std::string valorJson);
  JsonLinhas& Objeto(std::string nome);  // a member holding an object
  JsonLinhas& Lista(std::string nome);   // a member holding an array
  // Elements, for an array.
  JsonLinhas& ObjetoNaLista();
  void ValorNaLista(std::string valorJson);

  // The whole text of an object; `quebraFinal` adds CR LF after the last brace.
  std::string TextoObjeto(bool quebraFinal) const;

 private:
  struct Item {
    std::string nome;  // empty for array elements
    std::string valor;  // set for plain values
    std::unique_ptr<JsonLinhas> filho;
    bool lista = false;
  };
  void Escreve(std::string& saida, int nivel, bool lista) const;

  std::vector<Item> itens_;
};

}  // namespace quenlo
