// The insurers' endorsement services: ATM (SOAP 1.1, credentials in the
// message), ELT (SOAP 1.1 file upload) and Porto Seguro, whose one address
// serves both the endorsement component's upload (the ELT message without its
// header) and the portal (login cookie, multipart upload and consult). None
// asks for a client certificate.
#include <string>

#include "tools/demo_services/base64.h"
#include "tools/demo_services/demo_catalog.h"
#include "tools/demo_services/demo_services_paths.h"
#include "tools/demo_services/servicos.h"
#include "tools/demo_services/soap.h"
#include "tools/demo_services/texto_xml.h"

namespace quenlo::demo {
namespace {

// Access keys are exactly 44 decimal digits; ChaveDoDocumento and the Porto Seguro consult both
// test for this length.
constexpr std::size_t kTamanhoChave = 44;

// The access key of a CT-e, MDF-e or NF-e document: the digits after its
// Id prefix; empty when the text holds none.
std::string ChaveDoDocumento(const std::string& xml) {
  // Prefixes are tried in the order CT-e, MDF-e, NF-e, and only the first occurrence of each is
  // looked at. If fewer than 44 characters follow it, or any is not a digit, the next prefix is
  // tried; Id="CTe with 44 digits after it returns those digits.
  for (std::string_view prefixo : {"Id=\"CTe", "Id=\"MDFe", "Id=\"NFe"}) {
    const auto p = xml.find(prefixo);
    if (p == std::string::npos) continue;
    // Near the end of the text substr returns fewer than 44 characters; the size test below
    // catches that.
    const std::string chave = xml.substr(p + prefixo.size(), kTamanhoChave);
    if (chave.size() == kTamanhoChave &&
        chave.find_first_not_of("0123456789") == std::string::npos)
      return chave;
  }
  return {};
}

// ---- ATM --------------------------------------------------------------------

struct OperacaoAtm {
  std::string_view nome;       // averbaCTe, ...
  std::string_view elementoXml;  // the document's element in the request
  std::string_view tipoDoc;    // tpDoc of the reply
  bool declaracao;             // MDF-e: "Declarado" instead of "Averbado"
};

// Atm dispatches on the first entry whose request element (nome + "Request") is present; the entry
// then gives the document's element, the reply's tpDoc and the reply's form.
constexpr OperacaoAtm kOperacoesAtm[] = {
    {"averbaCTe", "xmlCTe", "57", false},
    {"averbaNFe", "xmlNFe", "55", false},
    {"declaraMDFe", "xmlMDFe", "58", true},
};

// Builds an error block that takes the place of the success body inside the same Response wrapper,
// leaving the HTTP status as it is.
std::string ErroAtm(std::string_view codigo, std::string_view descricao) {
  return "<Erros><Erro><Codigo>" + std::string(codigo) + "</Codigo><Descricao>" +
         std::string(descricao) + "</Descricao><ValorEsperado></ValorEsperado>"
         "<ValorInformado></ValorInformado></Erro></Erros>";
}

// Credentials are checked first (code 900) and the document only after them (901), so bad
// credentials answer the same way whatever the document holds.
std::string RespostaAtm(const OperacaoAtm& operacao, const std::string& pedido) {
  if (TextoXml(ConteudoElemento(pedido, "usuario")) != kAtmUsuario ||
      TextoXml(ConteudoElemento(pedido, "senha")) != kAtmSenha ||
      TextoXml(ConteudoElemento(pedido, "codatm")) != kAtmCodigo)
    return ErroAtm("900", "Usuario, senha ou codigo ATM invalido");
  const std::string documento = TextoXml(ConteudoElemento(pedido, operacao.elementoXml));
  const std::string chave = ChaveDoDocumento(documento);
  if (chave.empty()) return ErroAtm("901", "Documento nao informado ou sem chave de acesso");

  const bool cte = operacao.nome == "averbaCTe";
  // The number element is nCT for averbaCTe, nMDF for the MDF-e declaration and nNF otherwise.
  const std::string numero = ConteudoElemento(documento, cte ? "nCT" : (operacao.declaracao ? "nMDF" : "nNF"));
  const std::string cnpjEmitente = ConteudoElemento(ConteudoElemento(documento, "emit"), "CNPJ");
  // Filial is the four characters at offsets 8 to 11 of a 14-character CNPJ: "12345678000190"
  // gives "0001". Any other length leaves it empty.
  const std::string filial = cnpjEmitente.size() == 14 ? cnpjEmitente.substr(8, 4) : std::string();
  const std::string protocolo = ProtocoloAverbacao(chave);
  std::string xml = "<Numero>" + numero + "</Numero><Serie>" + ConteudoElemento(documento, "serie") +
                    "</Serie><Filial>" + filial + "</Filial><CNPJCli>" + cnpjEmitente + "</CNPJCli><tpDoc>" +
                    std::string(operacao.tipoDoc) + "</tpDoc><Infos><Info><Codigo>1</Codigo>"
                    "<Descricao>Documento recebido pelo ambiente de demonstracao</Descricao></Info></Infos>";
  // The MDF-e gets Declarado with dhChancela; CT-e and NF-e get Averbado with insurance data. Both
  // use the fixed kDataHoraAverbacao, so the same request always gets the same reply.
  if (operacao.declaracao)
    return xml + "<Declarado><dhChancela>" + std::string(kDataHoraAverbacao) +
           "</dhChancela><Protocolo>" + protocolo + "</Protocolo></Declarado>";
  return xml + "<Averbado><dhAverbacao>" + std::string(kDataHoraAverbacao) +
         "</dhAverbacao><Protocolo>" + protocolo + "</Protocolo><DadosSeguro><NumeroAverbacao>" +
         protocolo + "</NumeroAverbacao><CNPJSeguradora>61198164000160</CNPJSeguradora>"
         "<NomeSeguradora>SEGURADORA DEMONSTRACAO S.A.</NomeSeguradora><NumApolice>0000000001"
         "</NumApolice><TpMov>1</TpMov><TpDDR>1</TpDDR><ValorAverbado>" +
         [&] {
           // ValorAverbado is the document's vCarga, or "0.00" when that element is absent or
           // empty.
           std::string v = TextoXml(ConteudoElemento(documento, "vCarga"));
           return v.empty() ? std::string("0.00") : v;
         }() +
         "</ValorAverbado><RamoAverbado>54</RamoAverbado></DadosSeguro></Averbado>";
}

// One address serves all three operations; the operation is found from which <name>Request element
// the body holds, trying averbaCTe, averbaNFe and declaraMDFe in that order. With no match the
// reply is status 500 with a SOAP 1.1 fault.
void Atm(const httplib::Request& pedido, httplib::Response& resposta) {
  for (const auto& operacao : kOperacoesAtm) {
    const std::string corpo = ConteudoElemento(pedido.body, std::string(operacao.nome) + "Request");
    if (corpo.empty()) continue;
    const std::string nome(operacao.nome);
    resposta.set_content(
        EnvelopeSoap11("<ns1:" + nome + "Response xmlns:ns1=\"urn:ATMWebSvr\"><Response>" +
                       RespostaAtm(operacao, corpo) + "</Response></ns1:" + nome + "Response>"),
        std::string(kTipoSoap11));
    return;
  }
  resposta.status = 500;
  resposta.set_content(FalhaSoap11("Operacao desconhecida"), std::string(kTipoSoap11));
}

// ---- ELT --------------------------------------------------------------------

// The upload result of ELT (inside a SOAP envelope) and of the Porto Seguro
// web service (alone: a REST reply's root is read): endorsed (Codigo 2) when
// the uploaded document has an access key and a CNPJ.
std::string RespostaUpload(const std::string& cnpj, const std::string& documento) {
  // The reply is rejected (Codigo 3, status Rejeitado) when either the key or the CNPJ is missing;
  // the CNPJ is echoed escaped in both outcomes.
  const std::string chave = ChaveDoDocumento(documento);
  std::string resultado = "<FileUploadResult xmlns=\"http://tempuri.org/\">";
  if (chave.empty() || cnpj.empty()) {
    resultado += "<Codigo>3</Codigo><Resultado>Arquivo invalido: documento sem chave de acesso ou "
                 "sem CNPJ</Resultado><CNPJ>" + EscaparXml(cnpj) +
                 "</CNPJ><CTE></CTE><DataHora></DataHora><Protocolo></Protocolo><status>Rejeitado</status>";
  } else {
    resultado += "<Codigo>2</Codigo><Resultado>Arquivo averbado com sucesso</Resultado><CNPJ>" +
                 EscaparXml(cnpj) + "</CNPJ><CTE>" + chave + "</CTE><DataHora>" +
                 std::string(kDataHoraAverbacao) + "</DataHora><Protocolo>" +
                 ProtocoloAverbacao(chave) + "</Protocolo><status>Processado</status>";
  }
  return resultado + "</FileUploadResult>";
}

std::string DocumentoEnviado(const httplib::Request& pedido) {
  // A missing FileByteStream element or text that fails to decode leaves the document empty, which
  // RespostaUpload then rejects as keyless.
  const auto documento = DecodificarBase64(ConteudoElemento(pedido.body, "FileByteStream"));
  return documento ? *documento : std::string();
}

// The CNPJ comes from the request's own element and the document from the upload; no credentials
// are checked.
void Elt(const httplib::Request& pedido, httplib::Response& resposta) {
  resposta.set_content(
      EnvelopeSoap11(RespostaUpload(TextoXml(ConteudoElemento(pedido.body, "CNPJ")), DocumentoEnviado(pedido))),
      std::string(kTipoSoap11));
}

// ---- Porto Seguro portal ----------------------------------------------------

std::string Campo(const httplib::Request& pedido, const char* nome) {
  // Reads a multipart form field, empty when absent, so a missing field never equals a non-empty
  // expected value.
  return pedido.has_file(nome) ? pedido.get_file_value(nome).content : std::string();
}

// Searches the Cookie header for the text "name=value", so the session cookie is found even among
// other cookies.
bool ComSessao(const httplib::Request& pedido) {
  const std::string cookie = std::string(kPortoSeguroCookieNome) + "=" +
                             std::string(kPortoSeguroCookieValor);
  return pedido.get_header_value("Cookie").find(cookie) != std::string::npos;
}

std::string JsonPortal(const std::string& membros) { return "{" + membros + "}"; }

void PortoSeguro(const httplib::Request& pedido, httplib::Response& resposta) {
  constexpr const char* kJson = "application/json; charset=utf-8";
  // Only a body that is not multipart and contains "RemoteFileInfo>" is taken as the component's
  // upload; everything else goes to the portal form handling below.
  if (!pedido.is_multipart_form_data() && pedido.body.find("RemoteFileInfo>") != std::string::npos) {
    // The endorsement component's upload: the document alone, without the
    // header that carries the CNPJ, so the issuer's CNPJ stands for it.
    const std::string documento = DocumentoEnviado(pedido);
    resposta.set_content(R"(<?xml version="1.0" encoding="UTF-8"?>)" +
                             RespostaUpload(ConteudoElemento(ConteudoElemento(documento, "emit"), "CNPJ"), documento),
                         "text/xml; charset=utf-8");
    return;
  }
  // The portal dispatches on the "mod" field: "login", "Upload", or a 400 reply for anything else.
  const std::string modulo = Campo(pedido, "mod");
  if (modulo == "login") {
    if (Campo(pedido, "user") != kPortoSeguroUsuario || Campo(pedido, "pass") != kPortoSeguroSenha) {
      resposta.set_content(JsonPortal("\"success\":0,\"logout\":1,\"msg\":\"Usuario ou senha invalidos\""), kJson);
      return;
    }
    // A successful login sets the fixed session cookie that ComSessao looks for on later uploads.
    resposta.set_header("Set-Cookie", std::string(kPortoSeguroCookieNome) + "=" +
                                          std::string(kPortoSeguroCookieValor) + "; path=/; HttpOnly");
    resposta.set_content(JsonPortal("\"success\":1,\"logout\":0,\"msg\":\"Login efetuado\""), kJson);
    return;
  }
  if (modulo != "Upload") {
    resposta.status = 400;
    resposta.set_content(JsonPortal("\"success\":0,\"msg\":\"Modulo desconhecido\""), kJson);
    return;
  }
  // An upload without the cookie gets logout:1, as a lapsed session would, and the HTTP status
  // stays as it is.
  if (!ComSessao(pedido)) {
    resposta.set_content(JsonPortal("\"success\":0,\"logout\":1,\"msg\":\"Sessao expirada\""), kJson);
    return;
  }
  const std::string chaveConsulta = Campo(pedido, "chave");
  // A "chave" field makes the request a consult even when the field is empty; an empty or
  // malformed key answers D:0.
  if (pedido.has_file("chave")) {
    // A consult: every well-formed key is one the portal has endorsed.
    if (chaveConsulta.size() == kTamanhoChave &&
        chaveConsulta.find_first_not_of("0123456789") == std::string::npos)
      resposta.set_content(JsonPortal("\"success\":1,\"D\":1,\"prot\":\"" +
                                      ProtocoloAverbacao(chaveConsulta) + "\""), kJson);
    else
      resposta.set_content(JsonPortal("\"success\":1,\"D\":0,\"msg\":\"Chave nao encontrada\""), kJson);
    return;
  }
  // A file with an access key gets P:1 and its protocol; one containing '<' but no key gets R:1;
  // anything else gets N:1.
  const std::string arquivo = Campo(pedido, "file");
  const std::string chave = ChaveDoDocumento(arquivo);
  if (!chave.empty())
    resposta.set_content(JsonPortal("\"success\":1,\"P\":1,\"prot\":\"" + ProtocoloAverbacao(chave) +
                                    "\""), kJson);
  else if (arquivo.find('<') != std::string::npos)
    resposta.set_content(JsonPortal("\"success\":0,\"R\":1"), kJson);
  else
    resposta.set_content(JsonPortal("\"success\":0,\"N\":1"), kJson);
}

}  // namespace

// Registers the three POST handlers on their fixed paths; none of them checks a client
// certificate.
void RegistrarAverbacao(httplib::Server& servidor) {
  servidor.Post(std::string(kCaminhoAtm), Atm);
  servidor.Post(std::string(kCaminhoElt), Elt);
  servidor.Post(std::string(kCaminhoPortoSeguro), PortoSeguro);
}

}  // namespace quenlo::demo
