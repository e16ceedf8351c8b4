/*
 * Maps the transport's failure kinds to WinHTTP-style and socket-style codes and turns those codes
 * into message texts. The WinHTTP path takes the text from FixedText's table or, for codes outside
 * it, from the library's reason, and appends the detail only for a refused server certificate. The
 * socket path has its own short English texts.
 */
#include "platform/http/error_codes.h"

namespace quenlo::platform::http {

int WinHttpErrorCode(const ExchangeResult& result) {
  switch (result.failure) {
    case FailureKind::None: return 0;
    case FailureKind::Timeout: return wincode::kTimeout;
    case FailureKind::NameNotResolved: return wincode::kNameNotResolved;
    case FailureKind::CannotConnect: return wincode::kCannotConnect;
    case FailureKind::TlsFailure: return wincode::kSecureChannelError;
    case FailureKind::ServerCertificate: return wincode::kSecureInvalidCert;
    case FailureKind::ConnectionReset:
      // A reset is told apart by stage: while sending it gets the reset code, at any later stage
      // the aborted code.
      return result.stage == FailureStage::Send ? wincode::kConnectionReset
                                                : wincode::kConnectionAborted;
    case FailureKind::Aborted: return wincode::kOperationCancelled;
    case FailureKind::Other:
    // Both share the internal-error code, which FixedText lacks, so the detail becomes the text,
    // e.g. "Erro: 12004 - A resposta excede o limite de 10 MB".
    case FailureKind::TooLarge: return wincode::kInternalError;
  }
  // Reached only when failure holds a value outside the listed enumerators.
  return wincode::kInternalError;
}

namespace {

// An empty string marks a code with no fixed text, so WinInetErrorText falls back to the reason.
const char* FixedText(int code) {
  switch (code) {
    case 12002: return "TimeOut de Requisição";
    case 12007: return "O nome do servidor não pode ser resolvido";
    case 12029: return "Conexão com o Servidor falhou";
    case 12030:
      return "A conexão com o servidor foi redefinida ou encerrada, ou um protocolo SSL "
             "incompatível foi encontrado";
    case 12031: return "A conexão com o servidor foi redefinida";
    case 12045: return "Certificado raiz não é confiável pelo provedor de confiança";
    case 12057:
      return "Revogação do Certificado não pode ser verificada porque o servidor de revogação "
             "está offline";
    case 12157: return "Erro relacionado ao Canal Seguro";
    case 12175:
      return "Um ou mais erros foram encontrados no certificado Secure Sockets Layer (SSL) "
             "enviado pelo servidor";
    case 12185:
      return "O contexto para o certificado de cliente SSL não tem uma chave privada associada "
             "a ele. O certificado de cliente pode ter sido importado para o computador sem a "
             "chave privada";
    case 12186: return "Falha ao obter a Chave Privada do Certificado para comunicação segura";
    default: return "";
  }
}

}  // namespace

std::string WinInetErrorText(int code, std::string_view reason) {
  if (code == 0) return {};
  const std::string_view fixed = FixedText(code);
  // Code 12002 gives "Erro: 12002 - TimeOut de Requisição" whatever the reason; an unlisted code
  // with an empty reason ends in " - ".
  return "Erro: " + std::to_string(code) + " - " + std::string(fixed.empty() ? reason : fixed);
}

std::string WinInetErrorWithDetail(int code, std::string_view detail) {
  std::string text = WinInetErrorText(code, detail);
  // The fixed texts stay as users know them; only a refused server
  // certificate needs naming, so an installer knows what to trust.
  if (code == wincode::kSecureInvalidCert && !detail.empty()) text += " (" + std::string(detail) + ")";
  return text;
}

std::string WinInetFailureText(const ExchangeResult& result) {
  // For a certificate refusal the exchange's detail already holds the server's subject, issuer and
  // the refusal reason, so they become the parenthesised part.
  return WinInetErrorWithDetail(WinHttpErrorCode(result), result.detail);
}

int SocketErrorCode(const ExchangeResult& result) {
  switch (result.failure) {
    case FailureKind::None: return 0;
    case FailureKind::Timeout: return sockcode::kTimeout;
    case FailureKind::NameNotResolved: return sockcode::kHostNotFound;
    case FailureKind::CannotConnect: return sockcode::kConnectionRefused;
    case FailureKind::TlsFailure:
    // The socket family has no certificate code of its own, so both TLS kinds share one.
    case FailureKind::ServerCertificate: return sockcode::kTlsError;
    case FailureKind::ConnectionReset: return sockcode::kConnectionReset;
    case FailureKind::Aborted: return sockcode::kAborted;
    case FailureKind::Other:
    case FailureKind::TooLarge: return sockcode::kOther;
  }
  return sockcode::kOther;
}

std::string SocketErrorText(int code) {
  switch (code) {
    case 0: return {};
    case sockcode::kTimeout: return "Connection timed out";
    case sockcode::kConnectionRefused: return "Connection refused";
    case sockcode::kConnectionReset: return "Connection reset by peer";
    case sockcode::kHostNotFound: return "Host not found";
    case sockcode::kTlsError: return "SSL/TLS support error";
    case sockcode::kAborted: return "Interrupted system call";
    // Any other code gets a generic text, e.g. 10050 gives "Socket error 10050".
    default: return "Socket error " + std::to_string(code);
  }
}

}  // namespace quenlo::platform::http
