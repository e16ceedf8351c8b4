#pragma once
// The GNRE component's list of guides to send. Each Guia owns one guide
// record with its writer and reader; the list generates their XML, prepares
// the text the batch sender transmits (XMLAssinado), validates it against
// the GNRE schema, saves guide files, loads guides from XML text, files,
// streams and INI text, writes a guide as INI text and hands guides to the
// component's guide printer and mail.
#include <cstddef>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "services/gnre/configuracoes_gnre.h"
#include "services/gnre/gnre.h"
#include "services/gnre/gnre_r.h"
#include "services/gnre/gnre_w.h"

namespace quenlo {

class TFiscDFe;
class TDonoGuias;
class TGuias;

class Guia {
 public:
  explicit Guia(TGuias* Collection2);
  ~Guia();
  Guia(const Guia&) = delete;
  Guia& operator=(const Guia&) = delete;

  TGNRE& GNRE() { return *FGNRE; }
  const TGNRE& GNRE() const { return *FGNRE; }

  const std::string& NomeArq() const { return FNomeArq; }
  void SetNomeArq(const std::string& valor) { FNomeArq = valor; }
  const std::string& XMLOriginal() const { return FXMLOriginal; }
  // Stores the text; XMLAssinado becomes the same text when it holds a
  // signature, else empty.
  void SetXMLOriginal(const std::string& valor);
  const std::string& XML() const { return FXMLOriginal; }
  void SetXML(const std::string& valor) { LerXML(valor); }
  // Made by Assinar when empty.
  const std::string& XMLAssinado();
  void SetXMLAssinado(const std::string& valor) { FXMLAssinado = valor; }
  const std::string& Alertas() const { return FAlertas; }
  const std::string& ErroValidacao() const { return FErroValidacao; }
  const std::string& ErroValidacaoCompleto() const { return FErroValidacaoCompleto; }
  const std::string& ErroRegrasdeNegocios() const { return FErroRegrasdeNegocios; }
  bool Confirmada() const { return true; }
  bool Processada() const { return true; }
  std::string Msg() const { return {}; }
  // The digits of c42_identificadorGuia.
  std::string NumID() const;

  // Generates the guide's XML (saved when the configuration's Salvar is on)
  // and returns it.
  std::string GerarXML();
  // Checks the emitter's CNPJ against the certificate, generates the XML and
  // gives it the UTF-8 declaration; the result is XMLAssinado and
  // XMLOriginal. No XML signature is applied.
  void Assinar();
  // Validates XMLAssinado against the guide batch schema; raises
  // EFiscGNREException on failure.
  void Validar();
  bool VerificarAssinatura();
  bool ValidarRegrasdeNegocios() { return true; }
  bool LerXML(const std::string& AXML);
  // INI text (when it holds "[", "]" and "=") or the name of an INI file.
  bool LerArqIni(const std::string& AIniString);
  std::string GerarGNReIni() const;
  bool GravarXML(const std::string& NomeArquivo = {}, const std::string& PathArquivo = {});
  // The memory stream is emptied and receives XMLOriginal.
  bool GravarStream(std::string& AStream);
  // No mail component is ever linked: raises EFiscGNREException
  // "Componente FiscMail não associado".
  void EnviarEmail(const std::string& sPara, const std::string& sAssunto,
                   const std::vector<std::string>& sMensagem = {}, bool EnviaPDF = true,
                   const std::vector<std::string>& sCC = {},
                   const std::vector<std::string>& Anexos = {});
  void Imprimir();
  void ImprimirPDF();

  // The file-name rule: NumID + "-gnre.xml" in the GNRE folder when the name
  // or the folder is empty.
  std::string CalcularNomeArquivoCompleto(std::string NomeArquivo = {},
                                          std::string PathArquivo = {}) const;

 private:
  std::string CalcularNomeArquivo() const;
  std::string CalcularPathArquivo() const;
  TFiscDFe& Componente() const;
  TConfiguracoesGNRE& Configuracoes() const;
  // Saves `xml` at the full path `caminho` through the component.
  bool GravarEm(const std::string& caminho, const std::string& xml);

  TGuias* FGuias;
  std::unique_ptr<TGNRE> FGNRE;
  std::unique_ptr<TGNREW> FGNREW;
  std::unique_ptr<TGNRER> FGNRER;
  std::string FNomeArq;
  std::string FXMLOriginal;
  std::string FXMLAssinado;
  std::string FAlertas;
  std::string FErroValidacao;
  std::string FErroValidacaoCompleto;
  std::string FErroRegrasdeNegocios;
};

class TGuias {
 public:
  // The owner must be the GNRE component (a TFiscDFe that is also a
  // TDonoGuias): else EFiscGNREException "AOwner deve ser do tipo TFiscGNRE".
  explicit TGuias(TFiscDFe* AOwner);
  ~TGuias();
  TGuias(const TGuias&) = delete;
  TGuias& operator=(const TGuias&) = delete;

  TFiscDFe& FiscGNRE() const { return *FFiscGNRE; }
  TDonoGuias& Dono() const { return *FDono; }
  TConfiguracoesGNRE& Configuracoes() const;
  std::string GetNamePath() const { return "Guia"; }

  Guia* Add();
  // Raises platform::Exception for an index past the end.
  Guia* Insert(std::size_t Index);
  // Raises platform::Exception for an index outside the list.
  Guia* GetItem(std::size_t Index) const;
  Guia* Items(std::size_t Index) const { return GetItem(Index); }
  std::size_t Count() const { return FItems.size(); }
  void Clear() { FItems.clear(); }

  void GerarGNRE();
  void Assinar();
  void Validar();
  bool VerificarAssinatura(std::string& Erros);
  bool ValidarRegrasdeNegocios(std::string& Erros);
  void Imprimir();
  void ImprimirPDF();
  std::string GerarIni() const;

  bool LoadFromIni(const std::string& AIniString);
  bool LoadFromString(const std::string& AXMLString, bool AGerarGNRE = false);
  bool LoadFromFile(const std::string& CaminhoArquivo, bool AGerarGNRE = false);
  // The whole stream from position 0, as Windows-1252 text.
  bool LoadFromStream(std::istream& AStream, bool AGerarGNRE = false);
  bool GravarXML(const std::string& PathNomeArquivo = {});

 private:
  TFiscDFe* FFiscGNRE;
  TDonoGuias* FDono;
  std::vector<std::unique_ptr<Guia>> FItems;
};

}  // namespace quenlo
