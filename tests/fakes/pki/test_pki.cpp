/*
 * Generates a small certificate hierarchy on disk for tests and describes it in a TestPki. It
 * holds a self-signed CA, a localhost server certificate with its chain, client certificates as
 * PEM and as PFX in two encryption styles, two broken PFX samples and a store folder tree. Pki()
 * makes one PkiHolder per process. The holder fills in the paths, then builds the files under an
 * exclusive file lock only when the folder lacks its completion marker. MakeCert and WritePfx do
 * the OpenSSL work, and Key and Cert keep what they create so the holder frees it.
 */
#include "tests/fakes/pki/test_pki.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "platform/certstore/openssl_init.h"

namespace quenlo::testing {

namespace {

namespace fs = std::filesystem;

// Each OpenSSL step goes through this, so a failure throws with the step's name and OpenSSL's last
// error text.
void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test PKI: ") + what + ": " +
                                    platform::certstore::LastOpenSSLError());
}

EVP_PKEY* NewKey(int bits) {
  EVP_PKEY* key = EVP_RSA_gen(static_cast<unsigned>(bits));
  Check(key != nullptr, "RSA key generation");
  return key;
}

struct NameEntry {
  const char* field;
  std::string value;
};

// Entries are appended in the order given (position -1), so repeated fields such as the two OU
// values keep their order. Values are taken as UTF-8.
X509_NAME* MakeName(const std::vector<NameEntry>& entries) {
  X509_NAME* name = X509_NAME_new();
  for (const auto& e : entries)
    Check(X509_NAME_add_entry_by_txt(name, e.field, MBSTRING_UTF8,
                                     reinterpret_cast<const unsigned char*>(e.value.data()),
                                     static_cast<int>(e.value.size()), -1, 0) == 1,
          "name entry");
  return name;
}

struct CertPlan {
  std::vector<NameEntry> subject;
  std::string serialHex;  // the INTEGER's value in hexadecimal
  std::string notBefore;  // ASN.1 time text, "YYMMDDHHMMSSZ" or "YYYYMMDDHHMMSSZ"
  std::string notAfter;
  std::vector<std::pair<int, std::string>> extensions;  // NID, value in config syntax
};

// With no issuer the certificate is self-signed: its issuer name is its own subject, the extension
// context points at itself, and it is signed with its own key. The version value 2 means X.509 v3.
X509* MakeCert(const CertPlan& plan, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey) {
  X509* cert = X509_new();
  X509_set_version(cert, 2);
  BIGNUM* bn = nullptr;
  // BN_hex2bn returns the number of hex digits read, so an empty or non-hex serial fails here.
  // Leading zeros vanish from the INTEGER: "008899AABBCCDD" encodes the same number as
  // "8899AABBCCDD".
  Check(BN_hex2bn(&bn, plan.serialHex.c_str()) > 0, "serial");
  ASN1_INTEGER* serial = BN_to_ASN1_INTEGER(bn, nullptr);
  X509_set_serialNumber(cert, serial);
  ASN1_INTEGER_free(serial);
  BN_free(bn);
  Check(ASN1_TIME_set_string(X509_getm_notBefore(cert), plan.notBefore.c_str()) == 1,
        "notBefore");
  Check(ASN1_TIME_set_string(X509_getm_notAfter(cert), plan.notAfter.c_str()) == 1, "notAfter");
  X509_NAME* subject = MakeName(plan.subject);
  X509_set_subject_name(cert, subject);
  X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : subject);
  X509_NAME_free(subject);
  X509_set_pubkey(cert, key);

  X509V3_CTX ctx;
  X509V3_set_ctx(&ctx, issuer ? issuer : cert, cert, nullptr, nullptr, 0);
  for (const auto& [nid, value] : plan.extensions) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    Check(ext != nullptr, value.c_str());
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
  }
  Check(X509_sign(cert, issuerKey ? issuerKey : key, EVP_sha256()) > 0, "sign");
  return cert;
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("test PKI: cannot write " + path);
}

// data points into the BIO's buffer, so the text is copied into the string before the BIO is
// freed.
std::string CertPem(X509* cert) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, cert);
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio, &data);
  std::string text(data, static_cast<std::size_t>(n));
  BIO_free(bio);
  return text;
}

std::string KeyPem(EVP_PKEY* key) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio, &data);
  std::string text(data, static_cast<std::size_t>(n));
  BIO_free(bio);
  return text;
}

// legacy: 3DES for the key bag, 40-bit RC2 for the certificates, SHA-1 MAC.
void WritePfx(const std::string& path, const char* password, EVP_PKEY* key, X509* cert,
              X509* ca, bool legacy) {
  // The CA, when given, goes into the file as an extra certificate. With no key, nid 0 is passed
  // for the key, so the file holds certificates only. The non-legacy form uses AES-256-CBC for
  // both parts.
  STACK_OF(X509)* chain = sk_X509_new_null();
  if (ca) sk_X509_push(chain, ca);
  const int keyNid = legacy ? NID_pbe_WithSHA1And3_Key_TripleDES_CBC : NID_aes_256_cbc;
  const int certNid = legacy ? NID_pbe_WithSHA1And40BitRC2_CBC : NID_aes_256_cbc;
  PKCS12* p12 = PKCS12_create(password, "quenlo", key, cert, chain, key ? keyNid : 0, certNid,
                              PKCS12_DEFAULT_ITER, 1, 0);
  sk_X509_free(chain);
  Check(p12 != nullptr, "PKCS12_create");
  // Redoes the MAC with SHA-1 and a single iteration. -1 takes the password length from the
  // string, and the null salt lets OpenSSL draw one.
  if (legacy) Check(PKCS12_set_mac(p12, password, -1, nullptr, 0, 1, EVP_sha1()) == 1, "mac");
  BIO* bio = BIO_new_file(path.c_str(), "wb");
  Check(bio != nullptr, "pfx file");
  i2d_PKCS12_bio(bio, p12);
  BIO_free(bio);
  PKCS12_free(p12);
}

// Builds an otherName SAN entry in OpenSSL config syntax. Example: SanIcp("1.2.3", "abc") gives
// "otherName:1.2.3;OCTETSTRING:abc". Several entries are joined with commas into one
// subject_alt_name value.
std::string SanIcp(const std::string& oid, const std::string& value) {
  return "otherName:" + oid + ";OCTETSTRING:" + value;
}

// Bump when the generated files change: old cached folders are then ignored.
constexpr const char* kPkiVersion = "1";

class PkiHolder {
 public:
  PkiHolder() {
    platform::certstore::EnsureOpenSSL();
    // One PKI per user and version, shared by every test process: generating
    // RSA keys in each of many parallel processes would starve the tests that
    // measure time. A lock file lets one process generate while the others wait.
    const char* tmp = std::getenv("TMPDIR");
    // TMPDIR is used when it is set and non-empty, else /tmp. The name adds the version and the
    // user id, for example /tmp/quenlo-test-pki-1-1000 for uid 1000. The marker is written only
    // after Build ends, so a process that died midway leaves a folder without it. The next process
    // to hold the lock removes that folder and rebuilds it.
    const std::string base = std::string(tmp && *tmp ? tmp : "/tmp") + "/quenlo-test-pki-" +
                             kPkiVersion + "-" + std::to_string(getuid());
    pki_.folder = base;
    Describe();
    const int lock = open((base + ".lock").c_str(), O_CREAT | O_RDWR, 0600);
    if (lock < 0) throw std::runtime_error("test PKI: cannot open the lock file");
    flock(lock, LOCK_EX);
    std::error_code ec;
    if (!fs::exists(base + "/complete", ec)) {
      fs::remove_all(base, ec);
      fs::create_directories(base);
      Build();
      WriteText(base + "/complete", kPkiVersion);
    }
    flock(lock, LOCK_UN);
    close(lock);
  }
  // Frees only objects made by Build; a process that found the folder complete made none.
  ~PkiHolder() {
    for (auto* p : keys_) EVP_PKEY_free(p);
    for (auto* c : certs_) X509_free(c);
  }
  const TestPki& Get() const { return pki_; }

 private:
  // Key and Cert record what they create for the destructor, and the pointers they return stay
  // owned by the holder.
  EVP_PKEY* Key(int bits) {
    keys_.push_back(NewKey(bits));
    return keys_.back();
  }
  X509* Cert(const CertPlan& plan, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey) {
    certs_.push_back(MakeCert(plan, key, issuer, issuerKey));
    return certs_.back();
  }
  std::string Path(const std::string& name) const { return pki_.folder + "/" + name; }

  std::vector<NameEntry> IcpName(const std::string& cn) const {
    return {{"C", "BR"},
            {"O", "ICP-Brasil"},
            {"ST", "SP"},
            {"L", "SAO PAULO"},
            {"OU", "Secretaria da Receita Federal do Brasil - RFB"},
            {"OU", "Certificado PJ A1"},
            {"CN", cn}};
  }

  // Only fills in facts and paths, with no file read or written. Example: the stem "pessoa" gives
  // pessoa.pem, pessoa.key, pessoa-legacy.pfx and pessoa-aes.pfx in the folder. serialHex keeps
  // the text as passed, leading zeros included.
  PkiClient Client(const std::string& stem, const std::string& cn, const std::string& shown,
                   const std::string& cnpj, int bits) const {
    PkiClient c;
    c.subjectCN = cn;
    c.serialHex = shown;
    c.cnpj = cnpj;
    c.keyBits = bits;
    c.certPem = Path(stem + ".pem");
    c.keyPem = Path(stem + ".key");
    c.pfxLegacy = Path(stem + "-legacy.pfx");
    c.pfxModern = Path(stem + "-aes.pfx");
    return c;
  }

  // The paths and facts, the same whether the files are made now or were
  // made by an earlier process.
  void Describe() {
    pki_.caCertPem = Path("ca.pem");
    pki_.caKeyPem = Path("ca.key");
    pki_.serverCertPem = Path("server.pem");
    pki_.serverKeyPem = Path("server.key");
    pki_.serverChainPem = Path("server-chain.pem");
    pki_.empresa = Client("empresa", "EMPRESA TESTE LTDA:11222333000181", "1A2B3C4D5E6F",
                          "11222333000181", 2048);
    pki_.altoSerial =
        Client("alto-serial", "OUTRA EMPRESA SA", "008899AABBCCDD", "33000167000101", 2048);
    pki_.pessoa = Client("pessoa", "JOAO DA SILVA", "5A5A01", "52998224725", 2048);
    pki_.expirado =
        Client("expirado", "EMPRESA VENCIDA LTDA:11222333000181", "0BAD", "11222333000181", 2048);
    pki_.grande =
        Client("grande", "EMPRESA GRANDE SA:11444777000161", "4096", "11444777000161", 4096);
    pki_.pfxSemChave = Path("sem-chave.pfx");
    pki_.naoPfx = Path("nao-pfx.pfx");
    pki_.storeRoot = Path("store");
  }

  // Appends the same three leaf extensions after the caller's ones and signs with the CA. It
  // writes the certificate, the key and both PFX forms to the client's paths, then returns the
  // certificate and key, which are still owned by the holder.
  std::pair<X509*, EVP_PKEY*> MakeClient(const PkiClient& c,
                                         std::vector<std::pair<int, std::string>> extensions,
                                         EVP_PKEY* key, const std::string& notBefore = "20240101000000Z",
                                         const std::string& notAfter = "20491231235959Z") {
    CertPlan plan{IcpName(c.subjectCN), c.serialHex, notBefore, notAfter, std::move(extensions)};
    plan.extensions.emplace_back(NID_basic_constraints, "critical,CA:FALSE");
    plan.extensions.emplace_back(NID_key_usage,
                                 "critical,digitalSignature,nonRepudiation,keyEncipherment");
    plan.extensions.emplace_back(NID_ext_key_usage, "clientAuth,emailProtection");
    X509* cert = Cert(plan, key, ca_, caKey_);
    WriteText(c.certPem, CertPem(cert));
    WriteText(c.keyPem, KeyPem(key));
    WritePfx(c.pfxLegacy, kPfxPassword, key, cert, ca_, true);
    WritePfx(c.pfxModern, kPfxPassword, key, cert, ca_, false);
    return {cert, key};
  }

  // The CA comes first because every other certificate is signed with its key. One 2048-bit leaf
  // key serves the server and every client except grande, which gets the 4096-bit key.
  void Build() {
    caKey_ = Key(2048);
    EVP_PKEY* leafKey = Key(2048);
    EVP_PKEY* bigKey = Key(4096);

    CertPlan caPlan{{{"C", "BR"},
                     {"O", "ICP-Brasil"},
                     {"OU", "Secretaria da Receita Federal do Brasil - RFB"},
                     {"CN", "AC TESTE QUENLO RFB v5"}},
                    "01",
                    "20200101000000Z",
                    "20491231235959Z",
                    {{NID_basic_constraints, "critical,CA:TRUE"},
                     {NID_key_usage, "critical,keyCertSign,cRLSign"},
                     {NID_subject_key_identifier, "hash"}}};
    ca_ = Cert(caPlan, caKey_, nullptr, nullptr);
    WriteText(pki_.caCertPem, CertPem(ca_));
    WriteText(pki_.caKeyPem, KeyPem(caKey_));

    CertPlan serverPlan{{{"C", "BR"}, {"O", "Quenlo Testes"}, {"CN", "localhost"}},
                        "0A",
                        "20240101000000Z",
                        "20491231235959Z",
                        {{NID_basic_constraints, "critical,CA:FALSE"},
                         {NID_key_usage, "critical,digitalSignature,keyEncipherment"},
                         {NID_ext_key_usage, "serverAuth"},
                         {NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1"}}};
    X509* server = Cert(serverPlan, leafKey, ca_, caKey_);
    WriteText(pki_.serverCertPem, CertPem(server));
    WriteText(pki_.serverKeyPem, KeyPem(leafKey));
    WriteText(pki_.serverChainPem, CertPem(server) + CertPem(ca_));

    // One value, reused in the SAN of both empresa and pessoa.
    const std::string cpfData = "01011980" "52998224725" "00000000000" "000000000000000" "SSPSP0";
    const auto empresa = MakeClient(
        pki_.empresa,
        {{NID_subject_alt_name, SanIcp("2.16.76.1.3.3", "11222333000181") + "," +
                                    SanIcp("2.16.76.1.3.4", cpfData)}},
        leafKey);
    const auto alto = MakeClient(
        pki_.altoSerial,
        {{NID_subject_alt_name,
          "email:contato@outra.com.br," + SanIcp("2.16.76.1.3.3", "33000167000101")}},
        leafKey);
    const auto pessoa = MakeClient(
        pki_.pessoa, {{NID_subject_alt_name, SanIcp("2.16.76.1.3.1", cpfData)}}, leafKey);
    // expirado gets only the standard leaf extensions, and its validity bounds use the
    // two-digit-year time form.
    MakeClient(pki_.expirado, {}, leafKey, "990101000000Z", "010101000000Z");
    const auto grande = MakeClient(pki_.grande, {}, bigKey);

    // sem-chave holds only the empresa certificate, and nao-pfx is plain text.
    WritePfx(pki_.pfxSemChave, kPfxPassword, nullptr, empresa.first, nullptr, false);
    WriteText(pki_.naoPfx, "isto nao e um arquivo PFX\n");

    // The store folders.
    const std::string my = pki_.storeRoot + "/CurrentUser/My";
    const std::string machine = pki_.storeRoot + "/LocalMachine/My";
    fs::create_directories(my);
    fs::create_directories(machine);
    // The store's PFX files use an empty password, and its PEM files hold the certificate and key
    // together.
    WritePfx(my + "/10-empresa.pfx", "", empresa.second, empresa.first, ca_, false);
    // A second certificate from the same CA with empresa's serial but another subject and no
    // extensions. It exists only in the store and is not described in TestPki.
    X509* dup = Cert(CertPlan{IcpName("EMPRESA DUPLICADA:11222333000181"), "1A2B3C4D5E6F",
                              "20240101000000Z", "20491231235959Z", {}},
                     leafKey, ca_, caKey_);
    WriteText(my + "/20-empresa-dup.pem", CertPem(dup) + KeyPem(leafKey));
    WriteText(my + "/30-alto-serial.pem", CertPem(alto.first) + KeyPem(alto.second));
    WritePfx(my + "/40-pessoa.pfx", "", pessoa.second, pessoa.first, ca_, false);
    WriteText(machine + "/10-grande.pem", CertPem(grande.first) + KeyPem(grande.second));
  }

  TestPki pki_;
  EVP_PKEY* caKey_ = nullptr;
  X509* ca_ = nullptr;
  std::vector<EVP_PKEY*> keys_;
  std::vector<X509*> certs_;
};

}  // namespace

// Collects everything the command writes to standard output. It throws when the command cannot
// start or when pclose reports a non-zero status, and the output read so far is then dropped.
std::string RunCommand(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run: " + command);
  std::string output;
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  if (pclose(pipe) != 0) throw std::runtime_error("command failed: " + command);
  return output;
}

// The function-local static is built on the first call, once per process, with thread-safe
// initialisation. Every later call returns the same TestPki.
const TestPki& Pki() {
  static PkiHolder holder;
  return holder.Get();
}

}  // namespace quenlo::testing
