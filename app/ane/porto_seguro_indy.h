#pragma once
// The Porto Seguro portal client: logs in with the insurer's user and
// password, uploads a CT-e XML as a multipart form, or asks the portal for
// the protocol of a document it already endorsed. One object serves one
// login and one document request. Errors are platform::Exception with the
// portal texts; ";" in a message marks a line break for display.
#include <memory>
#include <string>

#include "app/ane/cliente_http_portal.h"
#include "app/ane/formulario_multipart.h"
#include "app/rest/rest_urls.h"

namespace quenlo {

// The portal host; the endpoint is this + "/php/conn.php".
inline constexpr RestUrl kUrlPortoSeguroPortal{"PortoSeguroPortal", "https://wwws.portoseguro.com.br"};

class TPortoSeguroIndy {
 public:
  TPortoSeguroIndy();
  ~TPortoSeguroIndy();
  TPortoSeguroIndy(const TPortoSeguroIndy&) = delete;
  TPortoSeguroIndy& operator=(const TPortoSeguroIndy&) = delete;

  // Logs in and uploads the file; true on success, otherwise it raises.
  bool UpLoad(const std::string& arquivo);
  // Logs in and sends the file again with Chave; true when the portal knows
  // the document as endorsed.
  bool Consulta(const std::string& arquivo);

  const std::string& Cookie() const { return FCookie; }
  const std::string& CookieName() const { return FCookieName; }
  const std::string& CookieText() const { return FCookieText; }
  const std::string& MensagemRetorno() const { return FMensagemRetorno; }
  const std::string& Response() const { return FResponse; }
  const std::string& ResponseCookieStr() const { return FResponseCookieStr; }
  const std::string& Protocolo() const { return FProtocolo; }
  const std::string& Password() const { return FPassword; }
  void SetPassword(const std::string& valor) { FPassword = valor; }
  const std::string& UserName() const { return FUserName; }
  void SetUserName(const std::string& valor) { FUserName = valor; }
  const std::string& Chave() const { return FChave; }
  void SetChave(const std::string& valor) { FChave = valor; }
  // Default: kUrlPortoSeguroPortal (QuenloREST.ini may replace it) + "/php/conn.php".
  const std::string& URL() const { return FURL; }
  void SetURL(const std::string& valor) { FURL = valor; }

 private:
  bool Login();
  void EnviaDocumento();
  void VerificaCredenciais() const;

  std::unique_ptr<TFormularioMultipart> FPostCookieStream;
  std::unique_ptr<TFormularioMultipart> FPostFileStream;
  std::string FRespCookieStream;
  std::string FRespFileStream;
  std::unique_ptr<TClienteHttpPortal> FIdHTTP;
  std::string FCookie;
  std::string FCookieName;
  std::string FCookieText;
  std::string FMensagemRetorno;
  std::string FResponse;
  std::string FPassword;
  std::string FUserName;
  std::string FResponseCookieStr;
  std::string FURL;
  std::string FProtocolo;
  std::string FChave;
};

// The reply marks: a member name in double quotes followed by ":1".
bool RespostaTemMarca(const std::string& resposta, const std::string& nome);
// The protocol after the first "\"prot\":\"": up to its closing quote, at
// most 40 characters (empty without the mark). A shorter protocol must not
// drag the rest of the JSON reply into the CT-e row.
std::string ProtocoloDaResposta(const std::string& resposta);

}  // namespace quenlo
