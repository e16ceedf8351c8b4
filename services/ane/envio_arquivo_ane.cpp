/*
 * Builds and reads a file-upload exchange. MontarEnvioArquivo takes the first document. It puts
 * the document's length, name and CNPJ into the provider's SOAP header data and the Base64 body
 * into the response. After the call, LerRetornoArquivo parses the extracted reply and lets the
 * caller's callback sort coded messages into Erros and Alertas. It then sets Sucesso from whether
 * any error is recorded.
 */
#include "services/ane/envio_arquivo_ane.h"

#include <exception>

#include "platform/certstore/base64.h"
#include "platform/text/cp1252.h"
#include "services/ane/fisc_ane.h"
#include "services/ane/leitura_retorno_ane.h"
#include "services/ane/texto_xml_ane.h"

namespace quenlo {

std::string MontarEnvioArquivo(TFiscANeProvider& provider, TANeWebserviceResponse& response) {
  // Only the first document is sent, so the list must hold at least one document here.
  const TANe& ane = provider.FiscANe().Documentos().Items(0).ANe();
  const std::string& xml = ane.xmlDFe;
  // The name and CNPJ are XML-escaped, so characters such as & or < cannot break the header.
  provider.ConfigMsgDados().DadosCabecalho =
      "<tem:Length>" + std::to_string(platform::Utf8Length(xml)) + "</tem:Length>" +
      "<tem:FileName>" + EscaparTextoXml(ane.NomeArq) + "</tem:FileName>" + "<tem:CNPJ>" +
      EscaparTextoXml(ane.CNPJ) + "</tem:CNPJ>";
  // The XML is converted to Windows-1252 before the Base64 encoding, so the body carries
  // single-byte text.
  response.ArquivoEnvio = "<tem:FileByteStream>" +
                          platform::certstore::EncodeBase64(platform::Utf8ToCp1252(xml)) +
                          "</tem:FileByteStream>";
  return xml;
}

void LerMensagensArquivo(const TFiscXmlNode* retorno, TANeWebserviceResponse& response) {
  const std::string codigo = TextoFilhoANe(retorno, "Codigo");
  const std::string mensagem = TextoFilhoANe(retorno, "Resultado");
  TANeEventoCollection* destino = nullptr;
  // Codes are compared as text, so a code such as "03" adds nothing.
  if (codigo == "3" || codigo == "7") destino = &response.Erros;
  else if (codigo == "1") destino = &response.Alertas;
  if (!destino) return;
  TANeEvento& item = destino->New();
  item.Codigo = codigo;
  item.Descricao = mensagem;
}

void LerRetornoArquivo(TANeWebserviceResponse& response,
                       const std::function<void(const TFiscXmlNode*)>& lerMensagens) {
  if (response.ArquivoRetorno.empty()) {
    response.AdicionarErro(kCodXmlVazio, kMsgXmlVazio);
    response.Sucesso = false;
    return;
  }
  try {
    TFiscXmlDocument documento;
    documento.LoadFromXml(response.ArquivoRetorno);
    const TFiscXmlNode* raiz = documento.Root();
    lerMensagens(raiz);
    // Sucesso is set after lerMensagens, so any error in Erros makes the call fail. Alerts never
    // do.
    response.Sucesso = response.Erros.empty();
    response.CNPJCliente = TextoFilhoANe(raiz, "CNPJ");
    response.CTe = TextoFilhoANe(raiz, "CTE");
    response.DataHora = DataHoraFilhoANe(raiz, "DataHora");
    response.Protocolo = TextoFilhoANe(raiz, "Protocolo");
    response.Status = TextoFilhoANe(raiz, "status");
  } catch (const std::exception& e) {
    response.AdicionarErro(kCodErroConexao, std::string(kMsgErroConexao) + e.what());
    response.Sucesso = false;
  }
}

}  // namespace quenlo
