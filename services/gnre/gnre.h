#pragma once
// One GNRE guide as the layouts carry it: the record TGNRE with its reference
// period and its list of extra fields asked for by the receiving state.
// Field names are the guide's element names and are used verbatim by every
// GNRE class. Amounts are Money (present when greater than zero); dates are
// DateTime (0 = no date).
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/text/datetime.h"
#include "platform/text/money.h"
#include "services/gnre/gnre_conversao.h"

namespace quenlo {

struct TReferencia {
  int periodo = 0;  // 0 is a valid period: the writers treat >= 0 as present
  std::string mes;  // month, two digits
  int ano = 0;
  int parcela = 0;
};

struct TCampoExtra {
  int codigo = 0;
  std::string tipo;  // one character
  std::string valor;
};

class TCampoExtraCollectionItem {
 public:
  TCampoExtra& CampoExtra() { return FCampoExtra; }
  const TCampoExtra& CampoExtra() const { return FCampoExtra; }
  void SetCampoExtra(const TCampoExtra& valor) { FCampoExtra = valor; }

 private:
  TCampoExtra FCampoExtra;
};

// Owning list of extra fields. Copies are deep.
class TCampoExtraCollection {
 public:
  TCampoExtraCollection() = default;
  TCampoExtraCollection(const TCampoExtraCollection& outra);
  TCampoExtraCollection& operator=(const TCampoExtraCollection& outra);
  TCampoExtraCollection(TCampoExtraCollection&&) noexcept = default;
  TCampoExtraCollection& operator=(TCampoExtraCollection&&) noexcept = default;

  // Both append an item holding an empty TCampoExtra and return it.
  TCampoExtraCollectionItem* Add();
  TCampoExtraCollectionItem* New();
  // Raises platform::Exception for an index outside the list.
  TCampoExtraCollectionItem* GetItem(std::size_t index) const;
  void SetItem(std::size_t index, const TCampoExtraCollectionItem& valor);
  TCampoExtraCollectionItem* Items(std::size_t index) const { return GetItem(index); }
  std::size_t Count() const { return FItems.size(); }
  void Clear() { FItems.clear(); }

 private:
  std::vector<std::unique_ptr<TCampoExtraCollectionItem>> FItems;
};

class TGNRE {
 public:
  std::string c01_UfFavorecida;
  int c02_receita = 0;
  int c25_detalhamentoReceita = 0;
  int c26_produto = 0;
  int c27_tipoIdentificacaoEmitente = 0;  // 1 = CNPJ, anything else CPF
  std::string c03_idContribuinteEmitente;
  int c28_tipoDocOrigem = 0;
  std::string c04_docOrigem = "0";
  platform::Money c06_valorPrincipal;
  platform::Money c10_valorTotal;
  platform::DateTime c14_dataVencimento;
  std::string c15_convenio;
  std::string c16_razaoSocialEmitente;
  std::string c17_inscricaoEstadualEmitente;
  std::string c18_enderecoEmitente;
  std::string c19_municipioEmitente;
  std::string c20_ufEnderecoEmitente;
  std::string c21_cepEmitente;
  std::string c22_telefoneEmitente;
  int c34_tipoIdentificacaoDestinatario = 0;  // 1 = CNPJ, anything else CPF
  std::string c35_idContribuinteDestinatario;
  std::string c36_inscricaoEstadualDestinatario;
  std::string c37_razaoSocialDestinatario;
  std::string c38_municipioDestinatario;
  platform::DateTime c33_dataPagamento;
  TReferencia referencia;
  TCampoExtraCollection camposExtras;
  std::string c42_identificadorGuia;  // its digits name the guide's files
  TTipoGNRE tipoGNRE = tgSimples;
  platform::Money ValorFECP;
  platform::Money TotalFECP;
  platform::Money MultaICMS;
  platform::Money MultaFECP;
  platform::Money JurosICMS;
  platform::Money JurosFECP;
  platform::Money AtualMonetICMS;
  platform::Money AtualMonetFECP;
  std::string numeroControle;
};

}  // namespace quenlo
