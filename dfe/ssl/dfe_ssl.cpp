/*
 * TDFeSSL is the gateway the rest of the program goes through for certificates, hashing, HMAC, XML
 * signing and validation, and HTTP sends. It owns one back end of each kind (crypt, HTTP, XML
 * sign), swapped by the SetSSL...Lib setters; HTTP and XML-sign back ends come from a process-wide
 * registry of factories, crypt back ends from a fixed switch. The certificate source setters clear
 * the competing sources and unload a loaded certificate, so the next use loads from the new
 * source. Sends share one mutex with worker threads; with FTimeOutPorThread a send runs on a
 * TDFeSendThread and is given up at the time-out, the worker kept until it ends or the gateway is
 * destroyed.
 */
#include "dfe/ssl/dfe_ssl.h"

#include <fstream>
#include <map>
#include <sstream>
#include <utility>

#include "dfe/exceptions.h"
#include "dfe/ssl/dfe_http_indy.h"
#include "dfe/ssl/dfe_http_openssl.h"
#include "dfe/ssl/dfe_http_win_http.h"
#include "dfe/ssl/dfe_openssl.h"
#include "dfe/ssl/dfe_send_thread.h"
#include "dfe/ssl/dfe_ssl_xml_sign_libxml2.h"
#include "dfe/ssl/dfe_win_crypt.h"
#include "dfe/xml/validador_rotinas.h"
#include "dfe/xml/validador_texto.h"
#include "platform/certstore/base64.h"
#include "platform/certstore/certificate_fields.h"
#include "platform/text/ascii.h"

namespace quenlo {

namespace {

// Starts with the back ends this library builds; tests may replace one.
struct Registry {
  // httpWinHttp and httpWinINet share one factory that passes `lib` on, so TDFeHttpWinHttp can
  // pick its variant; the other factories ignore it.
  Registry() {
    auto winHttp = [](TDFeSSL& ssl, TSSLHttpLib lib) -> std::unique_ptr<TDFeSSLHttpClass> {
      return std::make_unique<TDFeHttpWinHttp>(ssl, lib);
    };
    http[httpWinHttp] = winHttp;
    http[httpWinINet] = winHttp;
    http[httpOpenSSL] = [](TDFeSSL& ssl, TSSLHttpLib) -> std::unique_ptr<TDFeSSLHttpClass> {
      return std::make_unique<TDFeHttpOpenSSL>(ssl);
    };
    http[httpIndy] = [](TDFeSSL& ssl, TSSLHttpLib) -> std::unique_ptr<TDFeSSLHttpClass> {
      return std::make_unique<TDFeHttpIndy>(ssl);
    };
    xmlSign[xsLibXml2] = [](TDFeSSL& ssl) -> std::unique_ptr<TDFeSSLXmlSignClass> {
      return std::make_unique<TDFeSSLXmlSignLibXml2>(ssl);
    };
  }
  // Guards both maps; factories are copied out under it and called only after it is released.
  std::mutex lock;
  std::map<TSSLHttpLib, TDFeSSL::HttpClassFactory> http;
  std::map<TSSLXmlSignLib, TDFeSSL::XmlSignClassFactory> xmlSign;
};

Registry& TheRegistry() {
  // Built on first use; initialisation of a function-local static is thread-safe in the language.
  static Registry registry;
  return registry;
}

const char* NomeHttpLib(TSSLHttpLib lib) {
  switch (lib) {
    case httpNone: return "httpNone";
    case httpWinINet: return "httpWinINet";
    case httpWinHttp: return "httpWinHttp";
    case httpOpenSSL: return "httpOpenSSL";
    case httpIndy: return "httpIndy";
  }
  // A value outside the listed cases gets "?".
  return "?";
}

const char* NomeXmlSignLib(TSSLXmlSignLib lib) {
  switch (lib) {
    case xsNone: return "xsNone";
    case xsXmlSec: return "xsXmlSec";
    case xsMsXml: return "xsMsXml";
    case xsMsXmlCapicom: return "xsMsXmlCapicom";
    case xsLibXml2: return "xsLibXml2";
  }
  return "?";
}

// Two uppercase hex digits per byte, high nibble first: bytes 0x0F 0xA0 give "0FA0".
std::string Hexa(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

std::string JuntarLinhas(const std::vector<std::string>& lines) {
  std::string text;
  // Every line gets CRLF, the last one included: {"a","b"} gives "a\r\nb\r\n".
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// The declaration "<?...?>" at the start of a text that declares UTF-8 in
// its first 50 characters; empty otherwise.
bool DeclaraUTF8(const std::string& xml) {
  // Only the first 50 characters are searched, lowercased, and "utf-8" must come after "encoding".
  const std::string head = platform::LowerAscii(xml.substr(0, 50));
  const auto enc = head.find("encoding");
  return enc != std::string::npos && head.find("utf-8", enc) != std::string::npos;
}

std::string Declaracao(const std::string& xml) {
  // Takes from the first "<?" anywhere in the text through the next "?>"; if either is missing the
  // result is empty.
  const auto start = xml.find("<?");
  if (start == std::string::npos) return {};
  const auto end = xml.find("?>", start);
  if (end == std::string::npos) return {};
  return xml.substr(start, end + 2 - start);
}

}  // namespace

// A second call with the same key undoes the first, which is how Senha reads back what SetSenha
// stored. A byte equal to its key byte is left unchanged, and an empty text or key returns the
// text as is.
std::string EmbaralharSenhaXor(const std::string& text, const std::string& key) {
  if (key.empty() || text.empty()) return text;
  std::string out = text;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const char k = key[i % key.size()];
    if (out[i] != k) out[i] = static_cast<char>(out[i] ^ k);
  }
  return out;
}

TDFeSSL::HttpClassFactory TDFeSSL::RegistrarHttpClass(TSSLHttpLib lib,
                                                      HttpClassFactory factory) {
  std::lock_guard guard(TheRegistry().lock);
  // Returns the factory it replaces, empty if there was none, so a caller such as a test can put
  // it back.
  return std::exchange(TheRegistry().http[lib], std::move(factory));
}

TDFeSSL::XmlSignClassFactory TDFeSSL::RegistrarXmlSignClass(TSSLXmlSignLib lib,
                                                            XmlSignClassFactory factory) {
  std::lock_guard guard(TheRegistry().lock);
  return std::exchange(TheRegistry().xmlSign[lib], std::move(factory));
}

std::unique_ptr<TDFeSSLHttpClass> TDFeSSL::CriarHttpClass(TDFeSSL& dfeSSL, TSSLHttpLib lib) {
  // httpNone needs no registry entry; it gets the base class directly.
  if (lib == httpNone) return std::make_unique<TDFeSSLHttpClass>(dfeSSL);
  HttpClassFactory factory;
  {
    std::lock_guard guard(TheRegistry().lock);
    const auto it = TheRegistry().http.find(lib);
    if (it != TheRegistry().http.end()) factory = it->second;
  }
  if (!factory)
    throw EFiscDFeException(std::string("Suporte a \"") + NomeHttpLib(lib) +
                            "\" não registrado nesta compilação");
  // Called outside the registry lock, so building the transport never holds it.
  return factory(dfeSSL, lib);
}

// Each back end starts as its base class; the send mutex is held by shared_ptr because each
// TDFeSendThread keeps its own reference to it.
TDFeSSL::TDFeSSL()
    : FSSLCryptClass(std::make_unique<TDFeSSLCryptClass>(*this)),
      FSSLHttpClass(std::make_unique<TDFeSSLHttpClass>(*this)),
      FSSLXmlSignClass(std::make_unique<TDFeSSLXmlSignClass>(*this)),
      FHttpSendCriticalSection(std::make_shared<std::mutex>()) {}

TDFeSSL::~TDFeSSL() {
  // Abandoned workers still use a transport that refers to this gateway.
  for (auto& worker : FAbandonedThreads) {
    // Aborting before joining lets a request still in flight be stopped rather than waited out;
    // the certificate is unloaded only after every worker has ended.
    worker->Abort();
    worker->Join();
  }
  FAbandonedThreads.clear();
  try {
    DescarregarCertificado();
  } catch (...) {
  }
}

// An injected clock or sleeper takes precedence over the defaults; EnviarPorThread and SetSenha
// read time only through these.
platform::Clock& TDFeSSL::Clock() const { return FClock ? *FClock : platform::DefaultClock(); }
platform::Sleeper& TDFeSSL::Sleeper() const {
  return FSleeper ? *FSleeper : platform::DefaultSleeper();
}

void TDFeSSL::SetSSLCryptLib(TSSLCryptLib value) {
  if (value == FSSLCryptLib) return;
  // The new back end is built before the old one is touched, so the rejected cryCapicom value
  // leaves the current back end and FSSLCryptLib unchanged.
  std::unique_ptr<TDFeSSLCryptClass> novo;
  switch (value) {
    case cryOpenSSL: novo = std::make_unique<TDFeOpenSSL>(*this); break;
    case cryCapicom:
      throw EFiscDFeException(
          "Suporte a libCapicom foi desativado por compilação {$DEFINE DFE_SEM_CAPICOM}");
    case cryWinCrypt: novo = std::make_unique<TDFeWinCrypt>(*this); break;
    case cryNone: novo = std::make_unique<TDFeSSLCryptClass>(*this); break;
  }
  if (FSSLCryptClass) {
    try {
      // The old back end's certificate is unloaded, with errors ignored so the swap still happens.
      FSSLCryptClass->DescarregarCertificado();
    } catch (...) {
    }
  }
  FSSLCryptClass = std::move(novo);
  FSSLCryptLib = value;
}

void TDFeSSL::SetSSLHttpLib(TSSLHttpLib value) {
  if (value == FSSLHttpLib) return;
  // If CriarHttpClass throws, the current transport and FSSLHttpLib stay as they were.
  FSSLHttpClass = CriarHttpClass(*this, value);
  FSSLHttpLib = value;
}

void TDFeSSL::SetSSLXmlSignLib(TSSLXmlSignLib value) {
  if (value == FSSLXmlSignLib) return;
  // Each rejected value throws before FSSLXmlSignClass is replaced, so the current signer and
  // FSSLXmlSignLib stay.
  std::unique_ptr<TDFeSSLXmlSignClass> novo;
  switch (value) {
    case xsXmlSec:
      throw EFiscDFeException(
          "Suporte a \"xsXmlSec\" foi desativado por compilação {$DEFINE DFE_SEM_OPENSSL} ou "
          "{$DEFINE DFE_SEM_XMLSEC}");
    case xsMsXml:
      throw EFiscDFeException(
          "Suporte a \"xsMsXml\" foi desativado por compilação {$DEFINE DFE_SEM_MSXML}");
    case xsMsXmlCapicom:
      throw EFiscDFeException(
          "Suporte a \"xsMsXmlCapicom\" disponível apenas em MSWINDOWS, e sem a diretiva de "
          "compilação {$DEFINE DFE_SEM_MSXML}");
    case xsNone: novo = std::make_unique<TDFeSSLXmlSignClass>(*this); break;
    case xsLibXml2: {
      XmlSignClassFactory factory;
      {
        std::lock_guard guard(TheRegistry().lock);
        const auto it = TheRegistry().xmlSign.find(value);
        if (it != TheRegistry().xmlSign.end()) factory = it->second;
      }
      if (!factory)
        throw EFiscDFeException(std::string("Suporte a \"") + NomeXmlSignLib(value) +
                                "\" não registrado nesta compilação");
      novo = factory(*this);
      break;
    }
  }
  FSSLXmlSignClass = std::move(novo);
  FSSLXmlSignLib = value;
}

void TDFeSSL::DescarregarSeCarregado() {
  // Unloads only when a certificate is loaded, so changing settings before any load does nothing
  // more.
  if (FSSLCryptClass && FSSLCryptClass->CertificadoLido()) DescarregarCertificado();
}

void TDFeSSL::SetArquivoPFX(const std::string& value) {
  if (value == FArquivoPFX) return;
  FArquivoPFX = value;
  // An empty file name is only stored; a non-empty one clears the serial number and PFX data,
  // keeps the URL and unloads the certificate.
  if (value.empty()) return;
  FNumeroSerie.clear();
  FDadosPFX.clear();
  DescarregarSeCarregado();
}

void TDFeSSL::SetDadosPFX(const std::string& value) {
  if (value == FDadosPFX) return;
  FDadosPFX = value;
  // PFX data replaces every other source: file, URL and serial number.
  if (value.empty()) return;
  FArquivoPFX.clear();
  FURLPFX.clear();
  FNumeroSerie.clear();
  DescarregarSeCarregado();
}

void TDFeSSL::SetURLPFX(const std::string& value) {
  if (value == FURLPFX) return;
  FURLPFX = value;
  // A non-empty URL clears the serial number and data but keeps the file name.
  if (value.empty()) return;
  FNumeroSerie.clear();
  FDadosPFX.clear();
  DescarregarSeCarregado();
}

void TDFeSSL::SetNumeroSerie(const std::string& value) {
  std::string compact;
  // Blanks are dropped and letters uppercased: "00 a1 b2" becomes "00A1B2".
  for (char c : value)
    if (!platform::IsBlank(c)) compact += c;
  compact = platform::UpperAscii(compact);
  // The same number in another form ("00A1B2", "A1B2") is the same certificate.
  if (compact == FNumeroSerie ||
      (!compact.empty() && platform::certstore::SameSerial(compact, FNumeroSerie)))
    return;
  FNumeroSerie = compact;
  // An empty serial number is stored without clearing other sources or unloading.
  if (compact.empty()) return;
  FArquivoPFX.clear();
  FDadosPFX.clear();
  FURLPFX.clear();
  DescarregarSeCarregado();
}

void TDFeSSL::RestaurarFonteURL(const std::string& url, const std::string& arquivo) {
  // Sets the URL and file directly, with no comparison to the current values and no unload.
  FURLPFX = url;
  FArquivoPFX = arquivo;
  FDadosPFX.clear();
  FNumeroSerie.clear();
}

// FSenha holds the password scrambled with FK; scrambling it again with the same key gives the
// plain text.
std::string TDFeSSL::Senha() const { return EmbaralharSenhaXor(FSenha, FK); }

void TDFeSSL::SetSenha(const std::string& value) {
  // When the new password scrambles to the stored value under the current key, nothing changes and
  // the certificate stays loaded.
  if (!FK.empty() && EmbaralharSenhaXor(value, FK) == FSenha) return;
  // Each new password gets a new key from the clock's current time; a loaded certificate is then
  // unloaded so the next use reads it with the new password.
  FK = Clock().Now().Format("hhnnsszzz");
  FSenha = EmbaralharSenhaXor(value, FK);
  DescarregarSeCarregado();
}

bool TDFeSSL::CertificadoLido() const { return FSSLCryptClass->CertificadoLido(); }
platform::certstore::CertContext TDFeSSL::CertContextWinApi() {
  return FSSLCryptClass->CertContextWinApi();
}
std::string TDFeSSL::CertNumeroSerie() { return FSSLCryptClass->CertNumeroSerie(); }
platform::DateTime TDFeSSL::CertDataVenc() { return FSSLCryptClass->CertDataVenc(); }
std::string TDFeSSL::CertCertificadora() { return FSSLCryptClass->CertCertificadora(); }
std::string TDFeSSL::CertIssuerName() { return FSSLCryptClass->CertIssuerName(); }
std::string TDFeSSL::CertSubjectName() { return FSSLCryptClass->CertSubjectName(); }
std::string TDFeSSL::CertRazaoSocial() { return FSSLCryptClass->CertRazaoSocial(); }
std::string TDFeSSL::CertCNPJ() { return FSSLCryptClass->CertCNPJ(); }
TSSLTipoCertificado TDFeSSL::CertTipo() { return FSSLCryptClass->CertTipo(); }
TDadosCertificado& TDFeSSL::DadosCertificado() { return FSSLCryptClass->DadosCertificado(); }
TListaCertificados& TDFeSSL::ListaCertificados() { return FSSLCryptClass->ListaCertificados(); }
int TDFeSSL::HTTPResultCode() const { return FSSLHttpClass->HTTPResultCode(); }
int TDFeSSL::InternalErrorCode() const { return FSSLHttpClass->InternalErrorCode(); }

void TDFeSSL::CarregarCertificado() { FSSLCryptClass->CarregarCertificado(); }
void TDFeSSL::CarregarCertificadoSeNecessario() {
  FSSLCryptClass->CarregarCertificadoSeNecessario();
}
void TDFeSSL::DescarregarCertificado() {
  // The check lets this run even when no crypt back end exists.
  if (FSSLCryptClass) FSSLCryptClass->DescarregarCertificado();
}
void TDFeSSL::LerCertificadosStore() { FSSLCryptClass->LerCertificadosStore(); }

std::string TDFeSSL::SelecionarCertificado() {
  const std::string serie = FSSLCryptClass->SelecionarCertificado();
  // An empty result means nothing was chosen, and nothing is loaded.
  if (!serie.empty()) CarregarCertificado();
  return serie;
}

bool TDFeSSL::CarregarCertificadoPublico(const std::string& dadosX509Base64) {
  // The current certificate is unloaded even when the data is empty and false is returned.
  DescarregarCertificado();
  if (dadosX509Base64.empty()) return false;
  return FSSLCryptClass->CarregarCertificadoPublico(dadosX509Base64);
}

std::string TDFeSSL::CalcHash(std::istream* stream, TSSLDgst digest, TSSLHashOutput modoSaida,
                              bool assina) {
  if (stream == nullptr) throw EFiscDFeException("Stream inválido");
  // Flags are cleared so a stream already read to its end can be measured; a failed tellg gives
  // -1, which the size check also rejects.
  stream->clear();
  stream->seekg(0, std::ios::end);
  const auto size = stream->tellg();
  if (size <= 0) throw EFiscDFeException("Stream vazio");
  // Rewound so the back end reads from the first byte.
  stream->seekg(0);
  const std::string raw = FSSLCryptClass->CalcHash(*stream, digest, assina);
  switch (modoSaida) {
    case outHexa: return Hexa(raw);
    // The Base64 text is trimmed of surrounding blanks.
    case outBase64: return platform::Trim(platform::certstore::EncodeBase64(raw));
    case outBinary: return raw;
  }
  // Reached only for a mode outside the listed ones, which gets the raw bytes.
  return raw;
}

std::string TDFeSSL::CalcHash(const std::string& bytes, TSSLDgst digest,
                              TSSLHashOutput modoSaida, bool assina) {
  // The bytes go through an in-memory stream, so the same empty check and rewind apply.
  std::istringstream stream(bytes);
  return CalcHash(&stream, digest, modoSaida, assina);
}

std::string TDFeSSL::CalcHash(const std::vector<std::string>& lines, TSSLDgst digest,
                              TSSLHashOutput modoSaida, bool assina) {
  return CalcHash(JuntarLinhas(lines), digest, modoSaida, assina);
}

std::string TDFeSSL::CalcHashArquivo(const std::string& fileName, TSSLDgst digest,
                                     TSSLHashOutput modoSaida, bool assina) {
  // Opened in binary so line endings reach the digest unchanged.
  std::ifstream file(fileName, std::ios::binary);
  if (!file) throw EFiscDFeException("Arquivo: " + fileName + " não encontrado");
  return CalcHash(&file, digest, modoSaida, assina);
}

bool TDFeSSL::ValidarHash(std::istream* stream, TSSLDgst digest, const std::string& hash,
                          bool assinado) {
  if (stream == nullptr) throw EFiscDFeException("Stream inválido");
  stream->clear();
  stream->seekg(0, std::ios::end);
  const auto size = stream->tellg();
  if (size <= 0) throw EFiscDFeException("Stream vazio");
  // An empty hash is rejected before the back end is called.
  if (hash.empty()) throw EFiscDFeException("Hash vazio");
  stream->seekg(0);
  return FSSLCryptClass->ValidarHash(*stream, digest, hash, assinado);
}

bool TDFeSSL::ValidarHash(const std::string& bytes, TSSLDgst digest, const std::string& hash,
                          bool assinado) {
  std::istringstream stream(bytes);
  return ValidarHash(&stream, digest, hash, assinado);
}

bool TDFeSSL::ValidarHash(const std::vector<std::string>& lines, TSSLDgst digest,
                          const std::string& hash, bool assinado) {
  return ValidarHash(JuntarLinhas(lines), digest, hash, assinado);
}

std::string TDFeSSL::CalcHMAC(const std::string& binaryString, const std::string& key,
                              TSSLDgst digest) {
  // Each digest's own block size (RFC 4231: 128 bytes for SHA-512), so the
  // result is the standard HMAC for every digest.
  const std::size_t kBlock = digest == dgstSHA512 ? 128 : 64;
  std::string k = key;
  // A key longer than the block is replaced by its raw digest first.
  if (k.size() > kBlock) k = CalcHash(k, digest, outBinary, false);
  std::string inner(kBlock, '\x36');
  std::string outer(kBlock, '\x5C');
  // A shorter key is padded with zeros in effect, since only its own bytes are mixed into the
  // pads: with a 20-byte key and a 64-byte block, bytes 0-19 of each pad take the key and bytes
  // 20-63 stay 0x36 and 0x5C.
  for (std::size_t i = 0; i < k.size(); ++i) {
    inner[i] = static_cast<char>(inner[i] ^ k[i]);
    outer[i] = static_cast<char>(outer[i] ^ k[i]);
  }
  // Inner digest over the inner pad followed by the message, then outer digest over the outer pad
  // followed by that inner digest, both as raw bytes.
  const std::string innerHash = CalcHash(inner + binaryString, digest, outBinary, false);
  return CalcHash(outer + innerHash, digest, outBinary, false);
}

std::string TDFeSSL::Assinar(const std::string& conteudoXML, const std::string& docElement,
                             const std::string& infElement, const std::string& signatureNode,
                             const std::string& selectionNamespaces,
                             const std::string& idSignature, const std::string& idAttr,
                             const std::string& idSignatureValue) {
  std::string declaracao;
  // Taken before signing so it can be put back afterwards.
  if (DeclaraUTF8(conteudoXML)) declaracao = Declaracao(conteudoXML);

  if (FAntesDeAssinar) {
    std::string copia = conteudoXML;
    // The hook gets a copy; a changed copy is returned as the result with no signing, and an
    // unchanged one lets normal signing go on.
    FAntesDeAssinar(copia, docElement, infElement, signatureNode, selectionNamespaces,
                    idSignature);
    if (copia != conteudoXML) return copia;
  }

  std::string assinado =
      FSSLXmlSignClass->Assinar(conteudoXML, docElement, infElement, signatureNode,
                                selectionNamespaces, idSignature, idAttr, idSignatureValue);
  if (!declaracao.empty()) {
    // If the signer dropped the declaration it is put back in front; if it wrote a different one
    // at the start, that one is replaced; an equal one is left alone.
    if (assinado.rfind("<?", 0) != 0) {
      assinado = declaracao + assinado;
    } else {
      const std::string atual = Declaracao(assinado);
      if (atual != declaracao) assinado.replace(0, atual.size(), declaracao);
    }
  }
  return assinado;
}

bool TDFeSSL::Validar(const std::string& conteudoXML, const std::string& arqSchema,
                      std::string& msgErro) {
  if (arqSchema.empty()) throw EFiscDFeException("Arquivo de Schema não especificado");
  // Opened only to show the file exists and can be read; the back end gets the path.
  std::ifstream probe(arqSchema);
  if (!probe) throw EFiscDFeException("Arquivo \r\n" + arqSchema + "\r\nNão encontrado");
  msgErro.clear();
  return FSSLXmlSignClass->Validar(conteudoXML, arqSchema, msgErro);
}

bool TDFeSSL::VerificarAssinatura(const std::string& conteudoXML, std::string& msgErro,
                                  const std::string& infElement,
                                  const std::string& signatureNode,
                                  const std::string& selectionNamespaces,
                                  const std::string& idSignature, const std::string& idAttr) {
  // Cleared so it holds only what this call reports.
  msgErro.clear();
  return FSSLXmlSignClass->VerificarAssinatura(conteudoXML, msgErro, infElement, signatureNode,
                                                selectionNamespaces, idSignature, idAttr);
}

void TDFeSSL::ValidarCNPJCertificado(const std::string& cnpjDocumento) {
  const std::string documento = platform::OnlyDigits(cnpjDocumento);
  // Either number without exactly 14 digits, once non-digits are stripped, skips the check without
  // error; an 11-digit CPF, for example.
  if (documento.size() != 14) return;
  const std::string certificado = platform::OnlyDigits(CertCNPJ());
  if (certificado.size() != 14) return;
  const std::string erro = VerificarCNPJ(documento);
  if (!erro.empty()) throw EFiscDFeException("Erro CNPJ Documento: " + erro);
  // Only the first eight digits are compared, so a document from another establishment of the same
  // company, with different branch digits, passes.
  if (documento.substr(0, 8) != certificado.substr(0, 8))
    throw EFiscDFeException("O CNPJ do Documento é diferente do CNPJ do Certificado Digital");
}

std::string TDFeSSL::Enviar(std::string& conteudoXML, const std::string& url,
                            const std::string& soapAction, const std::string& mimeType,
                            const std::string& authorizationHeader, bool validateReturnCode) {
  // The certificate is loaded before the send lock is taken.
  if (FUseCertificateHTTP) CarregarCertificadoSeNecessario();
  // An empty MIME type becomes SOAP 1.2 with UTF-8.
  const std::string mime = mimeType.empty() ? "application/soap+xml; charset=utf-8" : mimeType;
  if (!FTimeOutPorThread) {
    // The direct path holds the mutex shared with workers for the whole request.
    std::lock_guard guard(*FHttpSendCriticalSection);
    return FSSLHttpClass->Enviar(conteudoXML, url, soapAction, mime, authorizationHeader,
                                 validateReturnCode);
  }
  // The thread path takes neither authorizationHeader nor validateReturnCode.
  return EnviarPorThread(conteudoXML, url, soapAction, mime);
}

std::string TDFeSSL::EnviarPorThread(const std::string& conteudoXML, const std::string& url,
                                     const std::string& soapAction,
                                     const std::string& mimeType) {
  // Workers abandoned earlier that have ended since are released here.
  std::erase_if(FAbandonedThreads, [](const std::shared_ptr<TDFeSendThread>& w) {
    // Finished workers are joined and dropped; ones still running stay in the list.
    if (!w->Done()) return false;
    w->Join();
    return true;
  });

  // FTimeOut is cut to whole seconds: 2500 gives a deadline 2000 ms away, and any value below 1000
  // a deadline of now. With 50 ms sleeps, the wait can pass the deadline by about one sleep.
  const std::int64_t deadline = Clock().Now().TotalMilliseconds() + (FTimeOut / 1000) * 1000;
  auto worker = TDFeSendThread::Start(this, FSSLHttpLib, conteudoXML, url, soapAction, mimeType);
  while (!worker->Done()) {
    if (Clock().Now().TotalMilliseconds() > deadline) break;
    Sleeper().SleepMs(50);
  }
  const std::string result = worker->Response();
  const std::string message = worker->ExceptMessage();
  // A finished worker is joined here; one still running is aborted and kept in FAbandonedThreads,
  // to be joined on a later call or in the destructor.
  if (worker->Done()) {
    worker->Join();
  } else {
    worker->Abort();
    FAbandonedThreads.push_back(std::move(worker));
  }
  // A worker's error message comes first; an empty response without one is reported as a time-out.
  if (!message.empty()) throw EFiscDFeException("Erro na thread de envio: " + message);
  if (result.empty())
    throw EFiscDFeException("Timeout - Não foi possível obter a resposta do servidor");
  return result;
}

void TDFeSSL::HTTPMethod(const std::string& method, const std::string& url) {
  FSSLHttpClass->HTTPMethod(method, url);
}

std::string TDFeSSL::HTTPGet(const std::string& url) {
  // Clear drops data left by earlier requests before the GET.
  FSSLHttpClass->Clear();
  FSSLHttpClass->HTTPMethod("GET", url);
  return FSSLHttpClass->DataResp();
}

std::string TDFeSSL::HTTPPost(const std::string& dataToSend, const std::string& url) {
  FSSLHttpClass->Clear();
  // The body is set after Clear, which would otherwise drop it.
  FSSLHttpClass->DataReq() = dataToSend;
  FSSLHttpClass->HTTPMethod("POST", url);
  return FSSLHttpClass->DataResp();
}

}  // namespace quenlo
