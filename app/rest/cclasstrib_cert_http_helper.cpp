/*
 * Carries out the certificate-authenticated GET of the tax-classification download. The
 * constructor normalises the wanted serial once. GetJSON then builds a request limited to TLS 1.2
 * and lists the current user's "My" store. SelecionaCertificado picks the entry whose normalised
 * serial matches, and CertificadoDaEntrada attaches it. The request goes to HttpGet, which follows
 * redirects. A transport failure or a status other than 200 becomes a platform::Exception, and a
 * 200 body is returned as UTF-8 text.
 */
#include "app/rest/cclasstrib_cert_http_helper.h"

#include <QByteArray>
#include <QString>

#include "app/rest/certificado_cliente.h"
#include "app/rest/http_get.h"
#include "platform/certstore/certificate_fields.h"
#include "platform/error.h"
#include "platform/http/error_codes.h"
#include "platform/http/exchange.h"

namespace quenlo {

namespace cs = platform::certstore;
namespace http = platform::http;

std::string NormalizaSerial(std::string_view serial) {
  std::string normalizado;
  // Any character that is not a hex digit is dropped, such as blanks, colons and hyphens, so
  // "0A:1b" and "0a 1B" both give "0A1B".
  for (const char c : serial) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))
      normalizado += c;
    else if (c >= 'a' && c <= 'f')
      normalizado += static_cast<char>(c - 'a' + 'A');
  }
  return normalizado;
}

TCertHTTPHelper::TCertHTTPHelper(std::string_view SerialCert) : FTargetSerialNorm_(NormalizaSerial(SerialCert)) {}

int TCertHTTPHelper::SelecionaCertificado(const std::vector<cs::StoreEntry>& oferecidos) const {
  // Returning early means an empty wanted serial is never compared with any certificate's serial.
  if (FTargetSerialNorm_.empty()) return -1;
  for (std::size_t i = 0; i < oferecidos.size(); ++i) {
    X509* certificado = oferecidos[i].context.Certificate();
    // Both sides go through NormalizaSerial, so separators or letter case in the store's serial
    // text don't affect the match. Entries without a certificate are skipped.
    if (certificado != nullptr && NormalizaSerial(cs::SerialTextDer(certificado)) == FTargetSerialNorm_)
      return static_cast<int>(i);
  }
  return -1;
}

std::string TCertHTTPHelper::GetJSON(const std::string& url) const {
  http::ExchangeRequest pedido;
  pedido.url = url;
  pedido.userAgent = AgenteDoPrograma();
  // With both the minimum and the maximum set to TLS 1.2, the handshake is held to that one
  // version.
  pedido.tlsMin = http::TlsVersion::Tls1_2;
  pedido.tlsMax = http::TlsVersion::Tls1_2;
  const std::vector<cs::StoreEntry> oferecidos = CertificadosOferecidos();
  const int escolhido = SelecionaCertificado(oferecidos);
  // When no entry matches, the request is still sent, without a certificate.
  if (escolhido >= 0) pedido.certificate = CertificadoDaEntrada(oferecidos[static_cast<std::size_t>(escolhido)]);

  std::string corpo;
  const http::ExchangeResult resultado = HttpGet(pedido, corpo);
  if (!resultado.Ok()) throw platform::Exception(http::WinInetFailureText(resultado));
  if (resultado.status != 200)
    throw platform::Exception("Erro HTTP " + std::to_string(resultado.status) + ": " + TextoStatus(resultado));
  // fromRawData wraps corpo without copying it. This is sound because corpo outlives the temporary
  // QByteArray, which is used only within this statement.
  return QString::fromUtf8(QByteArray::fromRawData(corpo.data(), static_cast<qsizetype>(corpo.size())))
      .toStdString();
}

std::vector<cs::StoreEntry> CertificadosOferecidos() {
  try {
    return cs::CertStore::Open(cs::StoreScope::CurrentUser, "My").Entries();
  } catch (const cs::CertStoreError&) {
    return {};
  }
}

}  // namespace quenlo
