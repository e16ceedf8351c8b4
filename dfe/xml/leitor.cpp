/*
 * Reads XML by searching the text rather than parsing it. rExtrai cuts a group out of the text and
 * keeps the cut for each level in nivel_, so a deeper call searches inside the previous level's
 * result; it also stores the cut in Grupo. rCampo and rAtributo then read fields and attributes
 * out of Grupo and convert them by field type. DecodificarEntidades turns named and numeric
 * character references into UTF-8. GroupStore and GroupRestore keep a stack of Grupo values, so a
 * caller can descend into a subgroup and return to it.
 */
#include "dfe/xml/leitor.h"

#include <fstream>
#include <sstream>

#include "dfe/xml/decimal_texto.h"
#include "platform/error.h"
#include "platform/text/ascii.h"
#include "platform/text/cp1252.h"
#include "platform/text/datetime.h"

namespace quenlo {

namespace {

constexpr std::size_t npos = std::string::npos;

// The platform's copy: `count` characters from 0-based `start`, clipped to the
// text; a start past the end or a negative count gives "".
std::string Copy(std::string_view text, long long start, long long count) {
  if (start < 0) {
    // A negative start shortens the count. For example, Copy("abcdef", -2, 4) gives "ab".
    count += start;
    start = 0;
  }
  if (count <= 0 || start >= static_cast<long long>(text.size())) return {};
  return std::string(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(count)));
}

struct NamedEntity {
  const char* name;
  const char* utf8;
};

constexpr NamedEntity kNamed[] = {
    {"nbsp", " "},        {"amp", "&"},         {"lt", "<"},          {"gt", ">"},
    {"quot", "\""},       {"#39", "'"},         {"cent", "¢"},        {"pound", "£"},
    {"yen", "¥"},         {"euro", "€"},        {"copy", "©"},        {"reg", "®"},
    {"Agrave", "À"},      {"Aacute", "Á"},      {"Acirc", "Â"},       {"Atilde", "Ã"},
    {"Auml", "Ä"},        {"Ccedil", "Ç"},      {"Egrave", "È"},      {"Eacute", "É"},
    {"Ecirc", "Ê"},       {"Euml", "Ë"},        {"Igrave", "Ì"},      {"Iacute", "Í"},
    {"Icirc", "Î"},       {"Iuml", "Ï"},        {"Ograve", "Ò"},      {"Oacute", "Ó"},
    {"Ocirc", "Ô"},       {"Otilde", "Õ"},      {"Ouml", "Ö"},        {"Ugrave", "Ù"},
    {"Uacute", "Ú"},      {"Ucirc", "Û"},       {"Uuml", "Ü"},        {"agrave", "à"},
    {"aacute", "á"},      {"acirc", "â"},       {"atilde", "ã"},      {"auml", "ä"},
    {"ccedil", "ç"},      {"egrave", "è"},      {"eacute", "é"},      {"ecirc", "ê"},
    {"euml", "ë"},        {"igrave", "ì"},      {"iacute", "í"},      {"icirc", "î"},
    {"iuml", "ï"},        {"ograve", "ò"},      {"oacute", "ó"},      {"ocirc", "ô"},
    {"otilde", "õ"},      {"ouml", "ö"},        {"ugrave", "ù"},      {"uacute", "ú"},
    {"ucirc", "û"},       {"uuml", "ü"},
};

bool ValidCodePoint(unsigned long cp) {
  // Zero, the surrogate range and values above the Unicode maximum are refused.
  return cp > 0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

// A numeric reference at text[pos] ("&#...;"); its length, or 0 when malformed.
std::size_t NumericReference(std::string_view text, std::size_t pos, std::string& out) {
  // Digits start after "&#", or after "&#x" for a hexadecimal reference.
  std::size_t i = pos + 2;
  const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
  if (hex) ++i;
  const std::size_t digitsStart = i;
  unsigned long cp = 0;
  // At most 8 digits are read. A longer run then fails the ';' test, and the limit keeps cp within
  // range.
  while (i < text.size() && i - digitsStart < 8) {
    const char c = text[i];
    int v;
    if (c >= '0' && c <= '9')
      v = c - '0';
    else if (hex && c >= 'a' && c <= 'f')
      v = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F')
      v = c - 'A' + 10;
    else
      break;
    cp = cp * (hex ? 16 : 10) + static_cast<unsigned long>(v);
    ++i;
  }
  if (i == digitsStart || i >= text.size() || text[i] != ';' || !ValidCodePoint(cp)) return 0;
  platform::AppendUtf8(out, static_cast<char32_t>(cp));
  // For example, "&#x41;" appends "A" and returns 6.
  return i + 1 - pos;
}

std::string TrimmedUpper(std::string_view s) { return platform::UpperAscii(platform::Trim(s)); }

int DigitsAt(const std::string& content, std::size_t pos1, std::size_t len) {
  // Positions are 1-based, and exactly len digits are required. For example, "2024-05-17" at
  // position 6 with length 2 gives 5.
  const std::string part = Copy(content, static_cast<long long>(pos1) - 1, static_cast<long long>(len));
  bool ok = part.size() == len;
  for (char c : part)
    if (c < '0' || c > '9') ok = false;
  if (!ok) throw platform::Exception("'" + part + "' is not a valid integer value");
  return std::stoi(part);
}

// Used for seconds, which the date-time forms may leave out.
int DigitsAtOrZero(const std::string& content, std::size_t pos1, std::size_t len) {
  try {
    return DigitsAt(content, pos1, len);
  } catch (const platform::Exception&) {
    return 0;
  }
}

TFiscVariant Date(int y, int m, int d, int hh = 0, int nn = 0, int ss = 0) {
  return TFiscVariant(platform::DateTime::Encode(y, m, d, hh, nn, ss));
}

}  // namespace

std::string DecodificarEntidades(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] != '&') {
      out += text[pos++];
      continue;
    }
    if (pos + 1 < text.size() && text[pos + 1] == '#') {
      // A malformed numeric reference falls through to the name scan and then to a literal '&'.
      if (const std::size_t n = NumericReference(text, pos, out)) {
        pos += n;
        continue;
      }
    }
    bool done = false;
    for (const NamedEntity& e : kNamed) {
      const std::string_view name = e.name;
      // The name must be followed directly by ';'. Names are case-sensitive, so "Agrave" and
      // "agrave" differ.
      if (text.substr(pos + 1, name.size()) == name && pos + 1 + name.size() < text.size() &&
          text[pos + 1 + name.size()] == ';') {
        // The output is not rescanned, so "&amp;lt;" decodes to "&lt;".
        out += e.utf8;
        pos += name.size() + 2;
        done = true;
        break;
      }
    }
    if (!done) out += text[pos++];
  }
  return out;
}

// Slot 0 holds the whole file, which leaves levels 1 to 10 for rExtrai.
TLeitor::TLeitor() : nivel_(11) {}

bool TLeitor::CarregarArquivo(const std::string& CaminhoArquivo) {
  std::ifstream in(CaminhoArquivo, std::ios::binary);
  if (!in) return false;
  return CarregarArquivo(in);
}

bool TLeitor::CarregarArquivo(std::istream& Stream) {
  std::string text, line;
  while (std::getline(Stream, line)) {
    // Line ends are normalised to "\n", and even the last line gets one.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    text += line + "\n";
  }
  // End of input also sets fail, so only bad counts as a read error.
  if (Stream.bad()) return false;
  Arquivo = std::move(text);
  return true;
}

std::string TLeitor::rExtrai(int nivel, std::string_view TagInicioIn, std::string_view TagFimIn,
                             int item) {
  // Level 0 is refreshed from Arquivo on every call. Grupo is cleared, so a failed call leaves it
  // empty.
  nivel_[0] = Arquivo;
  Grupo.clear();
  if (nivel < 1 || nivel >= static_cast<int>(nivel_.size())) return {};
  const std::string TagInicio = platform::Trim(TagInicioIn);
  std::string TagFim = platform::Trim(TagFimIn);
  if (TagFim.empty()) TagFim = TagInicio;
  // The search runs inside the group cut at the level above.
  std::string text = nivel_[nivel - 1];

  const std::string fecha = "</" + TagFim + ">";
  const std::string fechaNs = "</" + TagFim + ":";
  // item n skips n-1 closing tags. For example, item 3 drops the text through the second "</det>".
  for (int i = 1; i < item; ++i) {
    const std::size_t p = text.find(fecha);
    text = p == npos ? std::string() : text.substr(p + fecha.size());
  }

  std::size_t a = text.find(fecha);
  if (a == npos) a = text.find(fechaNs);
  if (a == npos) return {};  // no closing tag: no complete group
  // Cuts just past the first closing tag; its length, "</" plus the tag plus ">", is the tag size
  // plus 3.
  text = Copy(text, 0, static_cast<long long>(a + TagFim.size() + 3));

  // The opening tag may be plain, carry attributes or have a colon after the name.
  std::size_t b = text.find("<" + TagInicio + ">");
  if (b == npos) b = text.find("<" + TagInicio + " ");
  if (b == npos) b = text.find("<" + TagInicio + ":");
  if (b == npos) return {};

  text = text.substr(b);
  std::size_t c = text.find(fecha);
  if (c == npos) c = text.find(fechaNs);
  std::string result =
      c == npos ? text : Copy(text, 0, static_cast<long long>(c + TagFim.size() + 3));
  result = platform::TrimRight(result);
  // Only this level is replaced, so deeper levels keep their older cuts until they are extracted
  // again.
  nivel_[nivel] = result;
  Grupo = result;
  return result;
}

TFiscVariant TLeitor::rCampo(TFiscTipoCampo Tipo, std::string_view TAG, std::string_view TAGparada) {
  const std::string tag = TrimmedUpper(TAG);
  // The search runs on an uppercased copy, while the content is taken from Grupo at the same
  // positions, since the length does not change.
  const std::string G = platform::UpperAscii(Grupo);
  const std::size_t pAt = G.find("<" + tag + ">");
  const long long p = pAt == npos ? 0 : static_cast<long long>(pAt) + 1;  // 1-based, 0 = none
  long long q;
  if (!platform::Trim(TAGparada).empty()) {
    const std::size_t qAt = G.find("<" + TrimmedUpper(TAGparada) + ">");
    // When the stop tag is missing, q equals p and the field is still read.
    q = qAt == npos ? p : static_cast<long long>(qAt) + 1;
  } else {
    const std::size_t qAt = G.find("</" + tag + ">");
    q = qAt == npos ? 0 : static_cast<long long>(qAt) + 1;
  }

  std::string content;
  // An opening tag after the stop tag gives no content, so fields of a later subgroup are not
  // read.
  if (q >= p) {
    long long start;  // 1-based
    if (p > 0) {
      // This skips "<TAG>" in 1-based terms. For example, in "<A>x</A>", p is 1 and start is 4,
      // which is where 'x' is.
      start = p + static_cast<long long>(tag.size()) + 2;
    } else {
      // Without "<TAG>", the content starts after the last '>' before the closing tag, which lets
      // a tag with attributes be read.
      const std::size_t lastGt = Copy(Grupo, 0, q).rfind('>');
      start = 1 + (lastGt == npos ? 0 : static_cast<long long>(lastGt) + 1);
    }
    const std::size_t endAt = G.find("</" + tag + ">");
    if (endAt != npos)
      content = platform::Trim(Copy(Grupo, start - 1, static_cast<long long>(endAt) + 1 - start));
  }

  const auto invalid = [&]() {
    return platform::Exception("Tag <" + std::string(TAG) + "> com conteúdo inválido. " + content);
  };

  switch (Tipo) {
    case tcStr:
      return DecodificarEntidades(content);
    case tcEsp:
      return content;
    case tcInt:
    case tcInt64:
      return static_cast<std::int64_t>(LerInteiroTexto(content, Tipo == tcInt64));
    case tcDe1:
    case tcDe2:
    case tcDe3:
    case tcDe4:
    case tcDe5:
    case tcDe6:
    case tcDe7:
    case tcDe8:
    case tcDe10:
      return LerDecimalTexto(content, CasasDecimais(Tipo), FloatIsIntString);
    case tcBool:
    case tcStrOrig:
    case tcNumStr:
    case tcDatUSA:
    case tcBoolStr:
      throw invalid();
    default:
      break;
  }

  // Dates and times: empty content is the zero date.
  if (content.empty()) return platform::DateTime();
  const std::string& s = content;
  switch (Tipo) {
    case tcDat:
      // The form is "yyyy-mm-dd".
      return Date(DigitsAt(s, 1, 4), DigitsAt(s, 6, 2), DigitsAt(s, 9, 2));
    case tcDatHor:
      if (s.find('/') != npos) {
        // The day-first form may use 'T' or a blank after the date. For example, with "17/05/2024
        // 13:45" h is 12, the hour is "13", the minute is "45", and the missing seconds are 0.
        const bool sep = s.size() >= 11 && (s[10] == 'T' || s[10] == ' ');
        const std::size_t h = sep ? 12 : 11;
        return Date(DigitsAt(s, 7, 4), DigitsAt(s, 4, 2), DigitsAt(s, 1, 2), DigitsAt(s, h, 2),
                    DigitsAt(s, h + 3, 2), DigitsAtOrZero(s, h + 6, 2));
      }
      return Date(DigitsAt(s, 1, 4), DigitsAt(s, 6, 2), DigitsAt(s, 9, 2), DigitsAt(s, 12, 2),
                  DigitsAt(s, 15, 2), DigitsAtOrZero(s, 18, 2));
    case tcDatCFe:
      return Date(DigitsAt(s, 1, 4), DigitsAt(s, 5, 2), DigitsAt(s, 7, 2));
    case tcDatHorCFe:
      return Date(DigitsAt(s, 1, 4), DigitsAt(s, 5, 2), DigitsAt(s, 7, 2), DigitsAt(s, 9, 2),
                  DigitsAt(s, 11, 2), DigitsAt(s, 13, 2));
    case tcDatVcto:
      // The form is "dd/mm/yyyy". tcDatBol below reads "ddmmyyyy".
      return Date(DigitsAt(s, 7, 4), DigitsAt(s, 4, 2), DigitsAt(s, 1, 2));
    case tcDatBol:
      return Date(DigitsAt(s, 5, 4), DigitsAt(s, 3, 2), DigitsAt(s, 1, 2));
    case tcHor:
      // A fixed date of 30/12/1899 carries the time.
      return Date(1899, 12, 30, DigitsAt(s, 1, 2), DigitsAt(s, 4, 2), DigitsAt(s, 7, 2));
    case tcHorCFe:
      return Date(1899, 12, 30, DigitsAt(s, 1, 2), DigitsAt(s, 3, 2), DigitsAt(s, 5, 2));
    default:
      throw invalid();
  }
}

std::string TLeitor::rCampoCNPJCPF(std::string_view TAGparada) {
  std::string result = rCampo(tcStr, "CNPJ", TAGparada).AsString();
  // The CPF is read only when the CNPJ is blank.
  if (platform::Trim(result).empty()) result = rCampo(tcStr, "CPF", TAGparada).AsString();
  return result;
}

TFiscVariant TLeitor::rAtributo(std::string_view AtributoIn, std::string_view TagIn) {
  const std::string Atributo = platform::Trim(AtributoIn);
  const std::string Tag = platform::Trim(TagIn);
  if (Atributo.empty()) return std::string();
  // Tag is a starting point for attributes that also appear earlier in the group.
  const std::size_t a = Tag.empty() ? npos : Grupo.find(Tag);

  std::string name = Atributo;
  std::size_t b;
  // A name that already ends in '=' is searched as given. Otherwise "name=" is tried, then "name "
  // for a blank before the '='.
  if (!name.empty() && name.back() == '=') {
    b = Grupo.find(name);
    if (a != npos && b != npos && b < a) b = Grupo.find(name, a);
  } else {
    const auto search = [&](const std::string& n, std::size_t from) { return Grupo.find(n, from); };
    name = Atributo + "=";
    b = search(name, 0);
    if (b == npos) {
      name = Atributo + " ";
      b = search(name, 0);
    }
    // If the first match comes before Tag, the search is repeated from Tag. If that fails, the
    // result is empty.
    if (a != npos && b != npos && b < a) {
      std::string again = Atributo + "=";
      std::size_t b2 = search(again, a);
      if (b2 == npos) {
        again = Atributo + " ";
        b2 = search(again, a);
      }
      b = b2;
      name = again;
    }
  }
  if (b == npos) return std::string();

  const std::string rest = platform::Trim(std::string_view(Grupo).substr(b + name.size()));
  const std::size_t dq = rest.find('"');
  const std::size_t sq = rest.find('\'');
  // The earlier of the two quote kinds decides which quote closes the value.
  const std::size_t open = std::min(dq, sq);
  if (open == npos) return std::string();
  const char quote = rest[open];
  // Blanks inside the opening quote are trimmed away.
  const std::string after = platform::Trim(std::string_view(rest).substr(open + 1));
  const std::size_t close = after.find(quote);
  std::string value = close == npos ? std::string() : after.substr(0, close);
  if (value.empty()) return std::string();

  if (value.find("<![CDATA[") != npos) {
    platform::ReplaceFirst(value, "<![CDATA[", "");
    platform::ReplaceFirst(value, "]]>", "");
  } else {
    std::string out;
    std::size_t pos = 0;
    while (pos < value.size()) {
      if (value[pos] == '&') {
        // Only the five basic entities and hexadecimal numeric references are decoded. Other
        // decimal references stay as they are.
        static constexpr std::pair<std::string_view, char> kBasic[] = {
            {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
        bool done = false;
        for (const auto& [ent, ch] : kBasic) {
          if (std::string_view(value).substr(pos, ent.size()) == ent) {
            out += ch;
            pos += ent.size();
            done = true;
            break;
          }
        }
        if (done) continue;
        if (pos + 2 < value.size() && value[pos + 1] == '#' &&
            (value[pos + 2] == 'x' || value[pos + 2] == 'X')) {
          if (const std::size_t n = NumericReference(value, pos, out)) {
            pos += n;
            continue;
          }
        }
      }
      out += value[pos++];
    }
    value = std::move(out);
  }
  return platform::Trim(value);
}

int TLeitor::PosLast(std::string_view SubStr, std::string_view S) {
  // The position is 1-based, with 0 meaning not found or an empty substring.
  if (SubStr.empty()) return 0;
  const std::size_t p = S.rfind(SubStr);
  return p == npos ? 0 : static_cast<int>(p) + 1;
}

void TLeitor::GroupStore() { group_.push_back(Grupo); }

void TLeitor::GroupRestore(bool ARemoveLast) {
  // With an empty stack, Grupo goes back to the whole file.
  if (group_.empty()) {
    Grupo = Arquivo;
    return;
  }
  Grupo = group_.back();
  // Passing false only peeks, so the same group can be restored again.
  if (ARemoveLast) group_.pop_back();
}

}  // namespace quenlo
