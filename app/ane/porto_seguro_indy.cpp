/*
 * Talks to the portal with two prepared forms, one for login and one for the document request,
 * both posted through a single HTTP client. Login posts the credentials, reads the success and
 * logout marks, and keeps the first cookie the reply set. EnviaDocumento then starts a new cookie
 * store holding only that cookie and posts the document form. UpLoad and Consulta run this
 * sequence and read the reply marks. Fields added by Login, UpLoad and Consulta stay in the forms
 * for the life of the object.
 */
#include "app/ane/porto_seguro_indy.h"

#include <algorithm>

#include "platform/error.h"

namespace quenlo {

bool RespostaTemMarca(const std::string& resposta, const std::string& nome) {
  // Example: for "D" it looks for "\"D\":1", so "\"D\":10" also matches, while "\"D\": 1" and
  // "\"D\":true" do not.
  return resposta.find("\"" + nome + "\":1") != std::string::npos;
}

std::string ProtocoloDaResposta(const std::string& resposta) {
  static constexpr std::string_view kMarca = "\"prot\":\"";
  const auto posicao = resposta.find(kMarca);
  if (posicao == std::string::npos) return {};
  static constexpr std::size_t kTamanhoMaximo = 40;
  const std::size_t inicio = posicao + kMarca.size();
  const std::size_t aspas = resposta.find('"', inicio);
  // Example: a reply containing "\"prot\":\"123\"" gives 123; with no closing quote, at most 40
  // characters are taken.
  const std::size_t tamanho = aspas == std::string::npos ? kTamanhoMaximo : aspas - inicio;
  return resposta.substr(inicio, std::min(tamanho, kTamanhoMaximo));
}

TPortoSeguroIndy::TPortoSeguroIndy()
    : FPostCookieStream(std::make_unique<TFormularioMultipart>()),
      FPostFileStream(std::make_unique<TFormularioMultipart>()),
      FIdHTTP(std::make_unique<TClienteHttpPortal>()),
      FURL(UrlRest(kUrlPortoSeguroPortal) + "/php/conn.php") {
  // The fixed fields go in at construction; user and password follow in Login, and the file and
  // key in UpLoad or Consulta.
  FPostCookieStream->AddFormField("mod", "login");
  FPostCookieStream->AddFormField("comp", "5");
  FPostFileStream->AddFormField("comp", "5");
  FPostFileStream->AddFormField("mod", "Upload");
  FPostFileStream->AddFormField("path", "eguarda/php/");
  FPostFileStream->AddFormField("recipient", "");
}

TPortoSeguroIndy::~TPortoSeguroIndy() = default;

void TPortoSeguroIndy::VerificaCredenciais() const {
  if (FUserName.empty()) throw platform::Exception("Nome do Usuário Porto Seguro não pode estar em branco.");
  if (FPassword.empty()) throw platform::Exception("Senha do Usuário Porto Seguro não pode estar em branco.");
}

bool TPortoSeguroIndy::Login() {
  FPostCookieStream->AddFormField("user", FUserName);
  FPostCookieStream->AddFormField("pass", FPassword);
  FRespCookieStream = FIdHTTP->Post(FURL, *FPostCookieStream);
  const std::string resposta = FRespCookieStream;
  // The login counts as successful only when the reply has "success":1 and lacks "logout":1.
  const bool logado = RespostaTemMarca(resposta, "success") && !RespostaTemMarca(resposta, "logout");
  FResponseCookieStr = resposta;
  // A reply that sets no cookie leaves the cookie empty; the portal then
  // refuses the document request on its own.
  if (const TCookiePortal* primeiro = FIdHTTP->CookieManager().Primeiro()) {
    FCookieName = primeiro->nome;
    FCookieText = primeiro->texto;
  } else {
    FCookieName.clear();
    FCookieText.clear();
  }
  // Only the name=value pair of the first cookie's text is kept; attributes after ';' are dropped.
  FCookie = FCookieText.substr(0, FCookieText.find(';'));
  return logado;
}

void TPortoSeguroIndy::EnviaDocumento() {
  FIdHTTP->SetAllowCookies(true);
  // The fresh store drops every login cookie except the first, which is added again under the
  // endpoint's origin so that the document POST carries it.
  FIdHTTP->NovoCookieManager();
  if (!FCookie.empty()) FIdHTTP->CookieManager().AddServerCookie(FCookie, OrigemDaUrl(FURL));
  FRespFileStream = FIdHTTP->Post(FURL, *FPostFileStream);
  FResponse = FRespFileStream;
}

bool TPortoSeguroIndy::UpLoad(const std::string& arquivo) {
  VerificaCredenciais();
  if (arquivo.empty()) throw platform::Exception("Arquivo: " + arquivo + " não pode estar em branco.");
  if (!Login()) throw platform::Exception("Falha no Login: ;Usuário ou Senha Inválidos");
  FPostFileStream->AddFile("file", arquivo);
  EnviaDocumento();
  // Success needs both the success mark and the P mark. Otherwise the D, R and N marks are tested
  // in that order, and any other reply raises with the raw reply text.
  if (RespostaTemMarca(FResponse, "success") && RespostaTemMarca(FResponse, "P")) {
    FMensagemRetorno = "Arquivo XML processado e guardado com sucesso.";
    FProtocolo = ProtocoloDaResposta(FResponse);
    return true;
  }
  if (RespostaTemMarca(FResponse, "D")) throw platform::Exception("Arquivo rejeitado: ;Motivo: Arquivo já averbado.");
  if (RespostaTemMarca(FResponse, "R"))
    throw platform::Exception("Arquivo rejeitado: ;Motivo: Arquivo não é um XML válido.");
  if (RespostaTemMarca(FResponse, "N"))
    throw platform::Exception("Arquivo rejeitado: ;Motivo: Arquivo fora do formato espeado (XML ou Zip).");
  throw platform::Exception("Erro inesperado: " + FResponse + " entre em contato com a seguradora.");
}

bool TPortoSeguroIndy::Consulta(const std::string& arquivo) {
  VerificaCredenciais();
  if (FChave.empty()) throw platform::Exception("A Chave informada esta inválida.");
  if (!Login()) throw platform::Exception("Resultado da Consulta: ; Falha no Login: Usuário ou Senha Inválidos");
  FPostFileStream->AddFile("file", arquivo);
  FPostFileStream->AddFormField("chave", FChave);
  EnviaDocumento();
  // The protocol and message depend on the D mark alone, while the result also needs the success
  // mark.
  const bool resultado = RespostaTemMarca(FResponse, "success") && RespostaTemMarca(FResponse, "D");
  if (RespostaTemMarca(FResponse, "D")) {
    FProtocolo = ProtocoloDaResposta(FResponse);
    FMensagemRetorno = "Resultado da Consulta: ;Protocolo: [" + FProtocolo + "]";
  } else {
    FMensagemRetorno = "Resultado da Consulta: ;Motivo: Chave do arquivo XML não encontrada.";
  }
  return resultado;
}

}  // namespace quenlo
