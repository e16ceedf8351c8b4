// A guide as INI text: the sections Emitente, Complemento, Referencia,
// Destinatario and one CampoExtraN section per extra field.
#include <cctype>
#include <string>

#include "dfe/xml/fisc_variant.h"
#include "platform/error.h"
#include "platform/ini/ini_file.h"
#include "platform/path/path.h"
#include "platform/text/ascii.h"
#include "platform/text/cp1252.h"
#include "platform/text/number.h"
#include "services/gnre/gnre_exception.h"
#include "services/gnre/guias.h"

namespace quenlo {

namespace {

// Gives the value of one hex digit in either case, or -1 for any other character;
// DecodificarEscapes uses -1 to leave a malformed escape as plain text.
int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "\xHH" stands for the Windows-1252 character HH.
std::string DecodificarEscapes(const std::string& texto) {
  std::string saida;
  saida.reserve(texto.size());
  for (std::size_t i = 0; i < texto.size(); ++i) {
    // Needs four characters starting at i: for "ab\x4" the escape is incomplete (i + 3 equals the
    // size), so its characters are copied as they are.
    if (texto[i] == '\\' && i + 3 < texto.size() &&
        texto[i + 1] == 'x' && Hex(texto[i + 2]) >= 0 && Hex(texto[i + 3]) >= 0) {
      // Two hex digits form one byte, e.g. "\x41" gives 4*16+1 = 65; the byte is converted from
      // Windows-1252 to UTF-8, so one escape may give more than one output byte.
      const char byte = static_cast<char>(Hex(texto[i + 2]) * 16 + Hex(texto[i + 3]));
      saida += platform::Cp1252ToUtf8(std::string_view(&byte, 1));
      // Lands on the second digit, so the loop's own increment steps past the whole four-character
      // escape.
      i += 3;
    } else {
      saida += texto[i];
    }
  }
  return saida;
}

// Text counts as INI content when it holds '[', ']' and '=' anywhere; anything else falls to the
// file-path branch of AbrirIni.
bool EhTextoIni(const std::string& s) {
  return s.find('[') != std::string::npos && s.find(']') != std::string::npos &&
         s.find('=') != std::string::npos;
}

platform::IniFile AbrirIni(const std::string& AIniString) {
  // Escapes are decoded only for INI text given in memory, not for INI files read from disk.
  if (EhTextoIni(AIniString)) return platform::IniFile::FromText(DecodificarEscapes(AIniString));

  const std::string t = platform::Trim(AIniString);
  // Markup, or text wrapped in braces or brackets that failed the INI test, is rejected rather
  // than taken as a file name.
  const bool pareceDocumento =
      (t.find('<') != std::string::npos && t.find('>') != std::string::npos) ||
      (!t.empty() && t.front() == '{' && t.back() == '}') ||
      (!t.empty() && t.front() == '[' && t.back() == ']');
  // Text longer than 254 characters is not taken as a file name either; empty text gets the same
  // message.
  if (pareceDocumento || t.empty() || AIniString.size() > 254)
    throw platform::Exception("String INI informada não é válida.");
  if (!platform::FileExists(AIniString))
    throw platform::Exception("Arquivo: " + AIniString + " não encontrado.");
  // The file is opened where it is; LerArqIni only reads from it.
  return platform::IniFile(AIniString, platform::IniFile::Saving::OnUpdateFile);
}

// A point or a comma marks the decimals; when several marks occur only the
// last one counts. Text that is no number gives 0.
platform::Money LerValor(const platform::IniFile& ini, const char* secao, const char* chave) {
  // A missing key reads as "0", so an absent amount gives zero.
  std::string texto = platform::Trim(ini.ReadString(secao, chave, "0"));
  // Every mark but the last is dropped and the last becomes '.', e.g. "1.234,56" gives "1234.56"
  // and "1,5" gives "1.5"; "1.234" stays 1.234, not 1234.
  const std::size_t ultima = texto.find_last_of(".,");
  if (ultima != std::string::npos) {
    std::string limpo;
    for (std::size_t i = 0; i < texto.size(); ++i) {
      if (texto[i] == '.' || texto[i] == ',') {
        if (i == ultima) limpo += '.';
      } else {
        limpo += texto[i];
      }
    }
    texto = limpo;
  }
  // Text that fails to parse yields a default Money instead of raising.
  const auto numero = platform::TryParseDecimal(texto, '.');
  return numero ? platform::Money::FromDouble(*numero) : platform::Money{};
}

// Day, month and year separated by "/", "-" or "."; a time may follow.
platform::DateTime LerData(const platform::IniFile& ini, const char* secao, const char* chave) {
  const std::string texto = platform::Trim(ini.ReadString(secao, chave, ""));
  // Empty text or "0" gives a default DateTime, so a guide with no payment date still loads.
  if (texto.empty() || texto == "0") return {};
  std::string normal = texto;
  // Only the part before the first space is normalised; with no space, find gives npos and the
  // whole text is scanned, e.g. "dd-mm-yyyy hh:nn" becomes "dd/mm/yyyy hh:nn".
  const std::size_t fimData = normal.find(' ');
  for (std::size_t i = 0; i < normal.size() && i < fimData; ++i)
    if (normal[i] == '-' || normal[i] == '.') normal[i] = '/';
  const auto data = platform::TryParseBrazilianDate(normal);
  // Unlike amounts, a bad date raises, which stops LerArqIni before GerarXML runs.
  if (!data) throw platform::Exception("'" + texto + "' is not a valid date");
  return *data;
}

// Amounts are written with a comma as the decimal mark; LerValor reads that back because it
// accepts either mark.
std::string TextoValor(platform::Money valor) { return FloatToText15(valor.ToDouble(), ','); }

std::string TextoData(platform::DateTime data) { return TFiscVariant(data).AsString(); }

// Builds INI text in memory with CRLF line ends; sections and keys appear in call order, and
// values are written without escaping.
class EscritorIni {
 public:
  void Secao(const std::string& nome) { texto_ += "[" + nome + "]\r\n"; }
  void Chave(const std::string& chave, const std::string& valor) {
    // A line break would end the key early and turn the rest into lines of
    // its own: refuse instead of writing an INI that reads back differently.
    if (valor.find_first_of("\r\n") != std::string::npos)
      throw EFiscGNREException("Valor com quebra de linha não pode ser gravado no INI: " +
                               chave);
    texto_ += chave + "=" + valor + "\r\n";
  }
  void Chave(const std::string& chave, int valor) { Chave(chave, std::to_string(valor)); }
  const std::string& Texto() const { return texto_; }

 private:
  std::string texto_;
};

}  // namespace

// Reads each section that is present into the guide's data and leaves the fields of absent
// sections as they were; the extra fields, however, are always cleared. Then the XML is
// regenerated. Returns true whenever nothing threw.
bool Guia::LerArqIni(const std::string& AIniString) {
  const platform::IniFile ini = AbrirIni(AIniString);
  TGNRE& n = *FGNRE;

  // A missing identification or name stays empty: a made-up text would be
  // sent to the service as if it were the party's data.
  if (ini.SectionExists("Emitente")) {
    // Integer keys read 0 when missing.
    n.c27_tipoIdentificacaoEmitente = ini.ReadInteger("Emitente", "tipo", 0);
    n.c17_inscricaoEstadualEmitente = ini.ReadString("Emitente", "IE", "");
    n.c03_idContribuinteEmitente = ini.ReadString("Emitente", "id", "");
    n.c16_razaoSocialEmitente = ini.ReadString("Emitente", "RazaoSocial", "");
    n.c18_enderecoEmitente = ini.ReadString("Emitente", "Endereco", "");
    n.c19_municipioEmitente = ini.ReadString("Emitente", "Cidade", "");
    n.c20_ufEnderecoEmitente = ini.ReadString("Emitente", "UF", "");
    n.c21_cepEmitente = ini.ReadString("Emitente", "Cep", "");
    n.c22_telefoneEmitente = ini.ReadString("Emitente", "Telefone", "");
  }

  if (ini.SectionExists("Complemento")) {
    n.c42_identificadorGuia = ini.ReadString("Complemento", "IdentificadorGuia", "");
    n.c28_tipoDocOrigem = ini.ReadInteger("Complemento", "tipoDocOrigem", 0);
    n.c04_docOrigem = ini.ReadString("Complemento", "DocOrigem", "");
    n.c25_detalhamentoReceita = ini.ReadInteger("Complemento", "detalhamentoReceita", 0);
    n.c26_produto = ini.ReadInteger("Complemento", "produto", 0);
  }

  if (ini.SectionExists("Referencia")) {
    bool ok = false;
    n.tipoGNRE = StrToTipoGNRE(ok, ini.ReadString("Referencia", "tipoGNRe", "0"));
    n.c15_convenio = ini.ReadString("Referencia", "convenio", "");
    n.c02_receita = ini.ReadInteger("Referencia", "receita", 0);
    n.c01_UfFavorecida = ini.ReadString("Referencia", "ufFavorecida", "");
    n.c14_dataVencimento = LerData(ini, "Referencia", "dataVencimento");
    n.c33_dataPagamento = LerData(ini, "Referencia", "dataPagamento");
    n.referencia.ano = ini.ReadInteger("Referencia", "referenciaAno", 0);
    n.referencia.mes = ini.ReadString("Referencia", "referenciaMes", "");
    // The installment defaults to 1, unlike the other integer keys.
    n.referencia.parcela = ini.ReadInteger("Referencia", "referenciaParcela", 1);
    n.referencia.periodo = ini.ReadInteger("Referencia", "referenciaPeriodo", 0);
    n.c10_valorTotal = LerValor(ini, "Referencia", "ValorTotal");
    n.c06_valorPrincipal = LerValor(ini, "Referencia", "ValorPrincipal");
    n.ValorFECP = LerValor(ini, "Referencia", "ValorFECP");
    n.TotalFECP = LerValor(ini, "Referencia", "TotalFECP");
    n.MultaFECP = LerValor(ini, "Referencia", "MultaFECP");
    n.JurosFECP = LerValor(ini, "Referencia", "JurosFECP");
    n.AtualMonetFECP = LerValor(ini, "Referencia", "AtualMonetFECP");
    n.MultaICMS = LerValor(ini, "Referencia", "MultaICMS");
    n.JurosICMS = LerValor(ini, "Referencia", "JurosICMS");
    n.AtualMonetICMS = LerValor(ini, "Referencia", "AtualMonetICMS");
  }

  if (ini.SectionExists("Destinatario")) {
    n.c34_tipoIdentificacaoDestinatario = ini.ReadInteger("Destinatario", "tipo", 0);
    n.c36_inscricaoEstadualDestinatario = ini.ReadString("Destinatario", "ie", "");
    n.c35_idContribuinteDestinatario = ini.ReadString("Destinatario", "id", "");
    n.c37_razaoSocialDestinatario = ini.ReadString("Destinatario", "razaosocial", "");
    n.c38_municipioDestinatario = ini.ReadString("Destinatario", "cidade", "");
  }

  // Numbered sections run on past nine (CampoExtra10, ...), so a guide with
  // ten or more extra fields reads back whole.
  n.camposExtras.Clear();
  // Stops at the first missing number, so sections CampoExtra1 to CampoExtra3 plus CampoExtra5
  // give three fields.
  for (int i = 1;; ++i) {
    const std::string secao = "CampoExtra" + std::to_string(i);
    // The default "FIM" marks a missing section, and so does an empty code.
    const std::string codigo = ini.ReadString(secao, "codigo", "FIM");
    if (codigo.empty() || codigo == "FIM") break;
    TCampoExtra& c = n.camposExtras.New()->CampoExtra();
    // A code that is not a number becomes 0, and the field is still added.
    c.codigo = static_cast<int>(platform::ParseIntDef(codigo, 0));
    c.tipo = ini.ReadString(secao, "tipo", "");
    c.valor = ini.ReadString(secao, "valor", "");
  }
  // The unnumbered CampoExtra section is read only when no numbered section gave a field.
  if (n.camposExtras.Count() == 0 && ini.SectionExists("CampoExtra")) {
    TCampoExtra& c = n.camposExtras.New()->CampoExtra();
    c.codigo = ini.ReadInteger("CampoExtra", "codigo", 0);
    c.tipo = ini.ReadString("CampoExtra", "tipo", "");
    c.valor = ini.ReadString("CampoExtra", "valor", "");
  }

  // Regenerating refreshes XMLOriginal and the alerts and may save the file, so a guide read from
  // INI behaves like one built in code.
  GerarXML();
  return true;
}

// Writes every section, including empty values and zero amounts, under the key names LerArqIni
// reads; the extra fields are numbered from 1 so that they read back through its numbered loop.
std::string Guia::GerarGNReIni() const {
  const TGNRE& n = *FGNRE;
  EscritorIni w;

  w.Secao("Emitente");
  w.Chave("tipo", n.c27_tipoIdentificacaoEmitente);
  w.Chave("IE", n.c17_inscricaoEstadualEmitente);
  w.Chave("id", n.c03_idContribuinteEmitente);
  w.Chave("RazaoSocial", n.c16_razaoSocialEmitente);
  w.Chave("Endereco", n.c18_enderecoEmitente);
  w.Chave("Cidade", n.c19_municipioEmitente);
  w.Chave("UF", n.c20_ufEnderecoEmitente);
  w.Chave("Cep", n.c21_cepEmitente);
  w.Chave("Telefone", n.c22_telefoneEmitente);

  w.Secao("Complemento");
  w.Chave("IdentificadorGuia", n.c42_identificadorGuia);
  w.Chave("tipoDocOrigem", n.c28_tipoDocOrigem);
  w.Chave("DocOrigem", n.c04_docOrigem);
  w.Chave("detalhamentoReceita", n.c25_detalhamentoReceita);
  w.Chave("produto", n.c26_produto);

  w.Secao("Referencia");
  w.Chave("tipoGNRe", TipoGNREToStr(n.tipoGNRE));
  w.Chave("convenio", n.c15_convenio);
  w.Chave("receita", n.c02_receita);
  w.Chave("ufFavorecida", n.c01_UfFavorecida);
  w.Chave("dataVencimento", TextoData(n.c14_dataVencimento));
  w.Chave("dataPagamento", TextoData(n.c33_dataPagamento));
  w.Chave("referenciaAno", n.referencia.ano);
  w.Chave("referenciaMes", n.referencia.mes);
  w.Chave("referenciaParcela", n.referencia.parcela);
  w.Chave("referenciaPeriodo", n.referencia.periodo);
  w.Chave("ValorTotal", TextoValor(n.c10_valorTotal));
  w.Chave("ValorPrincipal", TextoValor(n.c06_valorPrincipal));
  w.Chave("ValorFECP", TextoValor(n.ValorFECP));
  w.Chave("TotalFECP", TextoValor(n.TotalFECP));
  w.Chave("MultaFECP", TextoValor(n.MultaFECP));
  w.Chave("JurosFECP", TextoValor(n.JurosFECP));
  w.Chave("AtualMonetFECP", TextoValor(n.AtualMonetFECP));
  w.Chave("MultaICMS", TextoValor(n.MultaICMS));
  w.Chave("JurosICMS", TextoValor(n.JurosICMS));
  w.Chave("AtualMonetICMS", TextoValor(n.AtualMonetICMS));

  w.Secao("Destinatario");
  w.Chave("tipo", n.c34_tipoIdentificacaoDestinatario);
  w.Chave("ie", n.c36_inscricaoEstadualDestinatario);
  w.Chave("id", n.c35_idContribuinteDestinatario);
  w.Chave("razaosocial", n.c37_razaoSocialDestinatario);
  w.Chave("cidade", n.c38_municipioDestinatario);

  for (std::size_t i = 0; i < n.camposExtras.Count(); ++i) {
    const TCampoExtra& c = n.camposExtras.Items(i)->CampoExtra();
    w.Secao("CampoExtra" + std::to_string(i + 1));
    w.Chave("codigo", c.codigo);
    w.Chave("tipo", c.tipo);
    w.Chave("valor", c.valor);
  }
  return w.Texto();
}

}  // namespace quenlo
