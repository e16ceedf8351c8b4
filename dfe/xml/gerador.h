#pragma once
// The string-built XML writer: appends elements field by field to a text,
// checking each field's size, decimals and occurrence, and collecting what is
// wrong as alert lines instead of raising. It can also fill a TXT layout.
#include <string>
#include <string_view>
#include <vector>

#include "dfe/xml/fisc_variant.h"
#include "dfe/xml/gerador_opcoes.h"
#include "dfe/xml/tipo_campo.h"

namespace quenlo {

enum TpcnFormatoGravacao { fgXML, fgTXT };

// The writer's alert messages.
inline constexpr const char* kMsgVazio = "Nenhum valor informado";
inline constexpr const char* kMsgMenor = "Tamanho menor que o mínimo permitido";
inline constexpr const char* kMsgMaior = "Tamanho maior que o máximo permitido";
inline constexpr const char* kMsgInvalido = "Conteúdo inválido";
inline constexpr const char* kMsgDecimais = "Numero máximo de casas decimais permitidas ";

class TGerador {
 public:
  TGerador() = default;

  // The XML written so far; callers clear it (and the alerts) per message.
  std::string ArquivoFormatoXML;
  std::string ArquivoFormatoTXT;
  std::vector<std::string> LayoutArquivoTXT;
  std::vector<std::string> ListaDeAlertas;
  // Namespace prefix put in front of every tag written (e.g. "ns1:").
  std::string Prefixo;
  // "|item|item|" lists: tags beginning with an item are kept out of the group
  // path, or written one indentation level lower.
  std::string FIgnorarTagNivel;
  std::string FIgnorarTagIdentacao;

  TGeradorOpcoes& Opcoes() { return opcoes_; }
  const TGeradorOpcoes& Opcoes() const { return opcoes_; }
  // Path of the open groups, "<tag>" each, outermost first.
  const std::string& TagNivel() const { return tagNivel_; }
  const std::string& IDNivel() const { return idNivel_; }

  // Opening tag of a group, or its closing tag when TAG begins with "/".
  // TAG may carry attributes after the name, or end in "/" (self-closed).
  void wGrupo(std::string_view TAG, std::string_view ID = "", bool Identar = true);
  // One element whose content is `valor` formatted by `Tipo`; `min`/`max`
  // bound the formatted text's length; `ocorrencias` 0 optional, 1 required,
  // negative: nothing written or checked.
  void wCampo(TFiscTipoCampo Tipo, std::string_view ID, std::string_view TAG, int min, int max,
              int ocorrencias, const TFiscVariant& valor, std::string_view Descricao = "",
              bool ParseTextoXML = true, std::string_view Atributo = "");
  // CNPJ or CPF element chosen by the number of digits.
  void wCampoCNPJCPF(std::string_view ID1, std::string_view ID2, std::string_view CNPJCPF,
                     bool obrigatorio = true, bool PreencheZeros = true);
  // CNPJ/CPF element for Brazil (country 1058), an empty element otherwise.
  void wCampoCNPJ(std::string_view ID, std::string_view CNPJ, int cPais, bool obrigatorio);
  void wCampoCPF(std::string_view ID, std::string_view CPF, int cPais, bool obrigatorio);
  // Adds one alert line built from the template when `Alerta` is not blank.
  void wAlerta(std::string_view ID, std::string_view TAG, std::string_view Descricao,
               std::string_view Alerta);
  void wTexto(std::string_view Texto) { ArquivoFormatoXML += Texto; }

  // TXT conversion.
  void gtNivel(std::string_view ID);
  void gtCampo(std::string_view Tag, std::string_view ConteudoProcessado);
  void gtAjustarRegistros(std::string_view ID);

  // Writes the chosen output and one line break to the file. False when the
  // file can't be written.
  bool SalvarArquivo(const std::string& CaminhoArquivo, TpcnFormatoGravacao FormatoGravacao = fgXML);

 private:
  std::string Indent() const;
  void WriteLine(const std::string& element);

  TGeradorOpcoes opcoes_;
  std::string tagNivel_;
  std::string idNivel_;
};

// True when `tag` begins with one of the items of a "|a|b|" list.
bool TagNaLista(std::string_view tag, std::string_view lista);

}  // namespace quenlo
