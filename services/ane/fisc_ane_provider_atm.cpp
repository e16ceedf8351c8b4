/*
 * Builds the ATM request and reads ATM's send reply. MontarEnvio takes the first document of the
 * component and strips its supplementary group (CT-e and MDF-e). It wraps the XML in the element
 * for its kind, writes that text back into the document, and prefixes the ATM credentials.
 * LerRetornoEnvio parses the reply under Response or return and fills errors, notices, header
 * fields, insurance data and the declaration protocol. The anonymous helpers build elements and
 * walk item lists for both methods.
 */
#include "services/ane/fisc_ane_provider_atm.h"

#include <exception>

#include "dfe/exceptions.h"
#include "dfe/xml_utf8.h"
#include "platform/text/ascii.h"
#include "services/ane/fisc_ane.h"
#include "services/ane/fisc_ane_provider_comum.h"
#include "services/ane/fisc_ane_webservice_atm.h"
#include "services/ane/leitura_retorno_ane.h"
#include "services/ane/texto_xml_ane.h"

namespace quenlo {

namespace {

std::string Elemento(const std::string& tag, const std::string& valor) {
  // Only the value passes through EscaparTextoXml; the tag is inserted as given.
  return "<" + tag + ">" + EscaparTextoXml(valor) + "</" + tag + ">";
}

// The document's XML inside the ATM element of its kind: no declaration, in
// one CDATA section.
std::string XmlDoDocumento(const std::string& tag, const std::string& xml) {
  return "<" + tag + ">" + EnvolverEmCData(RemoverDeclaracaoXml(xml)) + "</" + tag + ">";
}

std::string SemQuebrasDeLinha(std::string texto) {
  // Every CR and LF is removed, including those inside the CDATA section, so the document goes out
  // on one line.
  platform::ReplaceAll(texto, "\r\n", "");
  platform::ReplaceAll(texto, "\r", "");
  platform::ReplaceAll(texto, "\n", "");
  return texto;
}

// Items of list `tagLista` (or of `no` itself when it has no such list).
template <typename Acao>
void ParaCadaItem(const TFiscXmlNode* no, const std::string& tagLista, const std::string& tagItem,
                  Acao acao) {
  const TFiscXmlNode* lista = FilhoANe(no, tagLista);
  // When no list element exists, the items are searched directly under `no`, so a reply with Erro
  // children straight under Response still yields them.
  if (!lista) lista = no;
  for (const TFiscXmlNode* item : lista->Childrens().FindAllAnyNs(tagItem)) acao(*item);
}

}  // namespace

std::string TFiscANeProviderATM::RemoverGrupo(const std::string& texto, const std::string& tag) {
  const std::string abre = "<" + tag + ">";
  const std::string fecha = "</" + tag + ">";
  const std::size_t inicio = texto.find(abre);
  if (inicio == std::string::npos) return texto;
  // The end tag is searched from after the start tag, and only the first pair is removed; for
  // example "<a><infCTeSupl><x/></infCTeSupl></a>" becomes "<a></a>".
  const std::size_t fim = texto.find(fecha, inicio + abre.size());
  if (fim == std::string::npos) return texto;
  // With nested elements of the same tag, the cut ends at the first closing tag.
  return texto.substr(0, inicio) + texto.substr(fim + fecha.size());
}

void TFiscANeProviderATM::DefinirPadroes() {
  TFiscANeProviderProprio::DefinirPadroes();
  // The insurer's schema settings are applied last, so they replace whatever the parent's defaults
  // set: consult "***" and validation off.
  DefinirPadroesSeguradora(ConfigSchemas());
}

std::unique_ptr<TFiscANeWebservice> TFiscANeProviderATM::CriarCliente(TMetodo metodo) {
  // The URL is resolved here, so a missing endpoint raises before any request is sent.
  return std::make_unique<TFiscANeWebserviceATM>(FiscANe(), "POST", UrlObrigatoria(*this, metodo),
                                                 metodo, "text/xml");
}

void TFiscANeProviderATM::MontarEnvio(TANeWebserviceResponse& response) {
  const TGeralConfANe& geral = FiscANe().Configuracoes().Geral();
  // Only item 0 is used, which relies on the component allowing exactly one document.
  TANe& ane = FiscANe().Documentos().Items(0).ANe();
  std::string documento;
  switch (geral.TipoDoc()) {
    case tdNFe: documento = XmlDoDocumento("xmlNFe", ane.xmlDFe); break;
    case tdCTe: documento = XmlDoDocumento("xmlCTe", RemoverGrupo(ane.xmlDFe, "infCTeSupl")); break;
    case tdMDFe:
      documento = XmlDoDocumento("xmlMDFe", RemoverGrupo(ane.xmlDFe, "infMDFeSupl"));
      break;
    // Any other document type, including the mail-back request, leaves `documento` empty.
    default: break;
  }
  if (!platform::Trim(documento).empty()) documento = SemQuebrasDeLinha(documento);
  // The document's XML is replaced by the wrapped, one-line form that the request carries, or by
  // an empty text for other types.
  ane.xmlDFe = documento;

  std::string mensagem = Elemento("usuario", geral.Usuario()) + Elemento("senha", geral.Senha()) +
                         Elemento("codatm", geral.CodATM());
  // The mail-back request carries the mail's fields in place of a document.
  if (geral.TipoDoc() == tdAddBackMail) {
    mensagem += Elemento("aplicacao", ane.aplicacao) + Elemento("assunto", ane.assunto) +
                Elemento("remetentes", ane.remetentes) +
                Elemento("destinatarios", ane.destinatarios) + Elemento("corpo", ane.corpo) +
                Elemento("chave", ane.chave) + Elemento("chaveresp", ane.chaveresp);
  } else {
    mensagem += documento;
  }
  response.ArquivoEnvio = mensagem;
}

void TFiscANeProviderATM::LerMensagens(const TFiscXmlNode* noRetorno,
                                       TANeWebserviceResponse& response,
                                       const std::string& tagLista, const std::string& tagItem) {
  ParaCadaItem(noRetorno, tagLista, tagItem, [&](const TFiscXmlNode& item) {
    // Every returned item becomes one entry of Erros, so any listed message counts against Sucesso
    // below.
    TANeEvento& erro = response.Erros.New();
    erro.Codigo = TextoFilhoANe(&item, "Codigo");
    erro.Descricao = TextoFilhoANe(&item, "Descricao");
    erro.ValorEsperado = TextoFilhoANe(&item, "ValorEsperado");
    erro.ValorInformado = TextoFilhoANe(&item, "ValorInformado");
  });
}

void TFiscANeProviderATM::LerRetornoEnvio(TANeWebserviceResponse& response) {
  // An empty reply undoes the Sucesso that Executar set after the call.
  if (response.ArquivoRetorno.empty()) {
    response.AdicionarErro(kCodXmlVazio, kMsgXmlVazio);
    response.Sucesso = false;
    return;
  }
  try {
    TFiscXmlDocument documento;
    documento.LoadFromXml(response.ArquivoRetorno);
    const TFiscXmlNode* no = FilhoANe(documento.Root(), "Response");
    // Replies may put the data under "return" instead of "Response"; with neither, the exception
    // below is recorded as an error.
    if (!no) no = FilhoANe(documento.Root(), "return");
    if (!no) throw EFiscDFeException("Retorno da seguradora sem o grupo Response.");

    LerMensagens(no, response, "Erros", "Erro");
    // Success depends only on the error list; notices do not affect it.
    response.Sucesso = response.Erros.empty();
    // Notices are read twice: here into Alertas, and below into Info, which is filled only when an
    // Infos list element exists.
    ParaCadaItem(no, "Infos", "Info", [&](const TFiscXmlNode& item) {
      TANeEvento& alerta = response.Alertas.New();
      alerta.Codigo = TextoFilhoANe(&item, "Codigo");
      alerta.Descricao = TextoFilhoANe(&item, "Descricao");
    });

    response.Numero = TextoFilhoANe(no, "Numero");
    response.Serie = TextoFilhoANe(no, "Serie");
    response.Filial = TextoFilhoANe(no, "Filial");
    response.CNPJCliente = TextoFilhoANe(no, "CNPJCli");
    response.tpDoc = TextoFilhoANe(no, "tpDoc");

    if (const TFiscXmlNode* averbado = FilhoANe(no, "Averbado")) {
      response.DataHora = DataHoraFilhoANe(averbado, "dhAverbacao");
      response.Protocolo = TextoFilhoANe(averbado, "Protocolo");
      // Each DadosSeguro group adds one record, and the records from earlier replies are not
      // cleared here.
      for (const TFiscXmlNode* dados : averbado->Childrens().FindAllAnyNs("DadosSeguro")) {
        TDadosSeguro& seguro = response.DadosSeguro.New();
        seguro.NumeroAverbacao = TextoFilhoANe(dados, "NumeroAverbacao");
        seguro.CNPJSeguradora = TextoFilhoANe(dados, "CNPJSeguradora");
        seguro.NomeSeguradora = TextoFilhoANe(dados, "NomeSeguradora");
        seguro.NumApolice = TextoFilhoANe(dados, "NumApolice");
        seguro.TpMov = TextoFilhoANe(dados, "TpMov");
        seguro.TpDDR = TextoFilhoANe(dados, "TpDDR");
        seguro.ValorAverbado = ValorFilhoANe(dados, "ValorAverbado");
        seguro.RamoAverbado = TextoFilhoANe(dados, "RamoAverbado");
      }
    }
    if (const TFiscXmlNode* infos = FilhoANe(no, "Infos")) {
      for (const TFiscXmlNode* item : infos->Childrens().FindAllAnyNs("Info")) {
        TInfo& info = response.Info.New();
        info.Codigo = TextoFilhoANe(item, "Codigo");
        info.Descricao = TextoFilhoANe(item, "Descricao");
      }
    }
    // Declarado is read after Averbado, so when both are present its date and protocol win.
    if (const TFiscXmlNode* declarado = FilhoANe(no, "Declarado")) {
      response.DataHora = DataHoraFilhoANe(declarado, "dhChancela");
      response.Protocolo = TextoFilhoANe(declarado, "Protocolo");
    }
  } catch (const std::exception& e) {
    response.AdicionarErro(kCodErroConexao, std::string(kMsgErroConexao) + e.what());
    // An unreadable reply is no endorsement.
    response.Sucesso = false;
  }
}

}  // namespace quenlo
