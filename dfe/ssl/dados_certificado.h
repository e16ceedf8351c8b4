#pragma once
// The record of one certificate as the fiscal components show and check it,
// and an owning list of such records (a store listing).
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "dfe/enums.h"
#include "platform/text/datetime.h"

namespace quenlo {

class TDadosCertificado {
 public:
  TDadosCertificado() = default;

  const std::string& ThumbPrint() const { return FThumbPrint; }
  void SetThumbPrint(const std::string& v) { FThumbPrint = v; }
  const std::string& Certificadora() const { return FCertificadora; }
  void SetCertificadora(const std::string& v) { FCertificadora = v; }
  const std::string& CNPJ() const { return FCNPJ; }
  void SetCNPJ(const std::string& v) { FCNPJ = v; }
  platform::DateTime DataVenc() const { return FDataVenc; }
  void SetDataVenc(platform::DateTime v) { FDataVenc = v; }
  const std::string& IssuerName() const { return FIssuerName; }
  // A different issuer derives `Certificadora`.
  void SetIssuerName(const std::string& v);
  const std::string& NumeroSerie() const { return FNumeroSerie; }
  void SetNumeroSerie(const std::string& v) { FNumeroSerie = v; }
  const std::string& RazaoSocial() const { return FRazaoSocial; }
  void SetRazaoSocial(const std::string& v) { FRazaoSocial = v; }
  const std::string& SubjectName() const { return FSubjectName; }
  // A different subject derives `RazaoSocial` and `CNPJ`.
  void SetSubjectName(const std::string& v);
  TSSLTipoCertificado Tipo() const { return FTipo; }
  void SetTipo(TSSLTipoCertificado v) { FTipo = v; }
  // The certificate's DER bytes in standard Base64.
  const std::string& DERBase64() const { return FDERBase64; }
  void SetDERBase64(const std::string& v) { FDERBase64 = v; }
  platform::DateTime DataInicioValidade() const { return FDataInicioValidade; }
  void SetDataInicioValidade(platform::DateTime v) { FDataInicioValidade = v; }

  void Clear() { *this = TDadosCertificado(); }

 private:
  std::string FThumbPrint;
  std::string FCertificadora;
  std::string FCNPJ;
  platform::DateTime FDataVenc;
  std::string FIssuerName;
  std::string FNumeroSerie;
  std::string FRazaoSocial;
  std::string FSubjectName;
  TSSLTipoCertificado FTipo = tpcDesconhecido;
  std::string FDERBase64;
  platform::DateTime FDataInicioValidade;
};

// Texts derived from a subject or issuer in the "CN=..., O=..." form.
// The company name: after "CN=" up to the first ":" after it, else the first
// ",", else the end.
std::string RazaoSocialDoSubject(const std::string& subject);
// The 14 characters after the first ":" after "CN=", digits only, kept when
// they form a valid CNPJ or else a valid CPF; otherwise empty.
std::string CNPJDoSubject(const std::string& subject);
// The issuing authority: after "CN=" up to the first "RFB", else the first
// ",", else the end; trimmed.
std::string CertificadoraDoIssuer(const std::string& issuer);

class TListaCertificados {
 public:
  // Creates an empty record at the end of the list and returns it.
  TDadosCertificado& New();
  void Add(std::unique_ptr<TDadosCertificado> item);
  std::size_t Count() const { return FItems.size(); }
  TDadosCertificado& operator[](std::size_t index) { return *FItems.at(index); }
  const TDadosCertificado& operator[](std::size_t index) const { return *FItems.at(index); }
  void Clear() { FItems.clear(); }

 private:
  std::vector<std::unique_ptr<TDadosCertificado>> FItems;
};

}  // namespace quenlo
