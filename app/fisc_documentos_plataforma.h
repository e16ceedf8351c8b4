#pragma once
// The NF-e, CT-e and CIOT document components of the main window. The
// program never emits, sends or consults these documents: the window holds
// them only because the configuration reads the company's settings into the
// CT-e and NF-e components first and copies them from there into the
// components that do work (endorsement, GNRE, GTIN), and configures the CIOT
// one alongside. So each is a plain fiscal component with the common
// configuration sections plus the few settings the configuration writes;
// none carries document lists or web services.
//
// Built in two phases like every component: Criar<TFiscNFe>().
#include <string>

#include "dfe/fisc_dfe.h"

namespace quenlo {

// NF-e model and layout versions the configuration sets (scoped: the
// endorsement family has its own ve200).
enum class TModeloNFe { moNFe, moNFCe };
enum class TVersaoNFe { ve200, ve300, ve310, ve400 };
enum class TVersaoQrCode { veqr000, veqr100, veqr200, veqr300 };

class TFiscCTe : public TFiscDFe {
 public:
  std::string GetNomeModeloDFe() override { return "CTe"; }
};

class TFiscNFe : public TFiscDFe {
 public:
  std::string GetNomeModeloDFe() override { return "NFe"; }

  TModeloNFe Modelo() const { return FModelo; }
  void SetModelo(TModeloNFe valor) { FModelo = valor; }
  TVersaoNFe VersaoDF() const { return FVersaoDF; }
  void SetVersaoDF(TVersaoNFe valor) { FVersaoDF = valor; }
  TVersaoQrCode VersaoQRCode() const { return FVersaoQRCode; }
  void SetVersaoQRCode(TVersaoQrCode valor) { FVersaoQRCode = valor; }

 private:
  TModeloNFe FModelo = TModeloNFe::moNFe;
  TVersaoNFe FVersaoDF = TVersaoNFe::ve400;
  TVersaoQrCode FVersaoQRCode = TVersaoQrCode::veqr000;
};

// The CIOT operation talks to its providers through its own REST clients;
// this component keeps the provider credentials and the issuer the
// configuration gives it.
class TFiscCIOT : public TFiscDFe {
 public:
  std::string GetNomeModeloDFe() override { return "CIOT"; }

  const std::string& Usuario() const { return FUsuario; }
  void SetUsuario(const std::string& valor) { FUsuario = valor; }
  const std::string& Senha() const { return FSenha; }
  void SetSenha(const std::string& valor) { FSenha = valor; }
  const std::string& HashIntegrador() const { return FHashIntegrador; }
  void SetHashIntegrador(const std::string& valor) { FHashIntegrador = valor; }
  const std::string& CNPJEmitente() const { return FCNPJEmitente; }
  void SetCNPJEmitente(const std::string& valor) { FCNPJEmitente = valor; }

 private:
  std::string FUsuario;
  std::string FSenha;
  std::string FHashIntegrador;
  std::string FCNPJEmitente;
};

}  // namespace quenlo
