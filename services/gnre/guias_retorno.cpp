/*
 * Loads returned GNRE guides into a list of owned TGuiaRetorno items and sends them to the
 * component's guide printer. A file or text is first brought to UTF-8 without an XML declaration.
 * If it carries the layout 2.00 marker, LerGuiaXML appends one item per guia element. Otherwise
 * LerGuiaTXT reads fixed-width layout-1 lines into one item. Every item keeps the list's component
 * pointer, which the printing calls use to find the printer.
 */
#include "services/gnre/guias_retorno.h"

#include <fstream>
#include <sstream>

#include "dfe/ssl/dfe_util.h"
#include "dfe/xml/leitor.h"
#include "dfe/xml_utf8.h"
#include "platform/error.h"
#include "platform/text/ascii.h"
#include "platform/text/cp1252.h"
#include "services/gnre/fisc_gnre.h"
#include "services/gnre/fisc_gnre_guia_class.h"
#include "services/gnre/layout1_gnre.h"
#include "services/gnre/resposta_gnre.h"
#include "services/gnre/valores_guia.h"
#include "platform/text/utf8.h"

namespace quenlo {

namespace {

constexpr const char* kSemImpressora = "Componente GNREGuia não associado.";

// Both a null component and a component with no linked printer end in the same exception.
TFiscGNREGuiaClass& Impressora(TFiscGNRE* fiscGNRE) {
  TFiscGNREGuiaClass* impressora = fiscGNRE ? fiscGNRE->GNREGuia() : nullptr;
  if (!impressora) throw platform::Exception(kSemImpressora);
  return *impressora;
}

// A trailing '\r' is stripped so that CRLF files give the same fields as LF files; a last line
// without a newline is still kept, and an empty text gives no lines.
std::vector<std::string> Linhas(const std::string& texto) {
  std::vector<std::string> linhas;
  std::istringstream in(texto);
  std::string linha;
  while (std::getline(in, linha)) {
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    linhas.push_back(linha);
  }
  return linhas;
}

std::string Texto(TLeitor& leitor, const char* tag) { return leitor.rCampo(tcStr, tag).AsString(); }

platform::Money Valor(TLeitor& leitor, const char* tag) {
  return platform::Money::FromDouble(leitor.rCampo(tcDe2, tag).AsDouble());
}

// A date field written back in the short date form; no date gives "".
std::string DataCurta(TLeitor& leitor, const char* tag) {
  const platform::DateTime data = leitor.rCampo(tcDat, tag).AsDateTime();
  return data.IsZero() ? std::string() : data.Format("dd/mm/yyyy");
}

// The municipality name of a state's five-digit municipality code; the code
// itself when no name is found.
std::string NomeMunicipio(const std::string& uf, const std::string& municipio) {
  // The state's numeric code is put in front of the municipality code, e.g. cUF 12 and "34567"
  // give 1234567. A code that is not a number, an unknown state, or a value too large for an int
  // skips the lookup, and the raw municipality text is returned.
  const int cUF = CodigoUFIBGE(uf);
  const std::string codigo = std::to_string(cUF) + municipio;
  std::int64_t numero = 0;
  try {
    numero = std::stoll(codigo);
  } catch (const std::exception&) {
    numero = 0;
  }
  std::string nome;
  if (cUF > 0 && numero > 0 && numero <= INT32_MAX) {
    std::string ufAchada;
    LocalizarMunicipioIBGE(static_cast<int>(numero), ufAchada, "", nome);
  }
  return nome.empty() ? municipio : nome;
}

// Codes not listed come back as their own digits; a product field that is not a number arrives
// here as 0 and gives "0".
std::string DescricaoProduto(int codigo) {
  switch (codigo) {
    case 18: return "Materiais de Construção, Acabamentos, Bricolagens ou Adornos";
    case 20: return "Peças, Partes, Componentes, Acessórios e demais produtos para Autopropulsados";
    case 33: return "Comércio Outros não especificados";
    case 34: return "Indústria não especificados";
    case 41: return "Ferramentas";
    case 64: return "Lubrificantes";
    case 69: return "Motocicletas e ciclomotores";
    case 84: return "ICMS Complementar Conv. 110/2007";
    case 89: return "Outros";
    case 90: return "Peças, Partes e Acessórios para Veículos Automotores";
    default: return std::to_string(codigo);
  }
}

// Document of a layout-1 line cut by its kind (the field is right-aligned).
std::string DocumentoPorTipo(const TLinhaLayout1& l, int tipo, int posCpf, int posCnpj,
                             int posOutro) {
  switch (tipo) {
    case 1: return l.Manter(posCpf, 11);
    case 2: return l.Manter(posCnpj, 14);
    case 3: return l.Manter(posOutro, 16);
    default: return {};
  }
}

}  // namespace

void TGuiaRetorno::Imprimir() { Impressora(FFiscGNRE).ImprimirGuia(&GNRE); }

void TGuiaRetorno::ImprimirPDF() { Impressora(FFiscGNRE).ImprimirGuiaPDF(&GNRE); }

TGuiasRetorno::TGuiasRetorno(TFiscGNRE* aOwner) : FFiscGNRE(aOwner) {
  if (!aOwner) throw platform::Exception("AOwner deve ser do tipo TGNRE.");
}

TGuiaRetorno& TGuiasRetorno::Add() {
  return *FItens.emplace_back(std::make_unique<TGuiaRetorno>(FFiscGNRE));
}

TGuiaRetorno& TGuiasRetorno::Insert(int index) {
  // An index equal to Count is accepted and appends, so with 3 items Insert(3) adds a fourth and
  // Insert(4) raises.
  if (index < 0 || index > Count()) throw platform::Exception("List index out of bounds (" + std::to_string(index) + ")");
  return **FItens.insert(FItens.begin() + index, std::make_unique<TGuiaRetorno>(FFiscGNRE));
}

// Only the data fields are copied, and the target keeps its own component pointer; a bad index
// raises from vector::at inside GetItem.
void TGuiasRetorno::SetItem(int index, const TGuiaRetorno& value) {
  TGuiaRetorno& item = GetItem(index);
  item.GNRE = value.GNRE;
  item.Confirmada = value.Confirmada;
  item.Msg = value.Msg;
  item.Alertas = value.Alertas;
  item.NomeArq = value.NomeArq;
}

// nullptr is passed where TGuiaRetorno::Imprimir passes its own GNRE.
void TGuiasRetorno::Imprimir() { Impressora(FFiscGNRE).ImprimirGuia(nullptr); }

void TGuiasRetorno::ImprimirPDF() { Impressora(FFiscGNRE).ImprimirGuiaPDF(nullptr); }

bool TGuiasRetorno::LoadFromFile(const std::string& CaminhoArquivo) {
  std::ifstream in(CaminhoArquivo, std::ios::binary);
  if (!in) throw platform::Exception("Arquivo não encontrado: " + CaminhoArquivo);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::string texto = bytes.str();
  // A text that declares UTF-8 only loses its declaration; undeclared text that is not valid UTF-8
  // is converted from the Windows code page; valid UTF-8 is kept as it is.
  if (XmlDeclaraUtf8(texto))
    texto = RemoverDeclaracaoXml(texto);
  else if (!platform::IsValidUtf8(texto))
    texto = platform::Cp1252ToUtf8(texto);  // 8-bit text of the Windows code page
  if (texto.find("guia versao=\"2.00\"") != std::string::npos) return LerGuiaXML(texto);
  return LerGuiaTXT(Linhas(texto));
}

bool TGuiasRetorno::LoadFromString(const std::string& Arquivo) {
  std::string texto = Arquivo;
  // No code-page conversion is done here, and the marker must include the closing '>'.
  if (XmlDeclaraUtf8(texto)) texto = RemoverDeclaracaoXml(texto);
  if (texto.find("guia versao=\"2.00\">") != std::string::npos) return LerGuiaXML(texto);
  return LerGuiaTXT(Linhas(texto));
}

bool TGuiasRetorno::LerGuiaTXT(const std::vector<std::string>& linhas) {
  // The item is appended before parsing so that the records fill it in place; it is removed again
  // on an exception or when no header or guide record is found.
  TGuiaRetorno& item = Add();
  TGNRERetorno& g = item.GNRE;
  bool lido = false;
  try {
    for (const std::string& linha : linhas) {
      if (linha.empty()) continue;
      const TLinhaLayout1 l(linha);
      // The kind of record comes from the first character: '0' is the header and '1' a guide,
      // while other kinds such as '2' are skipped. Every '1' line writes into this same item, so a
      // later guide line overwrites an earlier one.
      if (linha[0] == '0') {
        LerCabecalhoLayout1(l, g.InfoCabec);
        lido = true;
      } else if (linha[0] == '1') {
        LerCamposGuiaLayout1(l, g);
        // The documents are cut again at their right-aligned width: the emitter field spans 16–31,
        // so a CPF is read from 21 (21+11−1=31) and a CNPJ from 18 (18+14−1=31); the recipient
        // field is cut in the same way, ending at 239.
        g.DocEmitente = DocumentoPorTipo(l, g.TipoDocEmitente, 21, 18, 16);
        g.DocDestinatario = DocumentoPorTipo(l, g.TipoDocDestinatario, 229, 226, 224);
        // Layout 1 carries municipality names rather than codes, so no lookup is done, unlike the
        // XML path.
        g.MunicipioEmitenteNome = g.MunicipioEmitente;
        g.MunicipioDestinatarioNome = g.MunicipioDestinatario;
        lido = true;
      }
    }
  } catch (...) {
    // The partial item is dropped before rethrowing, so a failed load leaves the list as it was.
    FItens.pop_back();
    throw;
  }
  // A text without any guide adds no empty guide to print.
  if (!lido) FItens.pop_back();
  return lido;
}

bool TGuiasRetorno::LerGuiaXML(const std::string& textoXml) {
  TLeitor leitor;
  leitor.Arquivo = textoXml;
  // The namespace prefix is removed so that the plain tag names below match.
  platform::ReplaceAll(leitor.Arquivo, "ns1:", "");
  // Each k-th guia element appends one item; a text with no guia appends nothing and still returns
  // true.
  for (int k = 1; !leitor.rExtrai(1, "guia", "", k).empty(); ++k) {
    TGNRERetorno& g = Add().GNRE;
    g.SituacaoGuia = Texto(leitor, "situacaoGuia");
    g.UFFavorecida = Texto(leitor, "ufFavorecida");
    g.tipoGnre = Texto(leitor, "tipoGnre");
    g.valorGNRE = Valor(leitor, "valorGNRE");
    g.DataLimitePagamento = DataCurta(leitor, "dataLimitePagamento");
    // Read as an integer and written back in decimal, so leading zeros are not kept.
    g.IdentificadorGuia = std::to_string(leitor.rCampo(tcInt, "identificadorGuia").AsInt64());
    g.NumeroControle = Texto(leitor, "nossoNumero");
    g.RepresentacaoNumerica = Texto(leitor, "linhaDigitavel");
    g.CodigoBarras = Texto(leitor, "codigoBarras");
    g.qrcodePayload = Texto(leitor, "qrcodePayload");

    if (!leitor.rExtrai(2, "contribuinteEmitente").empty()) {
      g.DocEmitente = Texto(leitor, "CNPJ");
      if (g.DocEmitente.empty()) g.DocEmitente = Texto(leitor, "CPF");
      if (g.DocEmitente.empty()) g.DocEmitente = Texto(leitor, "IE");
      g.RazaoSocialEmitente = Texto(leitor, "razaoSocial");
      g.EnderecoEmitente = Texto(leitor, "endereco");
      g.MunicipioEmitente = Texto(leitor, "municipio");
      g.UFEmitente = Texto(leitor, "uf");
      g.MunicipioEmitenteNome = NomeMunicipio(g.UFEmitente, g.MunicipioEmitente);
      g.CEPEmitente = Texto(leitor, "cep");
      g.TelefoneEmitente = Texto(leitor, "telefone");
      // The kind is taken from the length of the document found: 11 characters give 1, 14 give 2,
      // and any other length, an IE for example, gives 3.
      g.TipoDocEmitente = g.DocEmitente.size() == 11 ? 1 : g.DocEmitente.size() == 14 ? 2 : 3;
    }

    // Each informacao element is added followed by CRLF.
    if (!leitor.rExtrai(2, "informacoesComplementares").empty())
      for (int m = 1; !leitor.rExtrai(3, "informacao", "", m).empty(); ++m)
        g.InfoComplementares += Texto(leitor, "informacao") + "\r\n";

    if (!leitor.rExtrai(2, "dadosPagamento").empty()) {
      g.dadosPagamento.data = leitor.rCampo(tcDatHor, "data").AsDateTime();
      g.dadosPagamento.autenticacao = Texto(leitor, "autenticacao");
      g.dadosPagamento.banco = Texto(leitor, "banco");
      g.dadosPagamento.agencia = Texto(leitor, "agencia");
      g.dadosPagamento.txId = Texto(leitor, "txId");
      g.dadosPagamento.e2eId = Texto(leitor, "e2eId");
      g.dadosPagamento.pspPagador = Texto(leitor, "pspPagador");
    }

    if (!leitor.rExtrai(2, "itensGNRE").empty()) {
      // Every item writes the same single guide fields, so after the loop they hold the values of
      // the last item.
      for (int j = 1; !leitor.rExtrai(3, "item", "", j).empty(); ++j) {
        g.CodReceita = static_cast<int>(leitor.rCampo(tcInt, "receita").AsInt64());
        g.DataVencimento = DataCurta(leitor, "dataVencimento");
        g.NumDocOrigem = Texto(leitor, "documentoOrigem");
        // A 44-character access key is replaced by the number that NumeroDaChaveAcesso takes from
        // it.
        if (g.NumDocOrigem.size() == 44)
          g.NumDocOrigem = std::to_string(NumeroDaChaveAcesso(g.NumDocOrigem));
        g.Convenio = Texto(leitor, "convenio");
        const std::string produto = Texto(leitor, "produto");
        g.Produto = DescricaoProduto(static_cast<int>(TFiscVariant(produto).TryAsInt64().value_or(0)));

        if (!leitor.rExtrai(4, "referencia").empty()) {
          g.PeriodoReferencia = Texto(leitor, "periodo");
          g.MesAnoReferencia = Texto(leitor, "mes") + Texto(leitor, "ano");
        }
        for (int m = 1; !leitor.rExtrai(4, "valor", "", m).empty(); ++m) {
          const std::string tipo = leitor.rAtributo("tipo").AsString();
          const platform::Money v = Valor(leitor, "valor");
          // Only type "11" is stored here; every other value type goes to AtribuiValorGuia.
          if (tipo == "11")
            g.ValorPrincICMS = v;
          else
            AtribuiValorGuia(g, tipo, v);
        }
        // For example, 100.00 of ICMS principal plus 2.00 of FECP gives 102.00; when that sum has
        // zero units, the ICMS value is used instead.
        g.ValorPrincipal = g.ValorPrincICMS + g.ValorFECP;
        if (g.ValorPrincipal.units == 0) g.ValorPrincipal = g.ValorICMS;

        if (!leitor.rExtrai(4, "contribuinteDestinatario").empty()) {
          g.DocDestinatario = Texto(leitor, "CNPJ");
          g.MunicipioDestinatario = Texto(leitor, "municipio");
          // No state is read for the recipient, so its municipality is looked up in the favoured
          // state.
          g.MunicipioDestinatarioNome = NomeMunicipio(g.UFFavorecida, g.MunicipioDestinatario);
          if (g.DocDestinatario.empty()) g.DocDestinatario = Texto(leitor, "CPF");
          // Only a 14-character document counts as CNPJ (2); anything else, an empty one included,
          // is marked 1.
          g.TipoDocDestinatario = g.DocDestinatario.size() == 14 ? 2 : 1;
        }
        if (!leitor.rExtrai(4, "camposExtras").empty()) {
          for (int m = 1; !leitor.rExtrai(5, "campoExtra", "", m).empty(); ++m) {
            const std::string valor = Texto(leitor, "valor");
            // An extra value is added only when its text does not already appear in the
            // complementary information, so repeated values are not doubled.
            if (g.InfoComplementares.find(valor) == std::string::npos)
              g.InfoComplementares += "\r\n" + valor;
          }
        }
      }
    }
  }
  return true;
}

}  // namespace quenlo
