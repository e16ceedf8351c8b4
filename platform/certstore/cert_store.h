#pragma once
// A certificate store: a folder of certificate files, read in file-name order.
//
//   $QUENLO_CERTSTORE/<CurrentUser|LocalMachine>/<StoreName>/   when set, else
//   ~/.local/share/quenlo/certstore/<StoreName>/  (current user) and
//   /etc/quenlo/certstore/<StoreName>/            (machine).
//
// Files: *.pfx and *.p12 (PKCS#12 with an empty password), *.pem and *.crt
// (a certificate, optionally followed by its private key and issuers), and
// *.p11 (a certificate whose key lives on a PKCS#11 token: "module=",
// "token=" and "id=" lines, then the certificate in PEM). Other files, and
// files that cannot be read, are skipped.
#include <optional>
#include <string>
#include <vector>

#include "platform/certstore/cert_context.h"
#include "platform/certstore/cert_store_error.h"
#include "platform/certstore/pkcs11_token.h"

namespace quenlo::platform::certstore {

enum class StoreScope { CurrentUser, LocalMachine };

struct StoreEntry {
  std::string file;       // full path
  CertContext context;    // certificate, chain and (software) key
  std::optional<TokenRef> token;  // set for a certificate whose key is on a token
};

class CertStore {
 public:
  static std::string FolderFor(StoreScope scope, const std::string& storeName);
  // Reads the store. Raises CertStoreError StoreNotFound when the folder is
  // missing.
  static CertStore Open(StoreScope scope, const std::string& storeName);

  const std::string& Folder() const { return folder_; }
  const std::vector<StoreEntry>& Entries() const { return entries_; }
  // The first entry whose serial is the number `serialText` names
  // (SameSerial: with or without the DER form's leading "00", any case);
  // null when none.
  const StoreEntry* FindBySerial(const std::string& serialText) const;

 private:
  std::string folder_;
  std::vector<StoreEntry> entries_;
};

}  // namespace quenlo::platform::certstore
