// Request builders of the Ailog CIOT client: the ERP rows of one transport
// operation turned into the JSON of each action.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/rest/ailog_ciot_api.h"
#include "app/rest/ciot_tipos_carga.h"
#include "platform/clock/clock.h"
#include "platform/text/ascii.h"
#include "platform/text/number.h"

namespace quenlo {

namespace {

using Json = nlohmann::ordered_json;
using platform::db::Field;
using platform::db::Query;

// The reading rules every builder shares, on the current row of a dataset.
class Linha {
 public:
  // Holds a reference, so the dataset must outlive the Linha; each read sees whatever row the
  // dataset is on at that moment.
  explicit Linha(Query& dados) : dados_(dados) {}

  // A column the dataset lacks and a null column both give nullptr, so every reader below falls
  // back to its default in either case.
  const Field* Campo(std::string_view coluna) const {
    const Field* campo = dados_.FindField(coluna);
    return campo != nullptr && !campo->IsNull() ? campo : nullptr;
  }
  bool Existe(std::string_view coluna) const { return Campo(coluna) != nullptr; }

  // The value is trimmed. padrao applies only to absent or null columns, so a column holding only
  // spaces gives "", not padrao.
  std::string Texto(std::string_view coluna, std::string_view padrao = "") const {
    const Field* campo = Campo(coluna);
    return campo ? platform::Trim(campo->AsString()) : std::string(padrao);
  }
  // Keeps only the digits of the trimmed text; " 123.456-7 " gives "1234567".
  std::string Digitos(std::string_view coluna) const { return platform::OnlyDigits(Texto(coluna)); }
  std::int64_t Inteiro(std::string_view coluna, std::int64_t padrao = 0) const {
    const Field* campo = Campo(coluna);
    return campo ? campo->AsInteger() : padrao;
  }
  // A JSON number in plain notation: 1500, 1500.5.
  Json Valor(std::string_view coluna) const {
    const Field* campo = Campo(coluna);
    const platform::Money valor = campo ? campo->AsCurrency() : platform::Money{};
    if (valor.units % platform::Money::kScale == 0) return Json(valor.units / platform::Money::kScale);
    return Json(valor.ToDouble());
  }
  platform::DateTime Data(std::string_view coluna) const {
    const Field* campo = Campo(coluna);
    // An absent date means the current time, so DataTexto prints today's date for a missing or
    // null column.
    return campo ? campo->AsDateTime() : platform::DefaultClock().Now();
  }
  std::string DataTexto(std::string_view coluna) const {
    const platform::DateTime data = Data(coluna);
    // Empty for a stored zero or negative date value, which keeps the zero date out of the
    // request.
    return data.value <= 0 ? std::string() : data.Format("dd/mm/yyyy");
  }
  bool Indicador(std::string_view coluna) const {
    // Only "S" in either case, after trimming, is true; null, empty or any other text is false.
    return platform::EqualsIgnoreCase(Texto(coluna), "S");
  }
  std::string Placa(std::string_view coluna) const {
    std::string placa = Texto(coluna);
    // Only hyphens are removed; "ABC-1234" becomes "ABC1234", and inner spaces stay.
    platform::ReplaceAll(placa, "-", "");
    return placa;
  }

 private:
  Query& dados_;
};

std::string Serializa(const Json& json) {
  return json.dump(2, ' ', true, Json::error_handler_t::replace);
}

// An absent or null TIPOVIAG counts as 0, which gets none of the type-specific blocks in the
// builders.
std::int64_t TipoViagem(const Linha& linha) { return linha.Inteiro("TIPOVIAG", 0); }

std::string TipoOperacao(const Linha& linha, std::int64_t tipoViagem) {
  // A non-empty TIPO_OPERACAO column wins. Otherwise TIPOVIAG 2 and 3 pick their types and any
  // other value gives CARGA_LOTACAO. The result is upper-cased, and an unknown value also falls
  // back, so " tac_agregado" becomes "TAC_AGREGADO".
  std::string tipo = linha.Texto("TIPO_OPERACAO");
  if (tipo.empty()) {
    switch (tipoViagem) {
      case 2: tipo = "CARGA_FRACIONADA"; break;
      case 3: tipo = "TAC_AGREGADO"; break;
      default: tipo = "CARGA_LOTACAO"; break;
    }
  }
  tipo = platform::UpperAscii(platform::Trim(tipo));
  if (tipo != "CARGA_LOTACAO" && tipo != "CARGA_FRACIONADA" && tipo != "TAC_AGREGADO")
    tipo = "CARGA_LOTACAO";
  return tipo;
}

std::string TipoCarga(const Linha& linha) {
  // Upper-cased and matched exactly against kTiposCargaCiot; an empty or unknown type becomes
  // CARGA_GERAL.
  const std::string tipo = platform::UpperAscii(linha.Texto("TIPO_CARGA"));
  for (std::string_view nome : kTiposCargaCiot)
    if (tipo == nome) return tipo;
  return "CARGA_GERAL";
}

Json Carga(const Linha& linha, std::int64_t tipoViagem) {
  Json carga = Json::object();
  carga["codigoNatureza"] = linha.Texto("CODCARGA");
  carga["codigoTipoCarga"] = TipoCarga(linha);
  carga["peso"] = linha.Valor("PESO");
  // Only trip type 2 gets contratantesCargaFracionada, holding the row's single contracting party.
  if (tipoViagem == 2) {
    Json contratante = Json::object();
    contratante["documento"] = linha.Digitos("DOCCONTA");
    contratante["nome"] = linha.Texto("NOME_CONTA");
    carga["contratantesCargaFracionada"] = Json::array({contratante});
  }
  return carga;
}

std::string NomePais(const std::string& codigo) {
  // A blank or non-numeric code, and any number not listed, gives "Brasil".
  const auto numero = platform::TryParseInt(platform::Trim(codigo));
  if (!numero) return "Brasil";
  switch (*numero) {
    case 639: return "Argentina";
    case 2496: return "Estados Unidos";
    case 5860: return "Paraguai";
    case 5894: return "Peru";
    case 8451: return "Uruguai";
    default: return "Brasil";
  }
}

Json Local(const Linha& linha, std::string_view cep, std::string_view pais, std::string_view uf,
           std::string_view cidade, std::string_view ibge) {
  Json local = Json::object();
  local["cep"] = linha.Texto(cep);
  Json municipio = Json::object();
  municipio["pais"] = NomePais(linha.Texto(pais));
  municipio["uf"] = linha.Texto(uf);
  municipio["cidade"] = linha.Texto(cidade);
  municipio["codigoIbge"] = linha.Texto(ibge);
  local["cidade"] = municipio;
  // Coordinates are always sent as zero.
  local["latLng"] = Json{{"latitude", 0}, {"longitude", 0}};
  return local;
}

Json Viagem(const Linha& linha) {
  Json viagem = Json::object();
  viagem["origem"] = Local(linha, "CEPORIG", "PAISORI", "UFORI", "CIDORI", "IBGEORI");
  viagem["destino"] = Local(linha, "CEPDEST", "PAISDEST", "UFDEST", "CIDDEST", "IBGEDEST");
  viagem["distanciaPercorrida"] = linha.Inteiro("DIST", 0);
  viagem["quantidade"] = 1;
  return viagem;
}

Json Veiculos(const Linha& linha) {
  Json veiculos = Json::array();
  // Slots 1 to 5 read PLACA, PLACA2..PLACA5 with the matching RNTRC and NO_EIXOS columns. An empty
  // plate skips its slot without leaving a gap, so plates in slots 1 and 3 give two entries.
  for (int n = 1; n <= 5; ++n) {
    const std::string sufixo = n == 1 ? "" : std::to_string(n);
    const std::string placa = linha.Placa("PLACA" + sufixo);
    if (placa.empty()) continue;
    Json veiculo = Json::object();
    veiculo["placa"] = placa;
    veiculo["rntrc"] = linha.Digitos("RNTRC" + sufixo);
    veiculo["numeroEixos"] = linha.Inteiro("NO_EIXOS" + sufixo, 0);
    veiculos.push_back(veiculo);
  }
  return veiculos;
}

std::string TipoPagamento(const Linha& pagamento) {
  // Service names pass as they are, and the short forms CC/CORRENTE, CP/POUPANCA and CD/PAGAMENTO
  // are mapped. Anything else, including empty, is "OUTROS".
  const std::string tipo = platform::UpperAscii(pagamento.Texto("TPPAGTO"));
  if (tipo == "IPEF" || tipo == "CONTA_CORRENTE" || tipo == "CONTA_POUPANCA" ||
      tipo == "CONTA_DE_PAGAMENTO" || tipo == "OUTROS" || tipo == "PIX")
    return tipo;
  if (tipo == "CC" || tipo == "CORRENTE") return "CONTA_CORRENTE";
  if (tipo == "CP" || tipo == "POUPANCA") return "CONTA_POUPANCA";
  if (tipo == "CD" || tipo == "PAGAMENTO") return "CONTA_DE_PAGAMENTO";
  return "OUTROS";
}

Json Pagamento(Query& pagamentos) {
  const Linha linha(pagamentos);
  Json pagamento = Json::object();
  // CPFCONT wins whenever it is non-null, even if it has no digits and yields ""; DOCCONTR is used
  // only when CPFCONT is null or absent.
  pagamento["documentoCreditado"] =
      linha.Existe("CPFCONT") ? linha.Digitos("CPFCONT") : linha.Digitos("DOCCONTR");
  // The column is required: a missing one raises the dataset's field error.
  pagamento["formaPagamento"] =
      pagamentos.FieldByName("IND_PAG").AsInteger() == 0 ? "A_VISTA" : "PARCELADO";
  // Any IND_PAG other than 0 counts as PARCELADO.
  const std::string tipo = TipoPagamento(linha);
  pagamento["tipoPagamento"] = tipo;
  // A missing NUM_PAR counts as parcel 1.
  pagamento["numeroParcela"] = linha.Inteiro("NUM_PAR", 1);
  pagamento["valorParcela"] = linha.Valor("VR_PARC");
  pagamento["dataVencimentoParcela"] = linha.DataTexto("DT_VENC");
  // The bank code goes with account types and IPEF, the branch only with account types, and the
  // account number with both. Empty values are left out rather than sent empty.
  const bool conta = tipo == "CONTA_CORRENTE" || tipo == "CONTA_POUPANCA" || tipo == "CONTA_DE_PAGAMENTO";
  if (conta || tipo == "IPEF") {
    if (std::string banco = linha.Digitos("BANCO"); !banco.empty())
      pagamento["codigoInstituicaoFinanceira"] = banco;
    if (conta) {
      if (std::string agencia = linha.Digitos("AGENCIA"); !agencia.empty())
        pagamento["numeroAgencia"] = agencia;
    }
    if (std::string numero = linha.Texto("CONTA"); !numero.empty()) pagamento["numeroConta"] = numero;
  }
  if (std::string codigo = linha.Texto("COD_PGTO"); !codigo.empty()) pagamento["codigoPagamento"] = codigo;
  // The PIX key and identifier are sent only for PIX payments, each only when non-empty.
  if (tipo == "PIX") {
    if (std::string chave = linha.Texto("CHAVE_PIX"); !chave.empty()) pagamento["chavePix"] = chave;
    if (std::string id = linha.Texto("INDENT_PIX"); !id.empty()) pagamento["identificadorPix"] = id;
  }
  return pagamento;
}

// Every payment row, first to last; the dataset's position is put back.
Json Parcelas(Query& pagamentos) {
  Json parcelas = Json::array();
  // A closed or empty payment dataset gives [].
  if (!pagamentos.Active() || pagamentos.IsEmpty()) return parcelas;
  // The position is restored by First and then posicao-1 calls to Next; RecNo 3 means two steps.
  const int posicao = pagamentos.RecNo();
  // One element per payment row, in dataset order.
  for (pagamentos.First(); !pagamentos.Eof(); pagamentos.Next()) parcelas.push_back(Pagamento(pagamentos));
  pagamentos.First();
  for (int n = 1; n < posicao; ++n) pagamentos.Next();
  return parcelas;
}

std::string DocumentoTransportador(const Linha& linha) {
  // The placeholder text goes out when DOCCONTR is absent or null.
  return linha.Texto("DOCCONTR", "PREENCHER_DOCUMENTO_TRANSPORTADOR");
}

std::string RntrcTransportador(const Linha& linha) {
  // RNTRCCONTR is used when non-null, even if blank; otherwise the vehicle's RNTRC. Either is kept
  // as trimmed text, not digits only.
  return linha.Existe("RNTRCCONTR") ? linha.Texto("RNTRCCONTR") : linha.Texto("RNTRC");
}

}  // namespace

std::string TAilogCiotApiV3::JsonExemploEmitirCiot(DataSet& ADataSet, DataSet& ADatasetPagamentos) {
  const Linha linha(ADataSet);
  // TIPOVIAG decides the optional blocks: carga and viagens only for 1 to 3, indicadorOperacional
  // only for 1. destinatario is sent only when DOCDEST has text.
  const std::int64_t tipoViagem = TipoViagem(linha);
  Json json = Json::object();
  json["codigoCliente"] = linha.Texto("COD_CONTR");
  json["idViagemCliente"] = linha.Texto("NO_LAN");
  json["tipoOperacao"] = TipoOperacao(linha, tipoViagem);
  json["valorFrete"] = linha.Valor("VLRFRETE");
  json["dataInicio"] = linha.DataTexto("DTINI");
  json["dataFim"] = linha.DataTexto("DTFIM");

  Json contratado = Json::object();
  contratado["documento"] = linha.Digitos("DOCCONTR");
  contratado["nome"] = linha.Texto("NOMECONTR");
  // The contracted party's RNTRC is always sent, possibly empty, while the contracting party's is
  // left out when empty.
  contratado["rntrc"] = linha.Digitos("RNTRCCONTR");
  json["contratado"] = contratado;

  Json contratante = Json::object();
  contratante["documento"] = linha.Digitos("DOCCONTA");
  contratante["nome"] = linha.Texto("NOME_CONTA");
  if (std::string rntrc = linha.Digitos("RNTRCCONTA"); !rntrc.empty()) contratante["rntrc"] = rntrc;
  json["contratante"] = contratante;

  if (!linha.Texto("DOCDEST").empty()) {
    Json destinatario = Json::object();
    destinatario["documento"] = linha.Digitos("DOCDEST");
    destinatario["nome"] = linha.Texto("NOME_DEST");
    json["destinatario"] = destinatario;
  }
  json["veiculos"] = Veiculos(linha);
  if (tipoViagem >= 1 && tipoViagem <= 3) {
    json["carga"] = Carga(linha, tipoViagem);
    json["viagens"] = Json::array({Viagem(linha)});
  }
  if (tipoViagem == 1) {
    Json indicador = Json::object();
    indicador["composicaoVeicular"] = linha.Indicador("COMP_VEIC");
    indicador["retornoVazio"] = linha.Indicador("FRETERET");
    indicador["veiculoAltoDesempenho"] = linha.Indicador("ALTODESEMP");
    json["indicadorOperacional"] = indicador;
  }
  // An empty array when the payment dataset is closed or empty.
  json["parcelasPagamento"] = Parcelas(ADatasetPagamentos);
  return Serializa(json);
}

std::string TAilogCiotApiV3::JsonExemploRetificarCiot(DataSet& ADataSet) {
  const Linha linha(ADataSet);
  Json json = Json::object();
  json["idOperacaoTransporte"] = linha.Texto("COD_CIOT");
  json["dataFim"] = linha.DataTexto("DTFIM");
  json["valorFrete"] = linha.Valor("VLRFRETE");
  // Rectification sends carga and viagens for every trip type, and type 2 also adds the
  // fractional-load contracting party.
  json["carga"] = Carga(linha, TipoViagem(linha));
  json["viagens"] = Json::array({Viagem(linha)});
  return Serializa(json);
}

std::string TAilogCiotApiV3::JsonExemploEncerrarCiot(DataSet& ADataSet) {
  const Linha linha(ADataSet);
  const std::int64_t tipoViagem = TipoViagem(linha);
  Json json = Json::object();
  json["idOperacaoTransporte"] = linha.Texto("COD_CIOT");
  json["carga"] = Carga(linha, tipoViagem);
  // Every trip type except 1 gets viagens on closing.
  if (tipoViagem != 1) json["viagens"] = Json::array({Viagem(linha)});
  return Serializa(json);
}

std::string TAilogCiotApiV3::JsonExemploCancelarCiot(DataSet& ADataSet) {
  const Linha linha(ADataSet);
  Json json = Json::object();
  json["idOperacaoTransporte"] = linha.Texto("COD_CIOT");
  // The placeholder text goes out when MOT_CAN is absent or null.
  json["motivo"] = linha.Texto("MOT_CAN", "PREENCHER_MOTIVO_CANCELAMENTO");
  return Serializa(json);
}

std::string TAilogCiotApiV3::JsonExemploConsultarCiot(DataSet& ADataSet) {
  const Linha linha(ADataSet);
  Json json = Json::object();
  json["idOperacaoTransporte"] = linha.Texto("COD_CIOT");
  json["protocolo"] = linha.Texto("PROTOCOLO", "PREENCHER_PROTOCOLO");
  // An emission date not stored yet (blank text, zero date) means this year,
  // not the year 1899 of the zero date.
  platform::DateTime emissao = linha.Data("DT_EMISSAO");
  if (emissao.value <= 0) emissao = platform::DefaultClock().Now();
  // Only the year of the emission date is sent.
  json["anoDeclaracao"] = emissao.Year();
  return Serializa(json);
}

std::string TAilogCiotApiV3::JsonExemploConsultarSituacaoTransportador(DataSet& ADataSet) {
  const Linha linha(ADataSet);
  Json json = Json::object();
  // documentoInteressado is DOCCONTA trimmed but with its punctuation, unlike the digits-only
  // documents of the emission request.
  json["documento"] = DocumentoTransportador(linha);
  json["documentoInteressado"] = linha.Texto("DOCCONTA");
  json["rntrc"] = RntrcTransportador(linha);
  return Serializa(json);
}

std::string TAilogCiotApiV3::JsonExemploConsultarFrotaTransportador(DataSet& ADataSet) {
  const Linha linha(ADataSet);
  Json json = Json::object();
  json["documentoTransportador"] = DocumentoTransportador(linha);
  json["documentoInteressado"] = linha.Texto("DOCCONTA");
  json["rntrc"] = RntrcTransportador(linha);
  Json placas = Json::array();
  // The same five plate columns as Veiculos, with hyphens removed and blank plates dropped, but
  // without RNTRC or axles.
  for (const char* coluna : {"PLACA", "PLACA2", "PLACA3", "PLACA4", "PLACA5"}) {
    if (std::string placa = linha.Placa(coluna); !placa.empty()) placas.push_back(placa);
  }
  json["placas"] = placas;
  return Serializa(json);
}

}  // namespace quenlo
