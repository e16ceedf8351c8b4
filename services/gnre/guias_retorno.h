#pragma once
// The list of returned guides of the GNRE component: guides loaded back from
// saved files (layout 1 text or layout 2.00 XML) and handed to the guide
// printer linked to the component.
#include <memory>
#include <string>
#include <vector>

#include "services/gnre/gnre_retorno.h"

namespace quenlo {

class TFiscGNRE;

class TGuiaRetorno {
 public:
  explicit TGuiaRetorno(TFiscGNRE* fiscGNRE) : FFiscGNRE(fiscGNRE) {}

  TGNRERetorno GNRE;
  bool Confirmada = false;
  std::string Msg;
  std::string Alertas;
  std::string NomeArq;

  // This guide through the component's guide printer; raises
  // "Componente GNREGuia não associado." when none is linked.
  void Imprimir();
  void ImprimirPDF();

 private:
  TFiscGNRE* FFiscGNRE;
};

class TGuiasRetorno {
 public:
  // Raises "AOwner deve ser do tipo TGNRE." without a component.
  explicit TGuiasRetorno(TFiscGNRE* aOwner);
  TGuiasRetorno(const TGuiasRetorno&) = delete;
  TGuiasRetorno& operator=(const TGuiasRetorno&) = delete;

  TGuiaRetorno& Add();
  TGuiaRetorno& Insert(int index);
  TGuiaRetorno& GetItem(int index) const { return *FItens.at(static_cast<size_t>(index)); }
  TGuiaRetorno& operator[](int index) const { return GetItem(index); }
  // Copies the given item's contents into item `index`.
  void SetItem(int index, const TGuiaRetorno& value);
  int Count() const { return static_cast<int>(FItens.size()); }
  void Clear() { FItens.clear(); }
  std::string GetNamePath() const { return "Guia"; }

  // Appends the guides of a saved file (layout 2.00 XML when it holds
  // `guia versao="2.00"`, else layout 1 lines). A file that can't be read
  // raises.
  bool LoadFromFile(const std::string& CaminhoArquivo);
  // The same on a text; XML is recognised by `guia versao="2.00">`.
  bool LoadFromString(const std::string& Arquivo);

  // Every loaded guide through the component's guide printer; raises
  // "Componente GNREGuia não associado." when none is linked.
  void Imprimir();
  void ImprimirPDF();

 private:
  bool LerGuiaTXT(const std::vector<std::string>& linhas);
  bool LerGuiaXML(const std::string& texto);

  TFiscGNRE* FFiscGNRE;
  std::vector<std::unique_ptr<TGuiaRetorno>> FItens;
};

}  // namespace quenlo
