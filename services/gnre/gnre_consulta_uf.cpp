/*
 * Implements the consult of a state's guide requirements. Clear resets the status and every
 * requirement text, and takes the environment and state code from the configuration.
 * DefinirDadosMsg sends Uf, Ambiente and receita. TratarResposta reads the reply into a fresh
 * TTConfigUf and copies its fields into the public members. The caller sets Uf and receita, which
 * Clear leaves untouched.
 */
#include "services/gnre/gnre_consulta_uf.h"

#include "dfe/enum_conversion.h"
#include "dfe/xml/leitor.h"
#include "services/gnre/cons_config_uf.h"
#include "services/gnre/fisc_gnre.h"
#include "services/gnre/resposta_gnre.h"

namespace quenlo {

TGNREConsultaUF::TGNREConsultaUF(TFiscGNRE& owner)
    : TGNREWebService(owner), FGNRERetorno(std::make_unique<TTConfigUf>()) {}

void TGNREConsultaUF::Clear() {
  TGNREWebService::Clear();
  FPStatus = stGNRERetRecepcao;
  FPLayout = LayGNREConsultaConfigUF;
  FPArqEnv = "ped-cfg";
  FPArqResp = "cfg";
  codigo = 0;
  descricao.clear();
  // Each requirement text is cleared so that nothing from an earlier consult survives a new one.
  for (std::string* s :
       {&exigeReceita, &exigeUfFavorecida, &exigeDetalhamentoReceita, &exigeContribuinteEmitente,
        &exigeDataVencimento, &exigeDocumentoOrigem, &exigePeriodoApuracao, &exigeDataPagamento,
        &exigePeriodoReferencia, &exigeContribuinteDestinatario, &exigeParcela, &exigeProduto,
        &exigeConvenio})
    s->clear();
  Ambiente = ConfiguracoesGNRE().WebServices().Ambiente();
  FcUF = ConfiguracoesGNRE().WebServices().UFCodigo();
  // Replacing the result object ends any reference obtained earlier from GNRERetorno().
  FGNRERetorno = std::make_unique<TTConfigUf>();
}

void TGNREConsultaUF::DefinirURL() { DefinirURLGNRE(LayGNREConsultaConfigUF, Ambiente); }

void TGNREConsultaUF::DefinirServicoEAction() {
  FPServico = GerarUrlWsdl() + "GnreConfigUF";
  FPSoapAction = FPServico;
}

void TGNREConsultaUF::DefinirDadosMsg() {
  TConsConfigUF cons;
  cons.UF = Uf;
  cons.Ambiente = Ambiente;
  cons.Receita = receita;
  cons.GerarXML();
  FPDadosMsg = cons.Gerador.ArquivoFormatoXML;
}

// FPMsg receives the reply's description whatever the code. Only code 450 counts as success.
bool TGNREConsultaUF::TratarResposta() {
  FPRetWS = ExtrairConteudoElemento(FPRetornoWS, "gnreRespostaMsg");
  TTConfigUf& r = *FGNRERetorno;
  r.Leitor.Arquivo = TextoUtf8(DecodificarEntidades(FPRetWS));
  r.LerXml();
  // Ambiente and Uf are overwritten with the reply's values, so a later request sends them unless
  // the caller sets them again.
  Ambiente = r.Ambiente;
  codigo = r.codigo;
  descricao = r.descricao;
  exigeReceita = r.exigeReceita;
  exigeUfFavorecida = r.exigeUfFavorecida;
  exigeDetalhamentoReceita = r.exigeDetalhamentoReceita;
  exigeContribuinteEmitente = r.exigeContribuinteEmitente;
  exigeDataVencimento = r.exigeDataVencimento;
  exigeDocumentoOrigem = r.exigeDocumentoOrigem;
  exigePeriodoApuracao = r.exigePeriodoApuracao;
  exigeDataPagamento = r.exigeDataPagamento;
  exigePeriodoReferencia = r.exigePeriodoReferencia;
  exigeContribuinteDestinatario = r.exigeContribuinteDestinatario;
  exigeParcela = r.exigeParcela;
  exigeProduto = r.exigeProduto;
  exigeConvenio = r.exigeConvenio;
  Uf = r.Uf;
  FPMsg = descricao;
  return codigo == 450;
}

// The log line uses the environment the reply names, which is the value TratarResposta copied into
// Ambiente.
std::string TGNREConsultaUF::GerarMensagemLog() {
  return MensagemLogStatus(FGNRERetorno->Ambiente, codigo, descricao);
}

}  // namespace quenlo
