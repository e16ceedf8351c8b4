/*
 * Certificate back end built on platform::certstore. A certificate is either imported in memory
 * from PFX bytes or found by serial number in an opened store. Each object holds the loaded
 * context, an optional token reference, the store and a PFX cache until DescarregarCertificado
 * drops them. LerInfoCertificadoCarregado runs after a load: it classifies the certificate as A1
 * or A3, fills its data and, for token certificates, joins the token's login and sets the PIN from
 * the gateway's password. That PIN is set once per process and recorded in a mutex-guarded map
 * shared by every instance. CalcHash and ValidarHash digest, sign or verify streams through
 * OpenSSL and turn failures into EFiscDFeException with an eight-digit hex code.
 */
#include "dfe/ssl/dfe_win_crypt.h"

#include <cstdio>
#include <map>
#include <mutex>

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/x509.h>

#include "dfe/exceptions.h"
#include "dfe/ssl/dfe_ssl.h"
#include "dfe/ssl/dfe_ssl_record.h"
#include "platform/certstore/base64.h"
#include "platform/certstore/certificate_fields.h"
#include "platform/certstore/pfx.h"
#include "platform/certstore/stream_signature.h"
#include "platform/ui/ui.h"

namespace quenlo {

namespace cs = platform::certstore;

namespace {

// Codes of the Windows cryptography that the messages show.
constexpr unsigned long kCryptENoKeyProperty = 0x8009200B;
constexpr unsigned long kScardWrongChv = 0x8010006B;
constexpr unsigned long kScardChvBlocked = 0x8010006C;

// Keeps the low 32 bits as eight uppercase, zero-padded hex digits; 0x8009200B gives "8009200B"
// and 0 gives "00000000".
std::string Codigo(unsigned long code) {
  char text[16];
  std::snprintf(text, sizeof text, "%08lX", code & 0xFFFFFFFFUL);
  return text;
}

// Known codes get fixed texts; any other code gets the generic message with its code appended.
std::string TextoProvedor(unsigned long code) {
  switch (code) {
    case 0x80090019: return "Provedor de Criptografia não encontrado. Verifique a configuração do Certificado";
    case 0x80090016: return "O recipiente da chave não pôde ser aberto";
    case 0x8009001A: return "Estrutura de Chave obtida no Provedor de Criptografia está corrompida";
    default: return "Falha em obter Provedor de Criptografia do Certificado. Erro: " + Codigo(code);
  }
}

// The process-wide list of token certificates whose PIN is set: serial to
// the token (module and label) whose login it opened.
std::mutex& PinLock() {
  static std::mutex lock;
  return lock;
}
// Each key is a certificate serial and each value is ChaveToken of its token, so SairDaSessaoToken
// can erase every serial of one token at once.
std::map<std::string, std::string>& PinSet() {
  static std::map<std::string, std::string> serials;
  return serials;
}
// Module and token label are joined with a newline into one comparable key.
std::string ChaveToken(const cs::TokenRef& ref) { return ref.module + '\n' + ref.token; }

// A failure inside the hashing steps, carrying the code the message shows.
struct FalhaPasso {
  std::string message;
  unsigned long code;
};

// Takes the last error on OpenSSL's error queue and clears the queue, so a later step does not
// report a stale code; it gives 0 when the queue is empty.
unsigned long UltimoErroOpenSSL() {
  const unsigned long code = ERR_peek_last_error();
  ERR_clear_error();
  return code;
}

}  // namespace

cs::CertContext PFXDataToCertContextWinApi(const std::string& dadosPFX, const std::string& senha) {
  // Checked before loading, so bytes that are not PFX get the same message as a NotPfx failure
  // from LoadPfx.
  if (!cs::IsPfx(dadosPFX))
    throw EFiscDFeException("PFXDataToCertContextWinApi: DadosPFX informado não são válidos");
  try {
    return cs::LoadPfx(dadosPFX, senha);
  } catch (const cs::CertStoreError& e) {
    switch (e.failure()) {
      case cs::CertStoreFailure::NotPfx:
        throw EFiscDFeException("PFXDataToCertContextWinApi: DadosPFX informado não são válidos");
      case cs::CertStoreFailure::WrongPassword:
        throw EFiscDFeException("PFXDataToCertContextWinApi: Senha informada está errada");
      case cs::CertStoreFailure::NoPrivateKey:
        throw EFiscDFeException(
            "PFXDataToCertContextWinApi: Falha ao localizar o Certificado com a Chave Privada.");
      default:
        throw EFiscDFeException(
            "PFXDataToCertContextWinApi: Falha em \"PFXImportCertStore\" Erro: " +
            Codigo(e.code()));
    }
  }
}

std::string ExportCertStoreToPFXData(const cs::CertContext& context, const std::string& senha) {
  try {
    return cs::ExportPfx(context, senha);
  } catch (const cs::CertStoreError& e) {
    // Only an unexportable key raises the NoPrivateKey exception type, so callers can tell it
    // apart from other export failures.
    if (e.failure() == cs::CertStoreFailure::KeyNotExportable)
      throw EFiscDFeExceptionNoPrivateKey("Certificado não permite Exportar Chave Privada.");
    throw EFiscDFeException("ExportCertStoreToPFXData: Falha em \"PFXExportCertStoreEx\" Erro: " +
                            Codigo(e.code()));
  }
}

TDFeWinCrypt::TDFeWinCrypt(TDFeSSL& dfeSSL) : TDFeSSLCryptClass(dfeSSL) { Clear(); }

TDFeWinCrypt::~TDFeWinCrypt() {
  // A destructor must not throw, so failures are swallowed; unloading still leaves the token login
  // if this object held it.
  try {
    DescarregarCertificado();
  } catch (...) {
  }
}

std::set<std::string> TDFeWinCrypt::SeriesComPin() {
  // Copied under the lock, so the caller gets a snapshot that later logins or logouts do not
  // change.
  std::lock_guard guard(PinLock());
  std::set<std::string> series;
  for (const auto& [serie, token] : PinSet()) series.insert(serie);
  return series;
}

void TDFeWinCrypt::EntrarNaSessaoToken() {
  // Joins at most once per object, and only when a token certificate is loaded.
  if (FpUsuarioToken || !FpToken) return;
  cs::AddTokenUser(*FpToken);
  FpUsuarioToken = true;
}

void TDFeWinCrypt::SairDaSessaoToken() {
  if (!FpUsuarioToken) return;
  // The flag is cleared first, so this object releases the token at most once, even if
  // ReleaseTokenUser throws.
  FpUsuarioToken = false;
  // Other gateways may still sign with this token: only the last one out
  // logs out, and only then are its PINs forgotten.
  if (!cs::ReleaseTokenUser(*FpToken)) return;
  const std::string token = ChaveToken(*FpToken);
  std::lock_guard guard(PinLock());
  // Every serial recorded for this token is erased, so all its certificates need the PIN again on
  // their next load.
  std::erase_if(PinSet(), [&](const auto& entry) { return entry.second == token; });
}

void TDFeWinCrypt::AbrirStore() {
  // Once opened, the store stays open until DescarregarCertificado resets it, or until
  // LerCertificadosStore closes a store it opened itself.
  if (FpStore) return;
  const TSSLStoreLocation location = FpDFeSSL.StoreLocation();
  try {
    FpStore = cs::CertStore::Open(
        location == slLocalMachine ? cs::StoreScope::LocalMachine : cs::StoreScope::CurrentUser,
        FpDFeSSL.StoreName());
  } catch (const cs::CertStoreError&) {
    throw EFiscDFeException("TDFeWinCrypt. Erro ao abrir StoreName: " + FpDFeSSL.StoreName() +
                            " Location: " + std::to_string(static_cast<int>(location)));
  }
}

cs::CertContext TDFeWinCrypt::CertContextWinApi() {
  // This may go through the gateway back into CarregarCertificadoDeDadosPFX or
  // CarregarCertificadoDeNumeroSerie before the context is returned.
  FpDFeSSL.CarregarCertificadoSeNecessario();
  return FpCertContext;
}

std::string TDFeWinCrypt::CertPFXData() {
  // Cached until DescarregarCertificado clears it. The gateway's own PFX bytes are preferred;
  // otherwise the loaded certificate is exported with the gateway password, which can throw
  // EFiscDFeExceptionNoPrivateKey.
  if (FpPFXData.empty()) {
    FpDFeSSL.CarregarCertificadoSeNecessario();
    if (!FpDFeSSL.DadosPFX().empty())
      FpPFXData = FpDFeSSL.DadosPFX();
    else
      FpPFXData = ExportCertStoreToPFXData(FpCertContext, FpDFeSSL.Senha());
  }
  return FpPFXData;
}

void TDFeWinCrypt::CarregarCertificadoDeDadosPFX() {
  // PFX data needs no store folder: it is imported in memory.
  FpCertContext = PFXDataToCertContextWinApi(FpDFeSSL.DadosPFX(), FpDFeSSL.Senha());
  // A PFX key never lives on a token, so any earlier token reference is dropped and the
  // certificate is not classified as A3 through it.
  FpToken.reset();
}

void TDFeWinCrypt::CarregarCertificadoDeNumeroSerie() {
  AbrirStore();
  const cs::StoreEntry* entry = FpStore->FindBySerial(FpDFeSSL.NumeroSerie());
  if (entry == nullptr)
    throw EFiscDFeException("Certificado Série: \"" + FpDFeSSL.NumeroSerie() +
                            "\", não encontrado!");
  FpCertContext = entry->context;
  // Whether the store entry names a token decides A3 handling and the PIN steps in
  // LerInfoCertificadoCarregado.
  FpToken = entry->token;
}

void TDFeWinCrypt::DefinirPin(const std::string& pin, bool raiseOthers) {
  // Without a token there is no key to unlock, so the fixed no-key-property text is raised.
  if (!FpToken) throw EFiscDFeException(TextoProvedor(kCryptENoKeyProperty));
  try {
    FpCertContext = cs::OpenTokenKey(*FpToken, FpCertContext, pin);
  } catch (const cs::CertStoreError& e) {
    switch (e.failure()) {
      case cs::CertStoreFailure::WrongPin:
        throw EFiscDFeException(
            "O cartão não pode ser acessado porque o PIN errado foi apresentado.");
      case cs::CertStoreFailure::PinBlocked:
        throw EFiscDFeException(
            "O cartão não pode ser acessado porque o número máximo de tentativas de entrada de "
            "PIN foi atingido");
      default:
        // When raiseOthers is false, other failures are ignored and the context keeps no key, so
        // the caller records no PIN.
        if (raiseOthers)
          throw EFiscDFeException("Falha ao Definir PIN do Certificado. Erro: " +
                                  Codigo(e.code()));
    }
  }
}

void TDFeWinCrypt::LerInfoCertificadoCarregado() {
  if (FpCertContext.Empty()) throw EFiscDFeException("Certificado Digital não Carregado!");
  // A token reference makes the certificate A3; otherwise a hardware key is A3 and a software key
  // A1; with no key it stays unknown.
  TSSLTipoCertificado tipo = tpcDesconhecido;
  if (FpToken)
    tipo = tpcA3;
  else if (FpCertContext.PrivateKey() != nullptr)
    tipo = FpCertContext.Storage() == cs::KeyStorage::Hardware ? tpcA3 : tpcA1;
  FpDadosCertificado.SetTipo(tipo);
  PreencherDadosCertificadoStore(FpDadosCertificado, FpCertContext.Certificate());
  FpCertificadoLido = true;

  // Everything below is for token certificates only; a hardware key without a token reference
  // stops here.
  if (tipo != tpcA3 || !FpToken) return;
  const std::string serie = FpDadosCertificado.NumeroSerie();
  EntrarNaSessaoToken();
  // Read under the lock, but the lock is released before any token call below.
  bool pinDefinido;
  {
    std::lock_guard guard(PinLock());
    pinDefinido = PinSet().count(serie) > 0;
  }
  if (pinDefinido) {
    // The token is logged in already: only join the key to the certificate.
    if (FpCertContext.PrivateKey() == nullptr) {
      try {
        // The PIN is empty because the token's login is already open; on failure the context stays
        // without a key, and signing then reports the no-key message.
        FpCertContext = cs::OpenTokenKey(*FpToken, FpCertContext, {});
      } catch (const cs::CertStoreError&) {
      }
    }
    return;
  }
  const std::string senha = FpDFeSSL.Senha();
  // With no password the token is joined but not unlocked, and nothing is recorded.
  if (senha.empty()) return;
  try {
    DefinirPin(senha, false);
  } catch (const EFiscDFeException&) {
    // After a PIN failure this object leaves the token and the gateway password is cleared, so a
    // later load does not try the same PIN again.
    SairDaSessaoToken();
    FpDFeSSL.SetSenha("");
    throw;
  }
  // Recorded only when a key was actually opened; a silent failure leaves no entry, so the next
  // load tries the PIN again.
  if (FpCertContext.PrivateKey() != nullptr) {
    std::lock_guard guard(PinLock());
    PinSet()[serie] = ChaveToken(*FpToken);
  }
}

std::string TDFeWinCrypt::Versao() {
  return std::string("libcrypto ") + OpenSSL_version(OPENSSL_VERSION_STRING);
}

std::string TDFeWinCrypt::CalcHash(std::istream& stream, TSSLDgst digest, bool assina) {
  // RIPEMD-160 is refused before any digest lookup or certificate load.
  if (digest == dgstRMD160)
    throw EFiscDFeException(std::string("Digest ") + NomeEnumDigest(digest) +
                            " não suportado em " + ClassName());
  try {
    // dgstSHA maps to "sha1"; the other digests use their OpenSSL name.
    const EVP_MD* md = cs::DigestByName(digest == dgstSHA ? "sha1" : NomeDigestOpenSSL(digest));
    if (md == nullptr)
      throw FalhaPasso{std::string("O Provedor de Criptografia não suporta o algoritmo: ") +
                           NomeEnumDigest(digest),
                       0x80090008 /* NTE_BAD_ALGID */};
    // A plain digest needs no certificate; only signing loads one.
    if (!assina) return cs::DigestStream(stream, md);
    FpDFeSSL.CarregarCertificadoSeNecessario();
    if (FpCertContext.Empty())
      throw FalhaPasso{"Certificado não pode ser carregado po MS CryptoAPI", 0};
    if (FpCertContext.PrivateKey() == nullptr)
      throw FalhaPasso{TextoProvedor(kCryptENoKeyProperty), kCryptENoKeyProperty};
    return cs::SignStream(stream, md, FpCertContext.PrivateKey());
  } catch (const FalhaPasso& f) {
    throw EFiscDFeException(f.message + " , erro: $" + Codigo(f.code));
  } catch (const cs::CertStoreError& e) {
    // A store error without its own code reports the last OpenSSL error instead.
    throw EFiscDFeException(std::string(e.what()) + " , erro: $" +
                            Codigo(e.code() != 0 ? e.code() : UltimoErroOpenSSL()));
  }
}

bool TDFeWinCrypt::ValidarHash(std::istream& stream, TSSLDgst digest, const std::string& hash,
                               bool assinado) {
  if (digest == dgstRMD160)
    throw EFiscDFeException(std::string("Digest ") + NomeEnumDigest(digest) +
                            " não suportado em " + ClassName());
  // Only verification needs the certificate, and it is loaded only when none is loaded.
  if (assinado && FpCertContext.Empty()) CarregarCertificado();
  try {
    const EVP_MD* md = cs::DigestByName(digest == dgstSHA ? "sha1" : NomeDigestOpenSSL(digest));
    if (md == nullptr)
      throw FalhaPasso{std::string("O Provedor de Criptografia não suporta o algoritmo: ") +
                           NomeEnumDigest(digest),
                       0x80090008};
    // The hash is compared as an exact string with DigestStream's text, so its letters and
    // encoding must match.
    if (!assinado) return cs::DigestStream(stream, md) == hash;
    EVP_PKEY* publicKey = X509_get0_pubkey(FpCertContext.Certificate());
    if (publicKey == nullptr) throw FalhaPasso{"CryptImportPublicKeyInfo", UltimoErroOpenSSL()};
    return cs::VerifyStream(stream, md, publicKey, hash);
  } catch (const FalhaPasso& f) {
    throw EFiscDFeException(f.message + " , erro: $" + Codigo(f.code));
  } catch (const cs::CertStoreError& e) {
    throw EFiscDFeException(std::string(e.what()) + " , erro: $" +
                            Codigo(e.code() != 0 ? e.code() : UltimoErroOpenSSL()));
  }
}

void TDFeWinCrypt::DescarregarCertificado() {
  // SairDaSessaoToken reads FpToken, so the token reference is reset only after leaving, and the
  // base class is cleared last.
  FpCertContext = {};
  SairDaSessaoToken();
  FpToken.reset();
  FpStore.reset();
  FpPFXData.clear();
  TDFeSSLCryptClass::DescarregarCertificado();
}

std::string TDFeWinCrypt::SelecionarCertificado() {
  // Unloaded before listing so the store opens fresh, and again after the choice so
  // CarregarCertificado starts from only the chosen serial.
  DescarregarCertificado();
  AbrirStore();
  platform::ChoiceList list;
  list.title = "Selecione um Certificado";
  list.prompt = "Selecione o Certificado que deseja utilizar:";
  list.columns = {"Emitido para", "Número de série", "Validade"};
  std::vector<std::string> serials;
  for (const auto& entry : FpStore->Entries()) {
    TDadosCertificado dados;
    PreencherDadosCertificadoStore(dados, entry.context.Certificate());
    // Falls back to the subject name when the certificate has no company name.
    list.rows.push_back({dados.RazaoSocial().empty() ? dados.SubjectName() : dados.RazaoSocial(),
                         dados.NumeroSerie(), dados.DataVenc().Format("dd/mm/yyyy")});
    serials.push_back(dados.NumeroSerie());
  }
  const int chosen = platform::CurrentUi().Choose(list);
  std::string serie;
  // A negative or out-of-range choice leaves the serial empty, so nothing is loaded and "" is
  // returned.
  if (chosen >= 0 && static_cast<std::size_t>(chosen) < serials.size()) serie = serials[chosen];
  DescarregarCertificado();
  if (!serie.empty()) {
    FpDFeSSL.SetNumeroSerie(serie);
    CarregarCertificado();
  }
  return serie;
}

void TDFeWinCrypt::LerCertificadosStore() {
  FpListaCertificados.Clear();
  // The store is closed again only when this call opened it, so a store in use by a loaded
  // certificate stays open.
  const bool estavaAberto = FpStore.has_value();
  AbrirStore();
  for (const auto& entry : FpStore->Entries())
    PreencherDadosCertificadoStore(FpListaCertificados.New(), entry.context.Certificate());
  if (!estavaAberto) FpStore.reset();
}

bool TDFeWinCrypt::CarregarCertificadoPublico(const std::string& dadosX509Base64) {
  DescarregarCertificado();
  // Invalid Base64 or DER returns false, with the earlier certificate already unloaded.
  const auto der = cs::DecodeBase64(dadosX509Base64);
  if (!der) return false;
  X509* cert = cs::CertificateFromDer(*der);
  if (cert == nullptr) return false;
  // Only the public certificate is held, with no key or chain, so signing with it fails with the
  // no-key message.
  FpCertContext = cs::CertContext(cert, nullptr, {}, cs::KeyStorage::None);
  PreencherDadosCertificadoStore(FpDadosCertificado, cert);
  return !FpDadosCertificado.SubjectName().empty();
}

}  // namespace quenlo
