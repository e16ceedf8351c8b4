#pragma once
// Filling a certificate record from an OpenSSL certificate, as the
// certificate-store back end shows it; shared with the store listing.
#include <openssl/types.h>

#include "dfe/ssl/dados_certificado.h"

namespace quenlo {

// Serial with its DER "00" kept, thumbprint, subject and issuer in X.500
// string form (CN first), ICP-Brasil CNPJ/CPF, local validity, DER Base64.
// The type is left as it is (the caller decides it).
void PreencherDadosCertificadoStore(TDadosCertificado& dados, X509* cert);

// Digest names as OpenSSL knows them, and the enumeration's own names.
const char* NomeDigestOpenSSL(TSSLDgst digest);
const char* NomeEnumDigest(TSSLDgst digest);

}  // namespace quenlo
