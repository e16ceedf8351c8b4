// Request builders of the ANTT CIOT client: the ERP rows written as JSON
// text line by line.
#include <string>
#include <string_view>

#include "app/rest/antt_ciot_api.h"
#include "app/rest/ciot_tipos_carga.h"
#include "app/rest/gerador_ciot.h"
#include "app/rest/json_linhas.h"
#include "platform/clock/clock.h"
#include "platform/text/ascii.h"

namespace quenlo {

namespace {

using platform::db::Field;
using platform::db::Query;

// Column reading rules of the ANTT requests: named columns are required (the
// dataset raises its field error), texts are taken as they stand.
class Linha {
 public:
  // Linha keeps a reference to the query and reads whatever record it is positioned on at each
  // call, so moving the query's cursor changes what the same Linha reports.
  explicit Linha(Query& dados) : dados_(dados) {}
  Field& Campo(std::string_view coluna) const { return dados_.FieldByName(coluna); }
  Field* Opcional(std::string_view coluna) const { return dados_.FindField(coluna); }

  std::string Texto(std::string_view coluna) const { return Campo(coluna).AsString(); }
  std::string Aparado(std::string_view coluna) const { return platform::Trim(Texto(coluna)); }
  // Trims, then keeps digits only: " 12.345-678 " gives "12345678".
  std::string Digitos(std::string_view coluna) const { return platform::OnlyDigits(Aparado(coluna)); }
  std::int64_t Inteiro(std::string_view coluna) const { return Campo(coluna).AsInteger(); }
  std::string InteiroTexto(std::string_view coluna) const { return std::to_string(Inteiro(coluna)); }
  // yyyy-mm-dd; a missing date (zero) is written empty, not as 1899-12-30.
  std::string DataIso(std::string_view coluna) const {
    const platform::DateTime data = Campo(coluna).AsDateTime();
    // A value of zero or below counts as no date, so an unset DTFIM gives an empty member.
    return data.value <= 0 ? std::string() : data.Format("yyyy-mm-dd");
  }
  // The integer of an optional column whose trimmed text is not empty.
  std::int64_t InteiroOpcional(std::string_view coluna, std::int64_t padrao) const {
    Field* campo = Opcional(coluna);
    // A missing column or blank text gives padrao: "  " gives padrao, "7" gives 7.
    if (campo == nullptr || platform::Trim(campo->AsString()).empty()) return padrao;
    return campo->AsInteger();
  }

 private:
  Query& dados_;
};

// Members built with T go through JsonLinhas::Texto. The id, TipoOperacao, DistanciaPercorrida,
// AnoDeclaracao and QtdViagens are passed without it.
std::string T(std::string_view texto) { return JsonLinhas::Texto(texto); }

// Codes are 1-based positions in kTiposCargaCiot: a text equal to the third entry gives 3. An
// unmatched text, empty included, gives 1.
int CodigoTipoCarga(const std::string& texto) {
  for (std::size_t i = 0; i < kTiposCargaCiot.size(); ++i)
    if (texto == kTiposCargaCiot[i]) return static_cast<int>(i) + 1;
  return 1;
}

// Exact, case-sensitive match on text the caller has trimmed, so " PIX " gives 6 but "pix" gives
// 5.
int CodigoTipoPagamento(const std::string& texto) {
  if (texto == "IPEF") return 1;
  if (texto == "CONTA_CORRENTE") return 2;
  if (texto == "CONTA_POUPANCA") return 3;
  if (texto == "CONTA_DE_PAGAMENTO") return 4;
  if (texto == "PIX") return 6;
  return 5;  // "OUTROS" and anything else
}

// The one-item "OrigemDestino" array; returns the item.
JsonLinhas& OrigemDestino(JsonLinhas& json, const Linha& linha, std::int64_t distancia) {
  // Returns the single item so a caller can add members to it, as the closing request does with
  // QtdViagens; all four route columns are required.
  JsonLinhas& item = json.Lista("OrigemDestino").ObjetoNaLista();
  JsonLinhas& origem = item.Objeto("Origem");
  origem.Membro("CodigoMunicipioOrigem", T(linha.Digitos("IBGEORI")));
  origem.Membro("CepOrigem", T(linha.Digitos("CEPORIG")));
  JsonLinhas& destino = item.Objeto("Destino");
  destino.Membro("CodigoMunicipioDestino", T(linha.Digitos("IBGEDEST")));
  destino.Membro("CepDestino", T(linha.Digitos("CEPDEST")));
  item.Membro("DistanciaPercorrida", std::to_string(distancia));
  return item;
}

void Pagamento(JsonLinhas& json, const Linha& linha) {
  // Bank and account data go only with codes 1 to 4, and the agency only with 2 to 4. The Pix key
  // and identifier go only with code 6. Presence is tested on trimmed text, while the Pix and
  // payment-code values are written untrimmed.
  const int tipo = CodigoTipoPagamento(linha.Aparado("TPPAGTO"));
  json.Membro("TipoPagamento", std::to_string(tipo));
  if (tipo >= 1 && tipo <= 4) {
    if (!linha.Aparado("BANCO").empty()) json.Membro("CodigoInstituicaoFinanceira", T(linha.Digitos("BANCO")));
    if (tipo >= 2 && !linha.Aparado("AGENCIA").empty())
      json.Membro("NumeroAgencia", T(linha.Digitos("AGENCIA")));
    if (std::string conta = linha.Aparado("CONTA"); !conta.empty()) json.Membro("NumeroConta", T(conta));
  }
  if (!linha.Aparado("CPFCONT").empty()) json.Membro("CpfCnpjCreditado", T(linha.Digitos("CPFCONT")));
  if (tipo == 6 && !linha.Aparado("CHAVE_PIX").empty()) json.Membro("ChavePix", T(linha.Texto("CHAVE_PIX")));
  if (!linha.Aparado("COD_PGTO").empty()) json.Membro("CodigoPagamento", T(linha.Texto("COD_PGTO")));
  if (tipo == 6 && !linha.Aparado("INDENT_PIX").empty())
    json.Membro("IdentificadorPix", T(linha.Texto("INDENT_PIX")));
  // A blank IND_PAG counts as 0. Only 1 adds the installment members, and only then are NUM_PAR,
  // DT_VENC and VR_PARC required.
  const std::int64_t indicador = linha.Aparado("IND_PAG").empty() ? 0 : linha.Inteiro("IND_PAG");
  json.Membro("IndPagamento", T(std::to_string(indicador)));
  if (indicador == 1) {
    json.Membro("NumeroParcela", T(linha.InteiroTexto("NUM_PAR")));
    json.Membro("DataVencimento", T(linha.DataIso("DT_VENC")));
    json.Membro("ValorParcela", T(TAnttCiotApi::FormataValor(linha.Campo("VR_PARC").AsCurrency())));
  }
}

std::string IndicadorTexto(const Linha& linha, std::string_view coluna) {
  // Only an exact "S" gives true; "s" or "S " give false.
  return T(linha.Texto(coluna) == "S" ? "true" : "false");
}

}  // namespace

std::string TAnttCiotApi::JsonExemploDeclaracaoOperacaoTransporte(DataSet& ADataSet,
                                                                  DataSet& ADataSetformas) {
  const Linha linha(ADataSet);
  // TIPOVIAG decides the sections. Types 1 and 2 add route and cargo, and 2 also adds
  // ContratantesCargFrac. Type 3 never sends the recipient, and only type 1 adds the operational
  // indicators.
  const std::int64_t tipo = linha.Inteiro("TIPOVIAG");
  JsonLinhas json;

  std::string id = linha.Aparado("COD_CIOT");
  // A blank COD_CIOT gets a new id from the generator, using the unit state set before the call;
  // the new id is not stored in the row here.
  if (id.empty()) id = GerarCiotWrapper(AnttCnpjInteressado, AnttCaminhoWrapper, AnttCaminhoDllGerador);
  json.Membro("IdOperacaoTransporte", id);
  json.Membro("TipoOperacao", std::to_string(tipo));
  json.Membro("CpfCnpjContratado", T(linha.Digitos("DOCCONTR")));
  json.Membro("RNTRCContratado", T(linha.Digitos("RNTRCCONTR")));
  json.Membro("CpfCnpjContratante", T(linha.Digitos("DOCCONTA")));
  if (!linha.Aparado("RNTRCCONTA").empty()) json.Membro("RNTRCContratante", T(linha.Digitos("RNTRCCONTA")));
  if (tipo != 3 && !linha.Aparado("DOCDEST").empty())
    json.Membro("CpfCnpjDestinatario", T(linha.Digitos("DOCDEST")));
  json.Membro("ValorFrete", T(FormataValor(linha.Campo("VLRFRETE").AsCurrency())));
  // Taken from the clock at build time, not from the row, so two builds of one row can differ.
  json.Membro("DataDeclaracao", T(platform::DefaultClock().Now().Format("yyyy-mm-dd\"T\"hh:nn:ss")));
  json.Membro("IndContingencia", T("false"));
  json.Membro("DataInicioViagem", T(linha.DataIso("DTINI")));
  json.Membro("DataFimViagem", T(linha.DataIso("DTFIM")));

  JsonLinhas& veiculos = json.Lista("Veiculos");
  // Vehicle 1 uses the unsuffixed PLACA, RNTRC and NO_EIXOS columns and is always written, even
  // blank. Vehicles 2 to 5 use suffixes "2" to "5" and are skipped when their plate is blank.
  // Hyphens are dropped, so "ABC-1234" gives "ABC1234".
  for (int n = 1; n <= 5; ++n) {
    const std::string sufixo = n == 1 ? "" : std::to_string(n);
    if (n > 1 && linha.Aparado("PLACA" + sufixo).empty()) continue;
    JsonLinhas& veiculo = veiculos.ObjetoNaLista();
    std::string placa = linha.Texto("PLACA" + sufixo);
    platform::ReplaceAll(placa, "-", "");
    veiculo.Membro("Placa", T(placa));
    veiculo.Membro("RNTRC", T(linha.Digitos("RNTRC" + sufixo)));
    veiculo.Membro("NumeroEixos", T(linha.InteiroTexto("NO_EIXOS" + sufixo)));
  }

  if (tipo == 1 || tipo == 2) {
    OrigemDestino(json, linha, linha.Inteiro("DIST"));
    JsonLinhas& carga = json.Objeto("DadosCarga");
    carga.Membro("CodigoNaturezaCarga", T(linha.InteiroTexto("CODCARGA")));
    carga.Membro("PesoCarga", T(linha.InteiroTexto("PESO")));
    carga.Membro("CodigoTipoCarga", T(std::to_string(CodigoTipoCarga(linha.Texto("TIPO_CARGA")))));
    if (tipo == 2) carga.Lista("ContratantesCargFrac").ValorNaLista(T(linha.Digitos("DOCCONTA")));
  }

  JsonLinhas& pagamentos = json.Lista("InfPagamento");
  // An inactive or empty payments query leaves InfPagamento an empty list. Otherwise every record
  // is written in order, and the cursor returns to the remembered RecNo by First plus posicao-1
  // Next calls. For example, posicao 3 means First and then two Next calls.
  if (ADataSetformas.Active() && !ADataSetformas.IsEmpty()) {
    const int posicao = ADataSetformas.RecNo();
    const Linha pagamento(ADataSetformas);
    for (ADataSetformas.First(); !ADataSetformas.Eof(); ADataSetformas.Next())
      Pagamento(pagamentos.ObjetoNaLista(), pagamento);
    ADataSetformas.First();
    for (int n = 1; n < posicao; ++n) ADataSetformas.Next();
  }

  if (tipo == 1) {
    JsonLinhas& indicadores = json.Objeto("InfIndicadoresOperacionais");
    indicadores.Membro("IndAltoDesempenho", IndicadorTexto(linha, "ALTODESEMP"));
    indicadores.Membro("IndRetornoVazio", IndicadorTexto(linha, "FRETERET"));
    indicadores.Membro("ComposicaoVeicular", IndicadorTexto(linha, "COMP_VEIC"));
  }
  return json.TextoObjeto(true);
}

std::string TAnttCiotApi::JsonExemploEncerramentoOperacaoTransporte(DataSet& ADataSet) {
  const Linha linha(ADataSet);
  // Unlike the declaration, TIPOVIAG, DIST, QTDVIAGENS and PROTOCOLO are optional here. A missing
  // TIPOVIAG gives 0, which adds neither route nor cargo, and a missing PROTOCOLO sends an empty
  // id.
  const std::int64_t tipo = linha.InteiroOpcional("TIPOVIAG", 0);
  JsonLinhas json;
  Field* protocolo = linha.Opcional("PROTOCOLO");
  json.Membro("CodigoIdentificacaoOperacao", T(protocolo ? platform::Trim(protocolo->AsString()) : ""));
  if (tipo == 3) {
    JsonLinhas& item = OrigemDestino(json, linha, linha.InteiroOpcional("DIST", 0));
    item.Membro("QtdViagens", std::to_string(linha.InteiroOpcional("QTDVIAGENS", 1)));
  }
  if (tipo == 1) {
    // PESO is required only for type 1 and is written through FormataValor, so 1500 gives
    // "1500.00".
    json.Objeto("DadosCarga").Membro("PesoTotalCarga", T(FormataValor(linha.Campo("PESO").AsCurrency())));
  }
  return json.TextoObjeto(true);
}

std::string TAnttCiotApi::JsonExemploCancelamentoOperacaoTransporte(DataSet& ADataSet) {
  const Linha linha(ADataSet);
  JsonLinhas json;
  // Both columns are required and taken untrimmed.
  json.Membro("CodigoIdentificacaoOperacao", T(linha.Texto("PROTOCOLO")));
  json.Membro("MotivoCancelamento", T(linha.Texto("MOT_CAN")));
  return json.TextoObjeto(false);
}

std::string TAnttCiotApi::JsonExemploConsultarCIOTGerado(DataSet& ADataSet) {
  const Linha linha(ADataSet);
  // The year comes from the first non-blank of DT_EMISSAO then DTINI; absent columns are skipped,
  // and with neither the current year is used.
  int ano = platform::DefaultClock().Now().Year();
  for (const char* coluna : {"DT_EMISSAO", "DTINI"}) {
    Field* campo = linha.Opcional(coluna);
    if (campo != nullptr && !platform::Trim(campo->AsString()).empty()) {
      ano = campo->AsDateTime().Year();
      break;
    }
  }
  JsonLinhas json;
  json.Membro("CodigoIdentificacaoOperacao", T(linha.Digitos("COD_CIOT")));
  json.Membro("AnoDeclaracao", std::to_string(ano));
  return json.TextoObjeto(true);
}

std::string TAnttCiotApi::JsonExemploConsultarSituacaoTransportador(DataSet& ADataSet) {
  const Linha linha(ADataSet);
  JsonLinhas json;
  // The interested party comes from AnttCnpjInteressado, not from the row; CGC_TRA and RNTRC are
  // sent untrimmed, with formatting kept.
  json.Membro("CpfCnpjInteressado", T(AnttCnpjInteressado));
  json.Membro("CpfCnpjTransportador", T(linha.Texto("CGC_TRA")));
  json.Membro("RNTRCTransportador", T(linha.Texto("RNTRC")));
  return json.TextoObjeto(false);
}

std::string TAnttCiotApi::JsonExemploConsultarFrotaTransportador(DataSet& ADataSet) {
  const Linha linha(ADataSet);
  JsonLinhas json;
  json.Membro("CpfCnpjInteressado", T(AnttCnpjInteressado));
  json.Membro("CpfCnpjTransportador", T(linha.Texto("CGC_TRA")));
  json.Membro("RNTRCTransportador", T(linha.Texto("RNTRC")));
  // Placas holds the one plate from PLACA_TRA, hyphens kept, unlike the declaration's vehicles.
  json.Lista("Placas").ValorNaLista(T(linha.Texto("PLACA_TRA")));
  return json.TextoObjeto(false);
}

}  // namespace quenlo
