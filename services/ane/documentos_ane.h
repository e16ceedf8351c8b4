#pragma once
// The documents the endorsement component sends: TDocumentos owns the
// TDocumento items; each holds the TANe data of one document.
#include <istream>
#include <memory>
#include <ostream>
#include <string>

#include "services/ane/ane.h"
#include "services/ane/lista_dona.h"

namespace quenlo {

class TFiscDFe;
class TFiscANe;
class TConfiguracoesANe;

class TDocumento {
 public:
  // Raises EFiscANeException "AOwner deve ser do tipo TFiscANe" when `owner`
  // is not an endorsement component.
  explicit TDocumento(TFiscDFe* owner);

  // The provider fills ANe from `xml`; the treated text goes to Xml.
  bool LerXML(const std::string& xml);
  // The provider builds Xml (and Alertas) from ANe; returns Xml.
  std::string GerarXML();
  // Generates Xml when empty and replaces the stream's content with it as
  // single-byte (Windows-1252) text.
  bool GravarStream(std::ostream& stream);

  TANe& ANe() { return *FANe; }
  const TANe& ANe() const { return *FANe; }
  TFiscANe& FiscANe() const { return *FFiscANe; }
  const std::string& Alertas() const { return FAlertas; }
  const std::string& NomeArq() const { return FNomeArq; }
  void SetNomeArq(const std::string& valor) { FNomeArq = valor; }
  bool Confirmada() const { return FConfirmada; }
  void SetConfirmada(bool valor) { FConfirmada = valor; }
  const std::string& Xml() const { return FXml; }
  void SetXml(const std::string& valor) { FXml = valor; }

 private:
  std::unique_ptr<TANe> FANe;
  TFiscANe* FFiscANe;
  std::string FAlertas;
  std::string FNomeArq;
  bool FConfirmada = false;
  std::string FXml;
};

class TDocumentos : public TListaDona<TDocumento> {
 public:
  // Raises EFiscANeException "AOwner deve ser do tipo TFiscANe" when `owner`
  // is not an endorsement component.
  explicit TDocumentos(TFiscDFe* owner);

  // Creates a document owned by the list, appends it and returns it.
  TDocumento& New();
  std::string GetNamePath() const { return "Documento"; }

  // Reads the whole text (as single-byte Windows-1252 text), adds one
  // document that reads it, generates its XML when `aGerarANe` is set, and
  // returns whether the list holds any document. LoadFromFile then names the
  // added document after the file.
  bool LoadFromFile(const std::string& caminho, bool aGerarANe = false);
  bool LoadFromStream(std::istream& stream, bool aGerarANe = false);
  bool LoadFromString(const std::string& texto, bool aGerarANe = false);
  // Generates the XML of every document.
  void GerarANe();

  bool Transacao = false;
  std::string NumeroLote;
  std::string XMLLoteOriginal;
  std::string XMLLoteAssinado;
  std::string Alertas;

  TFiscANe& FiscANe() const { return *FFiscANe; }
  // The component's configuration.
  TConfiguracoesANe& Configuracoes() const;

 private:
  TFiscANe* FFiscANe;
};

}  // namespace quenlo
