/*
 * Builds a certificate store from a folder. FolderFor resolves the folder from an environment
 * variable or the fixed locations, matching names without regard to case. Open reads every regular
 * file in file-name order, and each file's extension picks the loader: PKCS#12, PEM, or a token
 * reference file. Entries that fail to load are dropped without error, and FindBySerial searches
 * what remains in that order.
 */
#include "platform/certstore/cert_store.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include "platform/certstore/certificate_fields.h"
#include "platform/certstore/openssl_init.h"
#include "platform/certstore/pfx.h"
#include "platform/text/ascii.h"

namespace quenlo::platform::certstore {

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // An unreadable file gives an empty string, which every loader then rejects.
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Certificates and an optional key from PEM text; the first certificate is
// the entry, the others its chain.
std::optional<CertContext> FromPem(const std::string& text) {
  BIO* bio = BIO_new_mem_buf(text.data(), static_cast<int>(text.size()));
  std::vector<X509*> certs;
  while (X509* c = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) certs.push_back(c);
  ERR_clear_error();
  BIO_free(bio);
  // The first BIO has been consumed by the certificate reads, so a fresh one is made to look for
  // the key from the start.
  bio = BIO_new_mem_buf(text.data(), static_cast<int>(text.size()));
  // The empty passphrase means a key encrypted with any real password fails to load, and the
  // certificate is then kept without a key.
  EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, const_cast<char*>(""));
  ERR_clear_error();
  BIO_free(bio);
  if (certs.empty()) {
    EVP_PKEY_free(key);
    return std::nullopt;
  }
  X509* first = certs.front();
  certs.erase(certs.begin());
  // A key that does not match the first certificate is discarded rather than reported, so the
  // entry loads as a certificate without a key.
  if (key != nullptr && X509_check_private_key(first, key) != 1) {
    ERR_clear_error();
    EVP_PKEY_free(key);
    key = nullptr;
  }
  return CertContext(first, key, std::move(certs), KeyStorage::Software);
}

std::optional<StoreEntry> FromTokenFile(const std::string& text) {
  TokenRef ref;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Only lines before the first "-----BEGIN" are read as settings. Keys are matched without
    // regard to case, and lines without "=" or with unknown keys are ignored.
    auto end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = platform::Trim(text.substr(pos, end - pos));
    pos = end + 1;
    if (line.rfind("-----BEGIN", 0) == 0) break;
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = platform::LowerAscii(platform::Trim(line.substr(0, eq)));
    const std::string value = platform::Trim(line.substr(eq + 1));
    if (key == "module") ref.module = value;
    else if (key == "token") ref.token = value;
    else if (key == "id") ref.id = value;
  }
  auto context = FromPem(text);
  // A file with no "module=" line, or with no certificate, is skipped.
  if (!context || ref.module.empty()) return std::nullopt;
  // The certificate alone: its key is reached through the token.
  X509* cert = context->Certificate();
  // `context` frees its references when it goes out of scope, so the new context takes extra
  // references on the certificate and on each issuer.
  X509_up_ref(cert);
  std::vector<X509*> chain;
  for (X509* c : context->Chain()) {
    X509_up_ref(c);
    chain.push_back(c);
  }
  return StoreEntry{{}, CertContext(cert, nullptr, std::move(chain), KeyStorage::None), ref};
}

std::optional<StoreEntry> ReadEntry(const fs::path& path) {
  // The extension is lower-cased, so "A.PFX" loads like "a.pfx". Only CertStoreError from LoadPfx
  // is caught, and any other exception escapes Open.
  const std::string ext = platform::LowerAscii(path.extension().string());
  const std::string bytes = ReadAll(path);
  if (ext == ".pfx" || ext == ".p12") {
    try {
      return StoreEntry{path.string(), LoadPfx(bytes, ""), std::nullopt};
    } catch (const CertStoreError&) {
      return std::nullopt;
    }
  }
  if (ext == ".pem" || ext == ".crt") {
    auto context = FromPem(bytes);
    if (!context) return std::nullopt;
    return StoreEntry{path.string(), *context, std::nullopt};
  }
  if (ext == ".p11") {
    auto entry = FromTokenFile(bytes);
    if (entry) entry->file = path.string();
    return entry;
  }
  return std::nullopt;
}

// The child of `parent` named `name` without regard to case.
fs::path ChildIgnoringCase(const fs::path& parent, const std::string& name) {
  const fs::path exact = parent / name;
  std::error_code ec;
  // The exact spelling is tried first, then a scan for a case-insensitive match.
  if (fs::exists(exact, ec)) return exact;
  for (const auto& entry : fs::directory_iterator(parent, ec))
    if (platform::EqualsIgnoreCase(entry.path().filename().string(), name)) return entry.path();
  // With no match the exact path is returned anyway, so a missing folder surfaces later in Open's
  // directory check.
  return exact;
}

}  // namespace

std::string CertStore::FolderFor(StoreScope scope, const std::string& storeName) {
  fs::path root;
  // A variable set to an empty string counts as unset.
  if (const char* env = std::getenv("QUENLO_CERTSTORE"); env != nullptr && *env != '\0') {
    root = ChildIgnoringCase(env, scope == StoreScope::LocalMachine ? "LocalMachine"
                                                                    : "CurrentUser");
  } else if (scope == StoreScope::LocalMachine) {
    root = "/etc/quenlo/certstore";
  } else {
    const char* home = std::getenv("HOME");
    // With HOME unset, the path becomes relative to the current directory.
    root = fs::path(home ? home : "") / ".local/share/quenlo/certstore";
  }
  return ChildIgnoringCase(root, storeName).string();
}

CertStore CertStore::Open(StoreScope scope, const std::string& storeName) {
  // OpenSSL is set up before any file is parsed.
  EnsureOpenSSL();
  CertStore store;
  store.folder_ = FolderFor(scope, storeName);
  std::error_code ec;
  // An empty name would point at the root folder itself, so it is rejected like a missing folder.
  if (storeName.empty() || !fs::is_directory(store.folder_, ec))
    throw CertStoreError(CertStoreFailure::StoreNotFound, "store not found: " + store.folder_);
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(store.folder_, ec))
    if (entry.is_regular_file(ec)) files.push_back(entry.path());
  // Sorting makes the order independent of the file system, so FindBySerial returns the same entry
  // on every run when two files share a serial.
  std::sort(files.begin(), files.end(),
            [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
  for (const auto& file : files)
    if (auto entry = ReadEntry(file)) store.entries_.push_back(std::move(*entry));
  return store;
}

const StoreEntry* CertStore::FindBySerial(const std::string& serialText) const {
  for (const auto& entry : entries_)
    if (SameSerial(SerialTextDer(entry.context.Certificate()), serialText)) return &entry;
  return nullptr;
}

}  // namespace quenlo::platform::certstore
