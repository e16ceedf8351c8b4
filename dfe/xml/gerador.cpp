/*
 * Builds XML by appending element text to ArquivoFormatoXML, one group or field at a time. wGrupo
 * opens and closes groups, keeps the path of open tags in tagNivel_, and moves the indentation
 * level held in the options. wCampo formats a value according to its field type and checks its
 * length, decimals and occurrence, reporting problems through wAlerta, which fills the alert
 * template with the current path. When a TXT layout is loaded, gtNivel copies the layout records
 * for a group ID, gtCampo puts the written content in place of the field markers, and
 * gtAjustarRegistros strips what was left unfilled. SalvarArquivo writes either output to a file.
 */
#include "dfe/xml/gerador.h"

#include <cmath>
#include <fstream>
#include <limits>

#include "dfe/xml/documento_valido.h"
#include "dfe/xml/limpar_texto.h"
#include "platform/error.h"
#include "platform/text/ascii.h"
#include "platform/text/cp1252.h"
#include "platform/text/number.h"

namespace quenlo {

namespace {

std::string PadLeftZeros(std::string text, int width) {
  // Length is counted in UTF-8 characters, not bytes. For example, "42" with width 5 becomes
  // "00042". A zero width, or text already that long, is returned unchanged.
  const std::size_t len = platform::Utf8Length(text);
  if (width > 0 && len < static_cast<std::size_t>(width)) text.insert(0, width - len, '0');
  return text;
}

int Length(const std::string& text) { return static_cast<int>(platform::Utf8Length(text)); }

// Date value of a field; null and blank text are the zero date. Any other
// value that is not a date raises the platform's conversion error.
platform::DateTime DateOf(const TFiscVariant& valor) {
  // Blank text is treated like null, so an optional date left blank counts as empty instead of
  // raising.
  if (valor.IsNull() || (valor.IsText() && platform::Trim(valor.AsString()).empty()))
    return platform::DateTime();
  return valor.AsDateTime();
}

// Only the whole day count is checked, so a value that holds only a time counts as empty for the
// date field types.
bool DatePartIsZero(platform::DateTime d) { return std::trunc(d.value) == 0.0; }

}  // namespace

bool TagNaLista(std::string_view tag, std::string_view lista) {
  std::size_t pos = 0;
  // Each '|' starts an item that runs to the next '|', and the closing bar then starts the next
  // item. For example, with the list "|det|", the tag "detExport" matches because the match is on
  // a prefix.
  while (pos < lista.size()) {
    if (lista[pos] != '|') {
      ++pos;
      continue;
    }
    const std::size_t end = lista.find('|', pos + 1);
    // Text after the last bar has no closing bar, so it is not treated as an item.
    if (end == std::string_view::npos) break;
    const std::string_view item = lista.substr(pos + 1, end - pos - 1);
    // Empty items from "||" are skipped, because an empty prefix would match every tag.
    if (!item.empty() && tag.substr(0, item.size()) == item) return true;
    pos = end;
  }
  return false;
}

std::string TGerador::Indent() const {
  // A negative level or size gives no indentation.
  const int n = opcoes_.TamanhoIdentacao * opcoes_.FNivelIdentacao;
  return n > 0 ? std::string(static_cast<std::size_t>(n), ' ') : std::string();
}

void TGerador::WriteLine(const std::string& element) {
  // Without indentation no line breaks are written, so the whole XML stays on one line.
  if (opcoes_.IdentarXML)
    ArquivoFormatoXML += Indent() + element + "\r\n";
  else
    ArquivoFormatoXML += element;
}

void TGerador::wGrupo(std::string_view TAG, std::string_view ID, bool Identar) {
  std::string tag;
  // The prefix goes after the slash. For example, "/ide" with Prefixo "ns1:" becomes "/ns1:ide".
  if (!TAG.empty() && TAG[0] == '/')
    tag = "/" + Prefixo + std::string(TAG.substr(1));
  else
    tag = Prefixo + std::string(TAG);
  const bool closing = !tag.empty() && tag[0] == '/';
  // A self-closed group opens nothing: it leaves level and path unchanged.
  const bool selfClosed = !closing && !tag.empty() && tag.back() == '/';
  const bool opening = !closing && !selfClosed;

  // Runs for every group, including closing ones. With an empty ID it only records the level ID.
  gtNivel(ID);

  // An '=' followed by a quote, or by a blank and then a quote, marks an attribute. The text
  // between the first blank and the '=' is its name, and the text between the first two quotes is
  // its value. For example, `infNFe Id="X1"` passes "Id" and "X1" to the TXT layout.
  const std::size_t eq = tag.find('=');
  if (eq != std::string::npos &&
      ((eq + 1 < tag.size() && tag[eq + 1] == '"') ||
       (eq + 2 < tag.size() && tag[eq + 1] == ' ' && tag[eq + 2] == '"'))) {
    const std::size_t blank = tag.find(' ');
    const std::size_t q1 = tag.find('"');
    const std::size_t q2 = tag.find('"', q1 + 1);
    const std::string name = blank < eq ? tag.substr(blank + 1, eq - blank - 1) : std::string();
    const std::string value =
        q2 != std::string::npos ? tag.substr(q1 + 1, q2 - q1 - 1) : std::string();
    gtCampo(name, value);
  }

  if (!selfClosed && !TagNaLista(tag, FIgnorarTagNivel)) {
    if (opening) tagNivel_ += "<" + tag + ">";
    // Closing a det group cuts the path from its first "<det" onward, so det entries that carry
    // attributes are removed as well.
    if (tag.rfind("/det", 0) == 0) {
      const std::size_t det = tagNivel_.find("<det");
      if (det != std::string::npos) tagNivel_.erase(det);
    } else {
      // For a closing tag, dropping the first character removes the slash, so "/ide" takes the
      // first "<ide>" off the path.
      platform::ReplaceFirst(tagNivel_, "<" + tag.substr(tag.empty() ? 0 : 1) + ">", "");
    }
  }

  // The level is lowered before a closing tag is written and raised after an opening tag, so each
  // closing tag lines up with its opening tag.
  if (Identar && closing) --opcoes_.FNivelIdentacao;
  // Tags in the ignore list lower the level before they are written, which moves that line one
  // level out.
  if (TagNaLista(tag, FIgnorarTagIdentacao)) --opcoes_.FNivelIdentacao;
  WriteLine("<" + tag + ">");
  if (Identar && opening) ++opcoes_.FNivelIdentacao;
}

void TGerador::wCampo(TFiscTipoCampo Tipo, std::string_view IDIn, std::string_view TAG, int min,
                      int max, int ocorrencias, const TFiscVariant& valor,
                      std::string_view Descricao, bool ParseTextoXML, std::string_view AtributoIn) {
  // A negative occurrence writes nothing and raises no alert.
  if (ocorrencias < 0) return;
  const std::string ID = platform::Trim(IDIn);
  const std::string tag = Prefixo + platform::Trim(TAG);
  std::string Atributo = platform::Trim(AtributoIn);
  // Decides whether the element is omitted (optional) or written as an empty element (required).
  bool empty = false;
  std::string text;

  switch (Tipo) {
    case tcStr:
      text = platform::Trim(valor.AsString());
      empty = text.empty();
      break;
    case tcStrOrig:
      text = valor.AsString();
      empty = text.empty();
      break;
    case tcNumStr:
      text = platform::Trim(valor.AsString());
      empty = text.empty();
      // Emptiness is decided before padding, so the padding zeros cannot make blank text count as
      // filled. For example, "7" with min 3 becomes "007".
      text = PadLeftZeros(text, min);
      break;
    case tcEsp:
      text = platform::Trim(valor.AsString());
      empty = text.empty();
      // This alerts even on blank text, whatever the value of ocorrencias.
      if (text.empty() || !platform::AllDigits(text)) wAlerta(ID, tag, Descricao, kMsgInvalido);
      break;
    case tcInt:
    case tcInt64: {
      const auto n = platform::TryParseInt(valor.AsString());
      // Text that does not parse, or a tcInt value outside the int32 range, is written as "0". For
      // example, 3000000000 as tcInt gives "0".
      const bool fits = n && (Tipo == tcInt64 || (*n >= std::numeric_limits<std::int32_t>::min() &&
                                                 *n <= std::numeric_limits<std::int32_t>::max()));
      text = fits ? std::to_string(*n) : "0";
      // An optional zero is omitted, while a required zero is written as "0".
      empty = text == "0" && ocorrencias == 0;
      text = PadLeftZeros(text, min);
      break;
    }
    case tcDat:
    case tcDatCFe: {
      const platform::DateTime d = DateOf(valor);
      // Empty when the date part is zero. The format then depends on the field type.
      empty = DatePartIsZero(d);
      if (!empty) text = d.Format(Tipo == tcDat ? "yyyy-mm-dd" : "yyyymmdd");
      break;
    }
    case tcDatHor:
    case tcDatHorCFe: {
      const platform::DateTime d = DateOf(valor);
      empty = DatePartIsZero(d);
      if (!empty) text = d.Format(Tipo == tcDatHor ? "yyyy-mm-dd'T'hh:nn:ss" : "yyyymmddhhnnss");
      break;
    }
    case tcDatVcto: {
      const platform::DateTime d = DateOf(valor);
      empty = DatePartIsZero(d);
      if (!empty) text = d.Format("dd/mm/yyyy");
      break;
    }
    case tcHor:
    case tcHorCFe: {
      const platform::DateTime d = DateOf(valor);
      const platform::DateParts p = d.Parts();
      // Midnight counts as empty, so a time field never writes 00:00:00.
      empty = p.hour == 0 && p.minute == 0 && p.second == 0;
      if (!empty) text = d.Format(Tipo == tcHor ? "hh:nn:ss" : "hhnnss");
      break;
    }
    case tcDe1:
    case tcDe2:
    case tcDe3:
    case tcDe4:
    case tcDe5:
    case tcDe6:
    case tcDe7:
    case tcDe8:
    case tcDe10: {
      const int d = CasasDecimais(Tipo);
      // Both bounds grow by one to count the decimal separator, unless decimals are suppressed.
      if (!opcoes_.SuprimirDecimais) {
        ++min;
        ++max;
      }
      double number = 0.0;
      if (const auto v = valor.TryAsDouble(); v && std::isfinite(*v)) {
        number = *v;
        text = platform::FormatFixed(number, d, opcoes_.DecimalChar);
        // Digits beyond the allowed decimals, judged on the value's own
        // 15-digit form so that 0.1+0.2 counts as 0.3.
        const std::string exact = FloatToText15(number);
        const std::size_t sep = exact.find('.');
        if (sep != std::string::npos) {
          // Up to 10 characters after the allowed decimals are checked. For example, 1.2345 with 2
          // decimals leaves "45", which is nonzero, so an alert names the limit of 2.
          const std::string excess = platform::OnlyDigits(exact.substr(std::min(exact.size(), sep + 1 + d), 10));
          if (excess.find_first_not_of('0') != std::string::npos)
            wAlerta(ID, tag, Descricao, kMsgDecimais + std::to_string(d));
        }
        // A whole value such as 10.0 is then written as "10".
        if (opcoes_.SuprimirDecimais && number == std::trunc(number))
          text = platform::FormatFixed(number, 0);
      } else {
        // A value that is non-numeric or non-finite keeps number at 0, so an optional field is
        // omitted.
        text = "0.00";
      }
      empty = number == 0.0 && ocorrencias == 0;
      text = PadLeftZeros(text, min);
      break;
    }
    case tcBoolStr: {
      bool flag = false;
      try {
        // Unconvertible values become "false". empty stays false, so the element is always
        // written.
        flag = valor.AsBoolean();
      } catch (const platform::Exception&) {
        flag = false;
      }
      text = flag ? "true" : "false";
      break;
    }
    case tcBool:
    case tcDatUSA:
    case tcDatBol:
      break;
  }

  std::string msg;
  const int len = Length(text);
  // A required empty field with a positive minimum is reported as missing. Filled text shorter
  // than the minimum is reported as too short. Being too long overrides either.
  if (ocorrencias == 1 && empty && min > 0)
    msg = kMsgVazio;
  else if (len < min && !text.empty())
    msg = kMsgMenor;
  if (len > max) msg = kMsgMaior;
  // The raw value is added to size messages so the alert shows what was rejected.
  if (!msg.empty() && msg != kMsgVazio && !empty) msg += " [" + valor.AsString() + "]";
  // Called every time, because wAlerta drops a blank message.
  wAlerta(ID, tag, Descricao, msg);

  // In validation-only mode the alerts are still collected, but neither the XML nor the TXT layout
  // is touched.
  if (opcoes_.SomenteValidar) return;

  gtCampo(tag, empty ? std::string() : text);

  if (!Atributo.empty()) Atributo.insert(0, " ");

  if (ocorrencias == 1 && empty) {
    // When indenting, an empty element is written without its attribute.
    const std::string attr = opcoes_.IdentarXML ? std::string() : Atributo;
    if (opcoes_.TagVaziaNoFormatoResumido)
      WriteLine("<" + tag + attr + "/>");
    else
      WriteLine("<" + tag + attr + "></" + tag + ">");
  } else if (!empty) {
    // Only filled content is cleaned. An optional empty field writes nothing at all.
    const std::string content =
        ParseTextoXML ? LimparTextoXml(opcoes_.RetirarEspacos, text, opcoes_.RetirarAcentos,
                                       opcoes_.QuebraLinha, true)
                      : text;
    WriteLine("<" + tag + Atributo + ">" + content + "</" + tag + ">");
  }
}

void TGerador::wCampoCNPJCPF(std::string_view ID1, std::string_view ID2, std::string_view CNPJCPF,
                             bool obrigatorio, bool PreencheZeros) {
  std::string digits = platform::OnlyDigits(platform::Trim(CNPJCPF));
  std::size_t n = digits.size();
  // Up to 11 digits is read as a CPF. For example, "123.456.789-0" has 10 digits and is padded to
  // "01234567890".
  if (n >= 1 && n <= 11) {
    if (PreencheZeros && n != 11) {
      digits = PadLeftZeros(digits, 11);
      n = 11;
    }
    wCampo(tcStr, ID2, "CPF", 0, 11, obrigatorio ? 1 : 0, digits);
    if (!DocumentoCPFValido(digits)) wAlerta(ID2, "CPF", "CPF", kMsgInvalido);
  } else {
    // A required or non-blank CNPJ is padded or truncated to 14 digits. A blank optional one stays
    // empty, and nothing is written for it.
    if (PreencheZeros && n != 14 && (obrigatorio || n > 0)) {
      digits = n > 14 ? digits.substr(0, 14) : PadLeftZeros(digits, 14);
      n = 14;
    }
    wCampo(tcStr, ID1, "CNPJ", 0, 14, obrigatorio ? 1 : 0, digits);
    if (n > 0 && !DocumentoCNPJValido(digits)) wAlerta(ID1, "CNPJ", "CNPJ", kMsgInvalido);
  }
  // Only reachable when padding is off, or when a CPF longer than 11 digits is not a CNPJ length.
  if (n != 0 && n != 11 && n != 14)
    wAlerta(std::string(ID1) + "-" + std::string(ID2), "CNPJ-CPF", "CNPJ/CPF", kMsgInvalido);
}

void TGerador::wCampoCNPJ(std::string_view ID, std::string_view CNPJ, int cPais, bool obrigatorio) {
  // Outside Brazil a required empty element is written. Because max is 0, any other content would
  // be reported as too long.
  if (cPais != 1058) {
    wCampo(tcStr, ID, "CNPJ", 0, 0, 1, "");
    return;
  }
  const std::string digits = platform::OnlyDigits(platform::Trim(CNPJ));
  // With the minimum and maximum both 14 and tcEsp, both the length and the digits are checked.
  wCampo(tcEsp, ID, "CNPJ", 14, 14, obrigatorio ? 1 : 0, digits, "CNPJ(MF)");
  if (!DocumentoCNPJValido(digits)) wAlerta(ID, "CNPJ", "CNPJ(MF)", kMsgInvalido);
}

void TGerador::wCampoCPF(std::string_view ID, std::string_view CPF, int cPais, bool obrigatorio) {
  if (cPais != 1058) {
    wCampo(tcStr, ID, "CPF", 0, 0, 1, "");
    return;
  }
  const std::string digits = platform::OnlyDigits(platform::Trim(CPF));
  wCampo(tcEsp, ID, "CPF", 11, 11, obrigatorio ? 1 : 0, digits, "CPF");
  if (!DocumentoCPFValido(digits)) wAlerta(ID, "CPF", "CPF", kMsgInvalido);
}

void TGerador::wAlerta(std::string_view ID, std::string_view TAG, std::string_view Descricao,
                       std::string_view Alerta) {
  std::string line = opcoes_.FormatoAlerta;
  // The path is read when the alert is raised, so it shows the groups open at that moment.
  platform::ReplaceAll(line, "%TAGNIVEL%", tagNivel_);
  platform::ReplaceAll(line, "%TAG%", TAG);
  platform::ReplaceAll(line, "%ID%", ID);
  platform::ReplaceAll(line, "%MSG%", Alerta);
  platform::ReplaceAll(line, "%DESCRICAO%", platform::Trim(Descricao));
  if (!platform::Trim(Alerta).empty()) ListaDeAlertas.push_back(line);
}

void TGerador::gtNivel(std::string_view ID) {
  // The ID is always stored, uppercased, so gtCampo can find the records of this level. Layout
  // records that contain "<ID>" in any case are then copied, each ending in "\r".
  idNivel_ = platform::UpperAscii(ID);
  if (LayoutArquivoTXT.empty() || ID.empty()) return;
  const std::string marker = "<" + idNivel_ + ">";
  for (const std::string& line : LayoutArquivoTXT)
    if (platform::UpperAscii(line).find(marker) != std::string::npos)
      ArquivoFormatoTXT += line + "\r";
}

namespace {
// The TXT output as lines ("\r" ends each record).
std::vector<std::string> SplitRecords(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    // Splits on "\r", "\n" or "\r\n". A trailing break does not add an empty record.
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
    if (end < text.size() && text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
  return lines;
}

std::string JoinRecords(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r";
  return out;
}
}  // namespace

void TGerador::gtCampo(std::string_view Tag, std::string_view ConteudoProcessado) {
  if (LayoutArquivoTXT.empty()) return;
  // Only records that contain the current level's "<ID>" text are filled.
  const std::string nivel = "<" + idNivel_ + ">";
  const std::string marker = "|" + platform::UpperAscii(Tag) + "\xC2\xA8";
  const std::string trimmedMarker = "|" + platform::UpperAscii(platform::Trim(Tag)) + "\xC2\xA8";
  std::vector<std::string> lines = SplitRecords(ArquivoFormatoTXT);
  for (std::string& line : lines) {
    if (line.find(nivel) == std::string::npos) continue;
    const std::string upper = platform::UpperAscii(line);
    if (upper.find(marker) == std::string::npos) continue;
    const std::size_t pos = upper.find(trimmedMarker);
    // The first marker in the record, "|TAG" followed by the closing sign, becomes "|" followed by
    // the content. The TXT text is split and rejoined on every call.
    if (pos != std::string::npos)
      line.replace(pos, trimmedMarker.size(), "|" + std::string(ConteudoProcessado));
  }
  ArquivoFormatoTXT = JoinRecords(lines);
}

void TGerador::gtAjustarRegistros(std::string_view ID) {
  static const std::string kMark = "\xC2\xA8";  // the field marker's closing sign
  std::vector<std::string> kept;
  for (const std::string& line : SplitRecords(ArquivoFormatoTXT)) {
    bool untouched = false;
    // A record equal to its layout line, with a marker still in it, had no field filled, so it is
    // dropped.
    for (const std::string& layout : LayoutArquivoTXT)
      if (line == layout && line.find(kMark) != std::string::npos) untouched = true;
    if (!untouched) kept.push_back(line);
  }
  std::vector<std::string> markers;
  for (const std::string& layout : LayoutArquivoTXT) {
    std::size_t pos = 0;
    // Collects every marker, from a '|' to the closing sign, across all layout records.
    while ((pos = layout.find('|', pos)) != std::string::npos) {
      const std::size_t end = layout.find(kMark, pos);
      if (end == std::string::npos) break;
      markers.push_back(layout.substr(pos, end + kMark.size() - pos));
      pos = end + kMark.size();
    }
  }
  for (std::string& line : kept) {
    // The search starts at index 1, so a "^ID^" at the very start of a record is not replaced.
    const std::size_t id = line.find("^ID^", 1);
    if (id != std::string::npos) line.replace(id, 4, ID);
    // Markers that remain unfilled are reduced to bare separators.
    for (const std::string& m : markers) platform::ReplaceFirst(line, m, "|");
    // The level prefix up to the first '>' is cut off.
    const std::size_t gt = line.find('>');
    if (gt != std::string::npos) {
      line = platform::Trim(line.substr(gt + 1));
      const std::size_t bar = line.find('|');
      const std::string name = line.substr(0, bar == std::string::npos ? line.size() : bar);
      // For a record name longer than 2 characters that is not "NOTA FISCAL" and does not end in a
      // digit, an uppercase final letter is lowered. For example, "ABC|x" becomes "ABc|x".
      if (name.size() > 2 && name != "NOTA FISCAL" && !(name.back() >= '0' && name.back() <= '9')) {
        const std::size_t last = name.size() - 1;
        if (line[last] >= 'A' && line[last] <= 'Z') line[last] = static_cast<char>(line[last] + 32);
      }
    }
  }
  ArquivoFormatoTXT = JoinRecords(kept);
}

bool TGerador::SalvarArquivo(const std::string& CaminhoArquivo, TpcnFormatoGravacao FormatoGravacao) {
  // Binary mode keeps the "\r\n" line ends exactly as built.
  std::ofstream out(CaminhoArquivo, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out << (FormatoGravacao == fgTXT ? ArquivoFormatoTXT : ArquivoFormatoXML) << "\n";
  out.close();
  // close flushes the file, so write errors show in the stream state after it.
  return static_cast<bool>(out);
}

}  // namespace quenlo
