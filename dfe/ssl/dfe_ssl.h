#pragma once
// TDFeSSL: the single gateway through which a fiscal component reaches its
// certificate, hashes and signs, signs and validates XML and sends HTTP
// requests with the client certificate. It keeps the settings and delegates
// the work to three interchangeable back ends chosen by enumeration.
//
// The HTTP transports and the XML signer are created through a process-wide
// registry of factories that starts with every back end this library builds;
// a test may replace one (RegistrarHttpClass, RegistrarXmlSignClass).
// Selecting a library that has no factory is refused like a library disabled
// at build time.
#include <functional>
#include <istream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dfe/enums.h"
#include "dfe/ssl/dados_certificado.h"
#include "dfe/ssl/dfe_ssl_crypt_class.h"
#include "dfe/ssl/dfe_ssl_http_class.h"
#include "dfe/ssl/dfe_ssl_xml_sign_class.h"
#include "platform/certstore/cert_context.h"
#include "platform/clock/clock.h"

namespace quenlo {

class TDFeSendThread;

// Called before every signature with a changeable copy of the document; a
// handler that changes the text replaces the signing step.
using TDFeSSLAntesDeAssinar = std::function<void(
    std::string& conteudoXML, const std::string& docElement, const std::string& infElement,
    const std::string& signatureNode, const std::string& selectionNamespaces,
    const std::string& idSignature)>;

class TDFeSSL {
 public:
  // Factory of an HTTP transport; `lib` tells the variant (httpWinINet and
  // httpWinHttp share one class).
  using HttpClassFactory =
      std::function<std::unique_ptr<TDFeSSLHttpClass>(TDFeSSL& dfeSSL, TSSLHttpLib lib)>;
  using XmlSignClassFactory =
      std::function<std::unique_ptr<TDFeSSLXmlSignClass>(TDFeSSL& dfeSSL)>;
  // Registers (or replaces) the factory of a library and returns the one it
  // replaces (empty when none), so it can be put back. An empty factory
  // makes the library refused. Thread safe.
  static HttpClassFactory RegistrarHttpClass(TSSLHttpLib lib, HttpClassFactory factory);
  static XmlSignClassFactory RegistrarXmlSignClass(TSSLXmlSignLib lib,
                                                   XmlSignClassFactory factory);
  // A new transport of `lib` for `dfeSSL` (the base class for httpNone).
  // Raises EFiscDFeException when no factory is registered.
  static std::unique_ptr<TDFeSSLHttpClass> CriarHttpClass(TDFeSSL& dfeSSL, TSSLHttpLib lib);

  TDFeSSL();
  virtual ~TDFeSSL();
  TDFeSSL(const TDFeSSL&) = delete;
  TDFeSSL& operator=(const TDFeSSL&) = delete;

  // Back ends. A new one replaces and destroys the previous one; a refused
  // value raises EFiscDFeException and leaves the gateway as it was.
  TSSLCryptLib SSLCryptLib() const { return FSSLCryptLib; }
  void SetSSLCryptLib(TSSLCryptLib value);
  TSSLHttpLib SSLHttpLib() const { return FSSLHttpLib; }
  void SetSSLHttpLib(TSSLHttpLib value);
  TSSLXmlSignLib SSLXmlSignLib() const { return FSSLXmlSignLib; }
  void SetSSLXmlSignLib(TSSLXmlSignLib value);
  TDFeSSLCryptClass& SSLCryptClass() { return *FSSLCryptClass; }
  TDFeSSLHttpClass& SSLHttpClass() { return *FSSLHttpClass; }
  TDFeSSLXmlSignClass& SSLXmlSignClass() { return *FSSLXmlSignClass; }

  TSSLType SSLType() const { return FSSLType; }
  void SetSSLType(TSSLType v) { FSSLType = v; }
  TSSLDgst SSLDgst() const { return FSSLDgst; }
  void SetSSLDgst(TSSLDgst v) { FSSLDgst = v; }
  TSSLStoreLocation StoreLocation() const { return FStoreLocation; }
  void SetStoreLocation(TSSLStoreLocation v) { FStoreLocation = v; }
  const std::string& StoreName() const { return FStoreName; }
  void SetStoreName(const std::string& v) { FStoreName = v; }

  // Certificate sources: a non-empty new value clears the other sources and
  // unloads a loaded certificate.
  const std::string& ArquivoPFX() const { return FArquivoPFX; }
  void SetArquivoPFX(const std::string& value);
  const std::string& DadosPFX() const { return FDadosPFX; }
  void SetDadosPFX(const std::string& value);
  const std::string& URLPFX() const { return FURLPFX; }
  void SetURLPFX(const std::string& value);
  const std::string& NumeroSerie() const { return FNumeroSerie; }
  // Stored without blanks (any character up to the space), upper-cased. A
  // value naming the number already set changes nothing (serials compare as
  // numbers: see platform::certstore::SameSerial).
  void SetNumeroSerie(const std::string& value);
  // The password in plain text (kept scrambled in memory).
  std::string Senha() const;
  void SetSenha(const std::string& value);

  const std::string& ProxyHost() const { return FProxyHost; }
  void SetProxyHost(const std::string& v) { FProxyHost = v; }
  const std::string& ProxyPort() const { return FProxyPort; }
  void SetProxyPort(const std::string& v) { FProxyPort = v; }
  const std::string& ProxyUser() const { return FProxyUser; }
  void SetProxyUser(const std::string& v) { FProxyUser = v; }
  const std::string& ProxyPass() const { return FProxyPass; }
  void SetProxyPass(const std::string& v) { FProxyPass = v; }
  // Milliseconds.
  int TimeOut() const { return FTimeOut; }
  void SetTimeOut(int v) { FTimeOut = v; }
  bool TimeOutPorThread() const { return FTimeOutPorThread; }
  void SetTimeOutPorThread(bool v) { FTimeOutPorThread = v; }
  const std::string& NameSpaceURI() const { return FNameSpaceURI; }
  void SetNameSpaceURI(const std::string& v) { FNameSpaceURI = v; }
  bool UseCertificateHTTP() const { return FUseCertificateHTTP; }
  void SetUseCertificateHTTP(bool v) { FUseCertificateHTTP = v; }
  const TDFeSSLAntesDeAssinar& AntesDeAssinar() const { return FAntesDeAssinar; }
  void SetAntesDeAssinar(TDFeSSLAntesDeAssinar handler) { FAntesDeAssinar = std::move(handler); }

  // Time is read and waited for through these (default: the process-wide
  // clock and sleeper). The objects must outlive the gateway.
  void SetClock(platform::Clock* clock) { FClock = clock; }
  void SetSleeper(platform::Sleeper* sleeper) { FSleeper = sleeper; }
  platform::Clock& Clock() const;
  platform::Sleeper& Sleeper() const;

  // The loaded certificate.
  bool CertificadoLido() const;
  platform::certstore::CertContext CertContextWinApi();
  std::string CertNumeroSerie();
  platform::DateTime CertDataVenc();
  std::string CertCertificadora();
  std::string CertIssuerName();
  std::string CertSubjectName();
  std::string CertRazaoSocial();
  std::string CertCNPJ();
  TSSLTipoCertificado CertTipo();
  TDadosCertificado& DadosCertificado();
  TListaCertificados& ListaCertificados();
  int HTTPResultCode() const;
  int InternalErrorCode() const;

  void CarregarCertificado();
  void CarregarCertificadoSeNecessario();
  void DescarregarCertificado();
  void LerCertificadosStore();
  // Serial of the chosen certificate (now loaded), or empty.
  std::string SelecionarCertificado();
  virtual bool CarregarCertificadoPublico(const std::string& dadosX509Base64);

  // Hashing. The result is formatted by `modoSaida`: outHexa upper-case hex,
  // outBase64 standard Base64, outBinary the raw bytes.
  std::string CalcHash(std::istream* stream, TSSLDgst digest, TSSLHashOutput modoSaida = outHexa,
                       bool assina = false);
  std::string CalcHash(const std::string& bytes, TSSLDgst digest,
                       TSSLHashOutput modoSaida = outHexa, bool assina = false);
  std::string CalcHash(const std::vector<std::string>& lines, TSSLDgst digest,
                       TSSLHashOutput modoSaida = outHexa, bool assina = false);
  std::string CalcHashArquivo(const std::string& fileName, TSSLDgst digest,
                              TSSLHashOutput modoSaida = outHexa, bool assina = false);
  // `hash` is raw bytes.
  bool ValidarHash(std::istream* stream, TSSLDgst digest, const std::string& hash,
                   bool assinado = false);
  bool ValidarHash(const std::string& bytes, TSSLDgst digest, const std::string& hash,
                   bool assinado = false);
  bool ValidarHash(const std::vector<std::string>& lines, TSSLDgst digest,
                   const std::string& hash, bool assinado = false);
  // HMAC (RFC 2104) with the digest's own block size, raw bytes.
  std::string CalcHMAC(const std::string& binaryString, const std::string& key, TSSLDgst digest);

  // XML.
  std::string Assinar(const std::string& conteudoXML, const std::string& docElement,
                      const std::string& infElement, const std::string& signatureNode = {},
                      const std::string& selectionNamespaces = {},
                      const std::string& idSignature = {}, const std::string& idAttr = {},
                      const std::string& idSignatureValue = {});
  bool Validar(const std::string& conteudoXML, const std::string& arqSchema,
               std::string& msgErro);
  bool VerificarAssinatura(const std::string& conteudoXML, std::string& msgErro,
                           const std::string& infElement = {},
                           const std::string& signatureNode = {},
                           const std::string& selectionNamespaces = {},
                           const std::string& idSignature = {}, const std::string& idAttr = {});
  // Raises when a 14-digit document CNPJ is invalid or belongs to another
  // company than the certificate's.
  void ValidarCNPJCertificado(const std::string& cnpjDocumento);

  // HTTP. Enviar serialises sends of this gateway (directly under the lock,
  // or on a worker thread with a deadline when TimeOutPorThread is set).
  std::string Enviar(std::string& conteudoXML, const std::string& url,
                     const std::string& soapAction, const std::string& mimeType = {},
                     const std::string& authorizationHeader = {},
                     bool validateReturnCode = true);
  void HTTPMethod(const std::string& method, const std::string& url);
  std::string HTTPGet(const std::string& url);
  std::string HTTPPost(const std::string& dataToSend, const std::string& url);

 private:
  friend class TDFeSendThread;
  friend class TDFeSSLCryptClass;
  void DescarregarSeCarregado();
  // Puts the download's URL and cache file back as the source after loading
  // its bytes, without the clearing and unloading of the setters.
  void RestaurarFonteURL(const std::string& url, const std::string& arquivo);
  std::string EnviarPorThread(const std::string& conteudoXML, const std::string& url,
                              const std::string& soapAction, const std::string& mimeType);

  TDFeSSLAntesDeAssinar FAntesDeAssinar;
  std::string FURLPFX;
  std::string FArquivoPFX;
  std::string FDadosPFX;
  std::string FNameSpaceURI;
  std::string FNumeroSerie;
  std::string FProxyHost;
  std::string FProxyPass;
  std::string FProxyPort;
  std::string FProxyUser;
  std::string FSenha;  // scrambled with FK
  std::string FK;
  std::unique_ptr<TDFeSSLCryptClass> FSSLCryptClass;
  TSSLCryptLib FSSLCryptLib = cryNone;
  std::unique_ptr<TDFeSSLHttpClass> FSSLHttpClass;
  TSSLHttpLib FSSLHttpLib = httpNone;
  std::unique_ptr<TDFeSSLXmlSignClass> FSSLXmlSignClass;
  TSSLXmlSignLib FSSLXmlSignLib = xsNone;
  TSSLType FSSLType = LT_TLSv1_2;
  TSSLStoreLocation FStoreLocation = slCurrentUser;
  std::string FStoreName = "My";
  int FTimeOut = 5000;
  bool FTimeOutPorThread = false;
  bool FUseCertificateHTTP = true;
  TSSLDgst FSSLDgst = dgstSHA1;
  // Shared with the send workers, which may outlive a single send.
  std::shared_ptr<std::mutex> FHttpSendCriticalSection;
  // Workers abandoned at their deadline; aborted and joined on destruction
  // so none of them touches a freed gateway.
  std::vector<std::shared_ptr<TDFeSendThread>> FAbandonedThreads;
  platform::Clock* FClock = nullptr;
  platform::Sleeper* FSleeper = nullptr;
};

// The byte-wise XOR scramble of the passwords kept in memory: byte i of the
// text meets byte (i mod key length) of the key; a byte equal to its key byte
// stays, any other becomes the XOR of the two. Applying it twice restores.
std::string EmbaralharSenhaXor(const std::string& text, const std::string& key);

}  // namespace quenlo
