#pragma once
// Base of the certificate and cryptography back ends of the gateway TDFeSSL.
// The base class implements the load sequence and the record accessors; a
// back end overrides the operations it supports, the others raise
// "... não suportado em: <class>".
#include <istream>
#include <string>

#include "dfe/enums.h"
#include "dfe/ssl/dados_certificado.h"
#include "platform/certstore/cert_context.h"

namespace quenlo {

class TDFeSSL;

class TDFeSSLCryptClass {
 public:
  explicit TDFeSSLCryptClass(TDFeSSL& dfeSSL);
  virtual ~TDFeSSLCryptClass();
  TDFeSSLCryptClass(const TDFeSSLCryptClass&) = delete;
  TDFeSSLCryptClass& operator=(const TDFeSSLCryptClass&) = delete;

  // The class name used in messages ("TDFeSSLCryptClass", "TDFeWinCrypt"...).
  virtual std::string ClassName() const { return "TDFeSSLCryptClass"; }

  // The loaded certificate with its private key and chain: what the HTTPS
  // transports present as the TLS client certificate. Loads the certificate
  // when needed. The base class (no back end) returns an empty context.
  // The private key may live on a PKCS#11 token (Storage() == Hardware):
  // use it through EVP only, never try to export it. Keep a copy of the
  // returned object for the duration of a request; it stays valid even if
  // the gateway unloads the certificate meanwhile.
  virtual platform::certstore::CertContext CertContextWinApi();
  // The PFX bytes of the loaded certificate (base: the gateway's DadosPFX).
  virtual std::string CertPFXData();

  virtual void CarregarCertificadoDeArquivoPFX();
  virtual void CarregarCertificadoDeURLPFX();
  virtual void CarregarCertificadoDeDadosPFX();
  virtual void CarregarCertificadoDeNumeroSerie();
  virtual void LerInfoCertificadoCarregado();
  virtual void Clear();
  virtual std::string Versao();
  // Raw digest of the stream's bytes (from position 0), or with `assina` the
  // signature of those bytes by the certificate's private key.
  virtual std::string CalcHash(std::istream& stream, TSSLDgst digest, bool assina);
  // True when `hash` is the digest (with `assinado`: a valid signature) of
  // the stream's bytes.
  virtual bool ValidarHash(std::istream& stream, TSSLDgst digest, const std::string& hash,
                           bool assinado);
  virtual void DescarregarCertificado();
  // Lets the user pick a certificate of the store; returns its serial, or
  // empty when none was picked.
  virtual std::string SelecionarCertificado();
  virtual void LerCertificadosStore();
  // Loads a certificate without private key from Base64 DER.
  virtual bool CarregarCertificadoPublico(const std::string& dadosX509Base64);

  // The load sequence: unload, clear, load from the first source set
  // (URLPFX, DadosPFX, ArquivoPFX, NumeroSerie), read the record.
  void CarregarCertificado();
  void CarregarCertificadoSeNecessario();

  // Fields of the loaded certificate (loading it first when the record is
  // still empty).
  std::string CertNumeroSerie();
  platform::DateTime CertDataVenc();
  std::string CertSubjectName();
  std::string CertIssuerName();
  std::string CertCertificadora();
  std::string CertRazaoSocial();
  std::string CertCNPJ();
  TSSLTipoCertificado CertTipo();

  TDadosCertificado& DadosCertificado() { return FpDadosCertificado; }
  TListaCertificados& ListaCertificados() { return FpListaCertificados; }
  bool CertificadoLido() const { return FpCertificadoLido; }

 protected:
  [[noreturn]] void NaoSuportado(const std::string& operation) const;

  TDadosCertificado FpDadosCertificado;
  TListaCertificados FpListaCertificados;
  TDFeSSL& FpDFeSSL;
  bool FpCertificadoLido = false;

 private:
  void CarregarSeSerieVazia();
};

}  // namespace quenlo
