#pragma once
// The company certificate as the REST clients present it in the TLS
// handshake: from a PFX file, or from a certificate of the system store,
// whose key may live on a hardware token.
#include <string>

#include "platform/certstore/cert_store.h"
#include "platform/http/exchange.h"

namespace quenlo {

// The store certificate with its key. A key on a token is joined when the
// token can be opened without asking for a PIN (already logged in); when it
// can't, the certificate goes without it and the server refuses it.
platform::http::ClientCertificate CertificadoDaEntrada(const platform::certstore::StoreEntry& entrada);

// The certificate and key of the PFX file at `caminho` (as the ERP writes
// it) opened with `senha`; platform::Exception when the file can't be read
// or opened.
platform::http::ClientCertificate CertificadoDoPfx(const std::string& caminho, const std::string& senha);

}  // namespace quenlo
