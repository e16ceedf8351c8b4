/*
 * Builds the ClientCertificate that the HTTP layer presents in the TLS handshake, either from a
 * store entry or from a PFX file. Both paths end in Apresentacao. It copies the certificate, key
 * and chain out of a CertContext and keeps a shared copy of that context in owner beside them.
 */
#include "app/rest/certificado_cliente.h"

#include <fstream>
#include <iterator>
#include <memory>

#include "platform/certstore/pfx.h"
#include "platform/certstore/pkcs11_token.h"
#include "platform/error.h"
#include "platform/path/path.h"

namespace quenlo {
namespace {

namespace cs = platform::certstore;

platform::http::ClientCertificate Apresentacao(const cs::CertContext& contexto) {
  platform::http::ClientCertificate certificado;
  certificado.certificate = contexto.Certificate();
  certificado.privateKey = contexto.PrivateKey();
  certificado.chain = contexto.Chain();
  certificado.owner = std::make_shared<cs::CertContext>(contexto);
  return certificado;
}

}  // namespace

platform::http::ClientCertificate CertificadoDaEntrada(const cs::StoreEntry& entrada) {
  cs::CertContext contexto = entrada.context;
  // A token is tried only when the entry has no key and has a token. A failure to open the token
  // is swallowed, and the certificate then goes without its key.
  if (contexto.PrivateKey() == nullptr && entrada.token) {
    try {
      contexto = cs::OpenTokenKey(*entrada.token, contexto, {});
    } catch (const cs::CertStoreError&) {
    }
  }
  return Apresentacao(contexto);
}

platform::http::ClientCertificate CertificadoDoPfx(const std::string& caminho, const std::string& senha) {
  // The ERP's path is converted to a native one and its case is resolved before the file is
  // opened.
  const std::string nativo = platform::ResolveCase(platform::ToNativePath(caminho));
  std::ifstream arquivo(nativo, std::ios::binary);
  if (!arquivo) throw platform::Exception("Não foi possível abrir o arquivo \"" + nativo + "\"");
  // The whole file is read as binary bytes and handed to LoadPfx together with the password.
  const std::string bytes((std::istreambuf_iterator<char>(arquivo)), std::istreambuf_iterator<char>());
  return Apresentacao(cs::LoadPfx(bytes, senha));
}

}  // namespace quenlo
