#pragma once
// The HTTPS client of the tax-classification download: a GET over TLS 1.2
// that presents, when the server asks for one, the company's certificate
// chosen from the current user's certificate store by its serial number.
#include <string>
#include <string_view>
#include <vector>

#include "platform/certstore/cert_store.h"

namespace quenlo {

// Only 0-9, A-F and a-f of the text, in order, with a-f made upper case:
// "01:a3 ff" -> "01A3FF".
std::string NormalizaSerial(std::string_view serial);

class TCertHTTPHelper {
 public:
  explicit TCertHTTPHelper(std::string_view SerialCert);

  // GET `url` and the body, decoded as UTF-8 (invalid bytes become U+FFFD).
  // platform::Exception with "Erro HTTP <status>: <status text>" for any
  // answer but 200, and with the transport's "Erro: <code> - <text>" when
  // no answer came.
  std::string GetJSON(const std::string& url) const;

  // Index of the first offered certificate whose serial, normalised, equals
  // the wanted one; -1 when none does (an empty wanted serial matches none).
  int SelecionaCertificado(const std::vector<platform::certstore::StoreEntry>& oferecidos) const;

  const std::string& FTargetSerialNorm() const { return FTargetSerialNorm_; }

 private:
  std::string FTargetSerialNorm_;
};

// The certificates the system offers a server that asks for one: the
// current user's "My" store, in file-name order (empty when the store is
// missing).
std::vector<platform::certstore::StoreEntry> CertificadosOferecidos();

}  // namespace quenlo
