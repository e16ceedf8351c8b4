// The national GNRE service: batch reception, batch result (layout 2.00) and
// per-state configuration, SOAP 1.2, client certificate demanded.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tools/demo_services/demo_catalog.h"
#include "tools/demo_services/demo_services_paths.h"
#include "tools/demo_services/servicos.h"
#include "tools/demo_services/servidor_demo.h"
#include "tools/demo_services/soap.h"
#include "tools/demo_services/texto_xml.h"

namespace quenlo::demo {
namespace {

// Used twice: with "/webservice/<operation>" appended as the default namespace of each reply
// wrapper, and as the ns1 namespace of the reply bodies.
constexpr std::string_view kNamespaceGnre = "http://www.gnre.pe.gov.br";
// Upper bound on stored batches; reaching it clears the whole map, so every receipt issued before
// then becomes unknown to the result query.
constexpr std::size_t kLotesGuardados = 1000;  // a long demo session must not grow without end

// A received batch, kept until the result query asks for its receipt; Recepcao always stores "2"
// as its environment.
struct Lote {
  std::string ambiente;             // "1" or "2"
  std::vector<std::string> guias;   // the TDadosGNRE elements as sent
};

// gMutex guards gLotes, which maps a receipt to its batch: Recepcao writes it and Resultado reads
// it, possibly from different server threads. The map lives only in memory, so a result query
// needs a reception earlier in the same process run.
std::mutex gMutex;
std::map<std::string, Lote> gLotes;

std::string RespostaGnre(std::string_view operacao, std::string_view elemento,
                         const std::string& conteudo) {
  // Wraps the body in an element such as processarResponse whose default namespace is the GNRE
  // namespace plus "/webservice/" and the operation, then in the SOAP 1.2 envelope.
  return EnvelopeSoap12("<" + std::string(elemento) + " xmlns=\"" + std::string(kNamespaceGnre) +
                        "/webservice/" + std::string(operacao) + "\">" + conteudo + "</" +
                        std::string(elemento) + ">");
}

// Every element of a fragment of our namespace gets the "ns1:" prefix the
// readers of the replies expect.
std::string Prefixar(std::string_view fragmento) {
  std::string saida;
  for (std::size_t i = 0; i < fragmento.size(); ++i) {
    saida += fragmento[i];
    // Characters are copied as they come; only a '<' that is not the last character can get a
    // prefix. A following '/' is copied and skipped so closing tags are prefixed too, and the
    // prefix goes in only before a letter, so "<a>1</a>" becomes "<ns1:a>1</ns1:a>" while "<?" and
    // "<!" stay as they are.
    if (fragmento[i] != '<' || i + 1 >= fragmento.size()) continue;
    if (fragmento[i + 1] == '/') {
      saida += '/';
      ++i;
    }
    if (i + 1 < fragmento.size() && std::isalpha(static_cast<unsigned char>(fragmento[i + 1])))
      saida += "ns1:";
  }
  return saida;
}

std::string Recibo(const std::vector<std::string>& guias) {
  // 64-bit FNV-1a over the bytes of every guide in order, so the same guides in the same order
  // always give the same receipt.
  std::uint64_t hash = 1469598103934665603ULL;  // FNV-1a
  for (const auto& guia : guias)
    for (unsigned char c : guia) hash = (hash ^ c) * 1099511628211ULL;
  // hash % 9000000000 is at most 8999999999, so adding 1000000000 keeps the receipt between
  // 1000000000 and 9999999999, always ten digits.
  return std::to_string(1000000000ULL + hash % 9000000000ULL);
}

// Module 10 check digit: weights 2, 1, 2, ... from the rightmost digit, with the digits of each
// product summed; for "87", 7*2=14 gives 5 and 8*1 gives 8, so the sum is 13 and the digit is
// (10-3)%10 = 7. The input must hold digits only.
int DigitoModulo10(std::string_view digitos) {
  int soma = 0;
  int peso = 2;
  for (auto it = digitos.rbegin(); it != digitos.rend(); ++it) {
    int produto = (*it - '0') * peso;
    soma += produto / 10 + produto % 10;
    peso = peso == 2 ? 1 : 2;
  }
  // The outer % 10 turns a sum that is already a multiple of ten into digit 0 instead of 10.
  return (10 - soma % 10) % 10;
}

// Amount as fixed-width cents: digits are kept and "00" is added when there is no '.', so "150"
// and "150.00" both give 15000; it is then left-padded with zeros to largura, so 11 gives
// "00000015000".
std::string Centavos(const std::string& valor, std::size_t largura) {
  std::string digitos;
  for (char c : valor)
    if (c >= '0' && c <= '9') digitos += c;
  if (valor.find('.') == std::string::npos) digitos += "00";
  // Too many digits keeps the rightmost largura, dropping the leading ones.
  if (digitos.size() > largura) digitos = digitos.substr(digitos.size() - largura);
  return std::string(largura - digitos.size(), '0') + digitos;
}

// Turns a deadline such as "2025-12-31" into "20251231".
std::string ApenasDigitos(const std::string& texto) {
  std::string d;
  for (char c : texto)
    if (c >= '0' && c <= '9') d += c;
  return d;
}

// Collection bar code: product 8, segment 5 (government), value kind 6,
// general check digit, amount (11), company (4), free field (25: deadline
// yyyymmdd, control number, 0).
std::string CodigoBarras(const std::string& valor, const std::string& dataLimite,
                         const std::string& nossoNumero) {
  // 43 digits: "856", 11 amount digits, company "0000", the 8-digit deadline, the 16-digit control
  // number and a final 0.
  const std::string semDigito =
      "856" + Centavos(valor, 11) + "0000" + ApenasDigitos(dataLimite) + nossoNumero + "0";
  // The general check digit is computed over those 43 digits and inserted fourth, giving the
  // 44-digit code.
  return semDigito.substr(0, 3) + std::to_string(DigitoModulo10(semDigito)) + semDigito.substr(3);
}

std::string LinhaDigitavel(const std::string& codigoBarras) {
  std::string linha;
  // Four blocks of 11 digits, each followed by its own module 10 digit: 4 * 12 = 48 digits.
  for (std::size_t bloco = 0; bloco < 4; ++bloco) {
    const std::string parte = codigoBarras.substr(bloco * 11, 11);
    linha += parte + std::to_string(DigitoModulo10(parte));
  }
  return linha;
}

std::string ValorDoTipo(const std::string& guia, std::string_view tipo) {
  // The first <valor> whose tipo attribute equals the requested one wins, and its text is
  // unescaped; when none matches the result is an empty string.
  for (const auto& valor : Elementos(guia, "valor"))
    if (Atributo(valor, "tipo") == tipo) return TextoXml(ConteudoElemento(valor, "valor"));
  return {};
}

std::string SomaDecimal(const std::string& a, const std::string& b) {
  // Both amounts become 15-digit cents, with empty counting as 0.00, and are added as integers:
  // "100.00" + "5.50" is 10000 + 550 = 10550, printed "105.50".
  const long long total = std::stoll(Centavos(a.empty() ? "0.00" : a, 15)) +
                          std::stoll(Centavos(b.empty() ? "0.00" : b, 15));
  std::string centavos = std::to_string(total);
  // Padding to three digits keeps a unit digit before the point: a total of 5 cents becomes "005"
  // and prints "0.05".
  if (centavos.size() < 3) centavos = std::string(3 - centavos.size(), '0') + centavos;
  return centavos.substr(0, centavos.size() - 2) + "." + centavos.substr(centavos.size() - 2);
}

// The guide's total as the service computes it when the sender left it out.
std::string ValorGnre(const std::string& guia) {
  // A sent valorGNRE is used as is; otherwise the principal (tipo 11), else tipo 21, else 0.00,
  // plus tipo 12.
  std::string valor = TextoXml(ConteudoElemento(guia, "valorGNRE"));
  if (!valor.empty()) return valor;
  const std::string principal = ValorDoTipo(guia, "11");
  const std::string total = ValorDoTipo(guia, "21");
  const std::string base = !principal.empty() ? principal : (!total.empty() ? total : "0.00");
  return SomaDecimal(base, ValorDoTipo(guia, "12"));
}

std::string Elemento(const std::string& guia, std::string_view nome) {
  // Returns the first matching element whole, or empty; an empty fragment stays empty through
  // Prefixar, so a missing element is simply left out of the result.
  const auto lista = Elementos(guia, nome);
  return lista.empty() ? std::string() : lista.front();
}

std::string GuiaResultado(const std::string& guia, const std::string& recibo, std::size_t k,
                          bool& rejeitada) {
  // The test compares the principal's text exactly with the catalog value, so "666.66" matches
  // and, for instance, "666.660" does not.
  rejeitada = ValorDoTipo(guia, "11") == kGnreValorRejeitado;
  const std::string valor = ValorGnre(guia);
  // Both outcomes share this head: situation 1 or 0, the copied state and kind, the issuer and
  // items re-prefixed, the total, the payment date and the guide id.
  std::string xml = "<ns1:guia versao=\"2.00\"><ns1:situacaoGuia>" +
                    std::string(rejeitada ? "1" : "0") + "</ns1:situacaoGuia>" +
                    "<ns1:ufFavorecida>" + ConteudoElemento(guia, "ufFavorecida") +
                    "</ns1:ufFavorecida><ns1:tipoGnre>" + ConteudoElemento(guia, "tipoGnre") +
                    "</ns1:tipoGnre>" + Prefixar(Elemento(guia, "contribuinteEmitente")) +
                    Prefixar(Elemento(guia, "itensGNRE")) + "<ns1:valorGNRE>" + valor +
                    "</ns1:valorGNRE>" + Prefixar(Elemento(guia, "dataPagamento")) +
                    Prefixar(Elemento(guia, "identificadorGuia"));
  // A rejected guide gets the reason and no payment data.
  if (rejeitada)
    return xml + "<ns1:motivosRejeicao><ns1:motivo><ns1:codigo>" + std::string(kGnreCodigoRejeicao) +
           "</ns1:codigo><ns1:descricao>" + std::string(kGnreMotivoRejeicao) +
           "</ns1:descricao><ns1:campo>valor</ns1:campo></ns1:motivo></ns1:motivosRejeicao></ns1:guia>";

  std::string dataLimite = TextoXml(ConteudoElemento(guia, "dataVencimento"));
  // Only a 10-character due date, as yyyy-mm-dd, is taken; anything else, missing included, uses
  // the catalog default.
  if (dataLimite.size() != 10) dataLimite = kGnreDataLimitePadrao;
  std::string sequencia = std::to_string(k);
  sequencia = std::string(4 - sequencia.size(), '0') + sequencia;
  // Receipt, 4-digit sequence and "00": receipt 1234567890 and k = 1 give 1234567890000100, 16
  // digits.
  const std::string nossoNumero = recibo + sequencia + "00";
  const std::string barras = CodigoBarras(valor, dataLimite, nossoNumero);
  return xml + "<ns1:dataLimitePagamento>" + dataLimite + "</ns1:dataLimitePagamento>" +
         "<ns1:nossoNumero>" + nossoNumero + "</ns1:nossoNumero><ns1:linhaDigitavel>" +
         LinhaDigitavel(barras) + "</ns1:linhaDigitavel><ns1:codigoBarras>" + barras +
         "</ns1:codigoBarras><ns1:qrcodePayload>" + std::string(kGnrePrefixoQrCode) + nossoNumero +
         "|" + valor + "|" + dataLimite + "</ns1:qrcodePayload></ns1:guia>";
}

std::string AmbienteDo(const std::string& mensagem) {
  // Only an exact "1" selects environment 1; anything else, missing included, answers 2.
  const std::string ambiente = ConteudoElemento(mensagem, "ambiente");
  return ambiente == "1" ? "1" : "2";
}

void Recepcao(const httplib::Request& pedido, httplib::Response& resposta) {
  if (!ExigeCertificadoCliente(pedido, resposta)) return;
  const std::string lote = ConteudoElemento(pedido.body, "TLote_GNRE");
  // Each TDadosGNRE inside TLote_GNRE is kept as sent, in order; that position later numbers the
  // control numbers.
  std::vector<std::string> guias = Elementos(lote, "TDadosGNRE");
  // The reception reply always states environment 2, whatever the batch says.
  std::string conteudo = "<ns1:TRetLote_GNRE xmlns:ns1=\"" + std::string(kNamespaceGnre) +
                         "\"><ns1:ambiente>2</ns1:ambiente><ns1:situacaoRecepcao><ns1:codigo>";
  // When no guide is found the reply is code 199, and nothing is stored and no receipt is issued.
  if (guias.empty()) {
    conteudo += "199</ns1:codigo><ns1:descricao>Lote sem guias ou fora do layout</ns1:descricao>"
                "</ns1:situacaoRecepcao></ns1:TRetLote_GNRE>";
  } else {
    const std::string recibo = Recibo(guias);
    {
      std::lock_guard trava(gMutex);
      // At capacity the map is emptied before storing, never trimmed one entry at a time.
      if (gLotes.size() >= kLotesGuardados) gLotes.clear();
      // Resending the same guides yields the same receipt and replaces the stored entry with
      // identical content.
      gLotes[recibo] = Lote{"2", std::move(guias)};
    }
    conteudo += "100</ns1:codigo><ns1:descricao>Lote recebido com sucesso</ns1:descricao>"
                "</ns1:situacaoRecepcao><ns1:recibo><ns1:numero>" + recibo +
                "</ns1:numero><ns1:dataHoraRecibo>" + std::string(kGnreDataHoraRecibo) +
                "</ns1:dataHoraRecibo><ns1:tempoEstimadoProc>" +
                std::to_string(kGnreTempoEstimadoProcMs) +
                "</ns1:tempoEstimadoProc></ns1:recibo></ns1:TRetLote_GNRE>";
  }
  resposta.set_content(RespostaGnre("GnreLoteRecepcao", "processarResponse", conteudo),
                       std::string(kTipoSoap12));
}

void Resultado(const httplib::Request& pedido, httplib::Response& resposta) {
  if (!ExigeCertificadoCliente(pedido, resposta)) return;
  const std::string consulta = ConteudoElemento(pedido.body, "TConsLote_GNRE");
  const std::string recibo = TextoXml(ConteudoElemento(consulta, "numeroRecibo"));
  const std::string ambiente = AmbienteDo(consulta);
  Lote lote;
  bool achou = false;
  {
    std::lock_guard trava(gMutex);
    auto it = gLotes.find(recibo);
    if (it != gLotes.end()) {
      // The batch is copied under the lock so building the reply does not hold the mutex.
      lote = it->second;
      achou = true;
    }
  }
  std::string conteudo = "<ns1:TResultLote_GNRE xmlns:ns1=\"" + std::string(kNamespaceGnre) +
                         "\"><ns1:ambiente>" + ambiente + "</ns1:ambiente>";
  // The receipt is echoed only when it is ten characters long; a missing one is left out.
  if (recibo.size() == 10) conteudo += "<ns1:numeroRecibo>" + recibo + "</ns1:numeroRecibo>";
  // An unknown receipt, including one dropped when the map was cleared, answers situation 404.
  if (!achou) {
    conteudo += "<ns1:situacaoProcess><ns1:codigo>404</ns1:codigo><ns1:descricao>"
                "Erro no processamento do lote: recibo nao encontrado</ns1:descricao>"
                "</ns1:situacaoProcess></ns1:TResultLote_GNRE>";
  } else {
    std::string guias;
    bool algumaRejeitada = false;
    // Guides are numbered from 1 in the order received; one rejected guide turns the whole batch
    // into 403, otherwise 402.
    for (std::size_t k = 0; k < lote.guias.size(); ++k) {
      bool rejeitada = false;
      guias += GuiaResultado(lote.guias[k], recibo, k + 1, rejeitada);
      algumaRejeitada = algumaRejeitada || rejeitada;
    }
    conteudo += "<ns1:situacaoProcess><ns1:codigo>" +
                std::to_string(algumaRejeitada ? kGnreCodigoLoteComPendencia
                                               : kGnreCodigoLoteProcessado) +
                "</ns1:codigo><ns1:descricao>" +
                (algumaRejeitada ? "Processado com pendência" : "Lote processado com sucesso") +
                "</ns1:descricao></ns1:situacaoProcess><ns1:resultado>" + guias +
                "</ns1:resultado></ns1:TResultLote_GNRE>";
  }
  resposta.set_content(RespostaGnre("GnreResultadoLote", "gnreRespostaMsg", conteudo),
                       std::string(kTipoSoap12));
}

// One revenue code per state: ICMS due on each operation (100099), the one
// the demo's guides use. The layout is the published configuration schema's:
// what the revenue code asks for inside "receita", what the whole state asks
// for (issuer, due and payment dates, agreement) after "receitas".
void ConfigUF(const httplib::Request& pedido, httplib::Response& resposta) {
  if (!ExigeCertificadoCliente(pedido, resposta)) return;
  const std::string consulta = ConteudoElemento(pedido.body, "TConsultaConfigUf");
  const std::string uf = TextoXml(ConteudoElemento(consulta, "uf"));
  std::string conteudo = "<ns1:TConfigUf xmlns:ns1=\"" + std::string(kNamespaceGnre) +
                         "\"><ns1:ambiente>" + AmbienteDo(consulta) + "</ns1:ambiente><ns1:uf>" +
                         EscaparXml(uf) + "</ns1:uf><ns1:situacaoConsulta>";
  // Only the length is checked: any two characters get the same single-revenue configuration, and
  // the echoed uf is escaped above because it comes from the request.
  if (uf.size() != 2) {
    conteudo += "<ns1:codigo>451</ns1:codigo><ns1:descricao>UF invalida</ns1:descricao>"
                "</ns1:situacaoConsulta></ns1:TConfigUf>";
  } else {
    conteudo +=
        "<ns1:codigo>450</ns1:codigo><ns1:descricao>Consulta da configuração da UF realizada "
        "com sucesso</ns1:descricao></ns1:situacaoConsulta>"
        "<ns1:exigeUfFavorecida campo=\"c01_UfFavorecida\">S</ns1:exigeUfFavorecida>"
        "<ns1:exigeReceita campo=\"c02_receita\">S</ns1:exigeReceita><ns1:receitas>"
        "<ns1:receita codigo=\"100099\" descricao=\"ICMS Substituição Tributária por Operação\" "
        "courier=\"N\">"
        "<ns1:exigeDetalhamentoReceita campo=\"c25_detalhamentoReceita\">N</ns1:exigeDetalhamentoReceita>"
        "<ns1:exigeProduto campo=\"c26_produto\">N</ns1:exigeProduto>"
        "<ns1:exigePeriodoReferencia campo=\"c05_referencia\">N</ns1:exigePeriodoReferencia>"
        "<ns1:exigePeriodoApuracao campo=\"periodo\">N</ns1:exigePeriodoApuracao>"
        "<ns1:exigeParcela campo=\"parcela\">N</ns1:exigeParcela>"
        "<ns1:valorExigido campo=\"c06_valorPrincipal\">P</ns1:valorExigido>"
        "<ns1:exigeDocumentoOrigem campo=\"c04_docOrigem\">S</ns1:exigeDocumentoOrigem>"
        "<ns1:tiposDocumentosOrigem campo=\"c28_tipoDocOrigem\"><ns1:tipoDocumentoOrigem>"
        "<ns1:codigo>10</ns1:codigo><ns1:descricao>Nota Fiscal</ns1:descricao>"
        "</ns1:tipoDocumentoOrigem></ns1:tiposDocumentosOrigem>"
        "<ns1:exigeContribuinteDestinatario>N</ns1:exigeContribuinteDestinatario>"
        "<ns1:exigeCamposAdicionais campo=\"c39_camposExtras\">N</ns1:exigeCamposAdicionais>"
        "</ns1:receita></ns1:receitas>"
        "<ns1:exigeContribuinteEmitente>S</ns1:exigeContribuinteEmitente>"
        "<ns1:exigeDataVencimento campo=\"c14_dataVencimento\">S</ns1:exigeDataVencimento>"
        "<ns1:exigeConvenio campo=\"c15_convenio\">N</ns1:exigeConvenio>"
        "<ns1:exigeDataPagamento campo=\"c33_dataPagamento\">S</ns1:exigeDataPagamento>"
        "</ns1:TConfigUf>";
  }
  resposta.set_content(RespostaGnre("GnreConfigUF", "gnreRespostaMsg", conteudo),
                       std::string(kTipoSoap12));
}

}  // namespace

void RegistrarGnre(httplib::Server& servidor) {
  // Each operation has its own path, so the handlers never need to inspect the SOAP action.
  servidor.Post(std::string(kCaminhoGnreRecepcao), Recepcao);
  servidor.Post(std::string(kCaminhoGnreResultado), Resultado);
  servidor.Post(std::string(kCaminhoGnreConfigUF), ConfigUF);
}

}  // namespace quenlo::demo
