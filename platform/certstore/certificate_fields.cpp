/*
 * Reads fields out of X.509 certificates as text: serial numbers in hex, SHA-1 thumbprints,
 * subject and issuer names in two formats, validity dates in local time, DER and Base64 encodings,
 * and a numeric identifier taken from a subject-alternative-name other-name. That identifier is
 * read by a structured parse, with a raw byte search of every extension as an alternative. Helpers
 * in the unnamed namespace format hex, quote name values and pick bytes out of DER. Failures give
 * empty strings or default dates rather than errors, except where OpenSSL itself reports them.
 */
#include "platform/certstore/certificate_fields.h"

#include <ctime>
#include <map>

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "platform/certstore/base64.h"
#include "platform/certstore/openssl_init.h"
#include "platform/text/ascii.h"

namespace quenlo::platform::certstore {

namespace {

// Other-name type OIDs in dotted form, compared as text against OBJ_obj2txt's numeric output.
constexpr const char* kIcpCnpj = "2.16.76.1.3.3";
constexpr const char* kIcpCpf = "2.16.76.1.3.1";

// Two upper-case digits per byte, e.g. bytes 0x0A 0xFF give "0AFF".
std::string Hex(const unsigned char* data, std::size_t size) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    out += kDigits[data[i] >> 4];
    out += kDigits[data[i] & 15];
  }
  return out;
}

std::string Label(const ASN1_OBJECT* object) {
  static const std::map<int, std::string> kLabels = {
      {NID_commonName, "CN"},        {NID_organizationalUnitName, "OU"},
      {NID_organizationName, "O"},   {NID_localityName, "L"},
      {NID_stateOrProvinceName, "S"},{NID_countryName, "C"},
      {NID_pkcs9_emailAddress, "E"}, {NID_streetAddress, "STREET"},
      {NID_title, "T"},              {NID_givenName, "G"},
      {NID_initials, "I"},           {NID_surname, "SN"},
      {NID_domainComponent, "DC"},   {NID_serialNumber, "SERIALNUMBER"}};
  const auto it = kLabels.find(OBJ_obj2nid(object));
  if (it != kLabels.end()) return it->second;
  char dotted[128];
  // The final 1 forces numeric dotted form. Longer OIDs are cut at the 128-byte buffer.
  OBJ_obj2txt(dotted, sizeof dotted, object, 1);
  return std::string("OID.") + dotted;
}

std::string Utf8Value(const ASN1_STRING* value) {
  unsigned char* utf8 = nullptr;
  const int n = ASN1_STRING_to_UTF8(&utf8, value);
  if (n < 0) return {};
  std::string text(reinterpret_cast<char*>(utf8), static_cast<std::size_t>(n));
  OPENSSL_free(utf8);
  return text;
}

std::string Quoted(const std::string& value) {
  // A value is quoted when it starts or ends with a space or contains any of the listed
  // characters. Inner quotes are doubled, e.g. the value A,"B" becomes "A,""B""".
  bool quote = value.empty() ? false : (value.front() == ' ' || value.back() == ' ');
  for (char c : value)
    if (std::string_view(",+=\"<>#;\r\n").find(c) != std::string_view::npos) quote = true;
  if (!quote) return value;
  std::string out = "\"";
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// The bytes of an other-name's value: the content of a string value, else
// its whole DER encoding.
std::string OtherNameValue(const ASN1_TYPE* value) {
  if (value == nullptr) return {};
  switch (value->type) {
    case V_ASN1_OCTET_STRING:
    case V_ASN1_PRINTABLESTRING:
    case V_ASN1_UTF8STRING:
    case V_ASN1_IA5STRING:
    case V_ASN1_T61STRING:
    case V_ASN1_VISIBLESTRING: {
      const ASN1_STRING* s = value->value.asn1_string;
      return std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(s)),
                         static_cast<std::size_t>(ASN1_STRING_length(s)));
    }
    default: {
      unsigned char* der = nullptr;
      const int n = i2d_ASN1_TYPE(const_cast<ASN1_TYPE*>(value), &der);
      if (n <= 0) return {};
      std::string bytes(reinterpret_cast<char*>(der), static_cast<std::size_t>(n));
      OPENSSL_free(der);
      return bytes;
    }
  }
}

// Trims, then keeps at most the first 14 characters.
std::string Cnpj14(const std::string& text) { return platform::Trim(text).substr(0, 14); }

std::string CpfFrom(const std::string& text) {
  const std::string trimmed = platform::Trim(text);
  // Skips the first 8 characters and keeps up to the next 11. A trimmed text of 8 characters or
  // fewer gives an empty string.
  return trimmed.size() > 8 ? trimmed.substr(8, 11) : std::string();
}

// Value following the bytes `marker` in `data`: a length byte, then that
// many bytes (cut at the end of the data); an OCTET STRING inside it is
// unwrapped the same way.
std::string ScanValue(std::string_view data, std::string_view marker) {
  const auto at = data.find(marker);
  if (at == std::string_view::npos) return {};
  std::size_t pos = at + marker.size();
  if (pos >= data.size()) return {};
  // The length is a single byte, so only short-form lengths are read.
  const std::size_t length = static_cast<unsigned char>(data[pos++]);
  std::string_view value = data.substr(pos, length);
  // E.g. the bytes after the marker 05 04 03 61 62 63 give "abc": the outer length 5 covers an
  // OCTET STRING (tag 0x04) whose own length 3 is used.
  if (value.size() > 1 && static_cast<unsigned char>(value[0]) == 0x04)
    value = value.substr(2, static_cast<unsigned char>(value[1]));
  return std::string(value);
}

}  // namespace

std::string SerialTextDer(X509* cert) {
  const ASN1_INTEGER* serial = X509_get0_serialNumber(cert);
  unsigned char* der = nullptr;
  const int n = i2d_ASN1_INTEGER(const_cast<ASN1_INTEGER*>(serial), &der);
  if (n <= 0) return {};
  // Skip the tag and the length octets.
  const unsigned char* p = der;
  long length = 0;
  int tag = 0, cls = 0;
  ASN1_get_object(&p, &length, &tag, &cls, n);
  // E.g. serial 0x80 encodes as 02 02 00 80, so this gives "0080" while SerialTextMagnitude gives
  // "80".
  std::string text = Hex(p, static_cast<std::size_t>(length));
  OPENSSL_free(der);
  return text;
}

std::string SerialTextMagnitude(X509* cert) {
  const ASN1_INTEGER* serial = X509_get0_serialNumber(cert);
  return Hex(ASN1_STRING_get0_data(serial), static_cast<std::size_t>(ASN1_STRING_length(serial)));
}

bool SameSerial(std::string_view a, std::string_view b) {
  auto hex = [](std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789ABCDEFabcdef") == std::string_view::npos;
  };
  // When either side is not plain hex, including when it is empty, only an exact match counts.
  if (!hex(a) || !hex(b)) return a == b;
  auto significant = [](std::string_view s) {
    const auto first = s.find_first_not_of('0');
    // Leading zeros are dropped, so "0080" equals "80", and "00" equals "0" because both reduce to
    // empty.
    return first == std::string_view::npos ? std::string_view() : s.substr(first);
  };
  return platform::EqualsIgnoreCase(std::string(significant(a)), std::string(significant(b)));
}

std::string ThumbprintSha1(X509* cert) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  // Gives 40 hex digits, or an empty string when the digest fails.
  if (X509_digest(cert, EVP_sha1(), md, &n) != 1) return {};
  return Hex(md, n);
}

std::string X500NameString(X509_NAME* name) {
  std::string out;
  const int count = X509_NAME_entry_count(name);
  int previousSet = -1;
  // Entries are written from last to first, so a name stored as C, O, CN prints as "CN=..., O=...,
  // C=...".
  for (int i = count - 1; i >= 0; --i) {
    const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, i);
    const int set = X509_NAME_ENTRY_set(entry);
    const std::string part = Label(X509_NAME_ENTRY_get_object(entry)) + "=" +
                             Quoted(Utf8Value(X509_NAME_ENTRY_get_data(entry)));
    // Consecutive entries with the same set index belong to one multi-valued RDN and are joined
    // with " + ".
    if (!out.empty()) out += set == previousSet ? " + " : ", ";
    out += part;
    previousSet = set;
  }
  return out;
}

std::string OpenSSLNameString(X509_NAME* name) {
  BIO* bio = BIO_new(BIO_s_mem());
  // Values come out as UTF-8 whatever their string type (the separator flag
  // alone writes characters up to U+00FF as single Latin-1 bytes).
  X509_NAME_print_ex(bio, name, 0, XN_FLAG_SEP_CPLUS_SPC | ASN1_STRFLGS_UTF8_CONVERT);
  char* data = nullptr;
  // The memory BIO's data is not null-terminated, so the returned length bounds the copy.
  const long n = BIO_get_mem_data(bio, &data);
  std::string text(data, static_cast<std::size_t>(n));
  BIO_free(bio);
  return text;
}

std::string IcpBrasilNumberFromAltName(X509* cert) {
  // Returns a newly decoded stack owned by this function, freed after the loop. A certificate with
  // no such extension gives null and an empty result.
  auto* names = static_cast<GENERAL_NAMES*>(
      X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr));
  if (names == nullptr) return {};
  std::string cnpj, cpf;
  bool cnpjFound = false, cpfFound = false;
  for (int i = 0; i < sk_GENERAL_NAME_num(names); ++i) {
    const GENERAL_NAME* gn = sk_GENERAL_NAME_value(names, i);
    if (gn->type != GEN_OTHERNAME) continue;
    char oid[64];
    OBJ_obj2txt(oid, sizeof oid, gn->d.otherName->type_id, 1);
    // Only the first other-name of each type is used.
    if (!cnpjFound && std::string_view(oid) == kIcpCnpj) {
      cnpj = Cnpj14(OtherNameValue(gn->d.otherName->value));
      cnpjFound = true;
    } else if (!cpfFound && std::string_view(oid) == kIcpCpf) {
      cpf = CpfFrom(OtherNameValue(gn->d.otherName->value));
      cpfFound = true;
    }
  }
  GENERAL_NAMES_free(names);
  // The 14-character number is preferred. The 11-character one is returned only when the first is
  // absent or empty.
  return cnpj.empty() ? cpf : cnpj;
}

std::string IcpBrasilNumberByScan(X509* cert) {
  // Four-byte markers searched for in every extension's raw bytes, not only the alternative-name
  // extension.
  static constexpr char kCnpjMarker[] = {0x01, 0x03, 0x03, static_cast<char>(0xA0)};
  static constexpr char kCpfMarker[] = {0x01, 0x03, 0x01, static_cast<char>(0xA0)};
  const int count = X509_get_ext_count(cert);
  auto scan = [&](std::string_view marker) -> std::string {
    for (int i = 0; i < count; ++i) {
      const ASN1_OCTET_STRING* data = X509_EXTENSION_get_data(X509_get_ext(cert, i));
      const std::string_view bytes(reinterpret_cast<const char*>(ASN1_STRING_get0_data(data)),
                                   static_cast<std::size_t>(ASN1_STRING_length(data)));
      std::string value = ScanValue(bytes, marker);
      // The first extension that yields a non-empty value wins.
      if (!value.empty()) return value;
    }
    return {};
  };
  std::string cnpj = Cnpj14(scan(std::string_view(kCnpjMarker, 4)));
  if (!cnpj.empty()) return cnpj;
  return CpfFrom(scan(std::string_view(kCpfMarker, 4)));
}

platform::DateTime Asn1TimeToLocal(const ASN1_TIME* time) {
  if (time == nullptr) return {};
  std::tm utc{};
  // OpenSSL's conversion reads UTCTime years 50-99 as 19xx.
  if (ASN1_TIME_to_tm(time, &utc) != 1) return {};
  // timegm reads the broken-down time as UTC, and localtime_r then converts it to the machine's
  // time zone.
  const std::time_t t = timegm(&utc);
  std::tm local{};
  localtime_r(&t, &local);
  // A year the date type cannot hold (such as 0000) counts as no date.
  return platform::DateTime::TryEncode(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                       local.tm_hour, local.tm_min, local.tm_sec)
      .value_or(platform::DateTime());
}

platform::DateTime NotAfterLocal(X509* cert) { return Asn1TimeToLocal(X509_get0_notAfter(cert)); }
platform::DateTime NotBeforeLocal(X509* cert) {
  return Asn1TimeToLocal(X509_get0_notBefore(cert));
}

std::string DerBytes(X509* cert) {
  unsigned char* der = nullptr;
  // i2d_X509 allocates the buffer itself because `der` starts as null. It is freed after the copy.
  const int n = i2d_X509(cert, &der);
  if (n <= 0) return {};
  std::string bytes(reinterpret_cast<char*>(der), static_cast<std::size_t>(n));
  OPENSSL_free(der);
  return bytes;
}

std::string DerBase64(X509* cert) { return EncodeBase64(DerBytes(cert)); }

X509* CertificateFromDer(std::string_view der) {
  EnsureOpenSSL();
  const auto* p = reinterpret_cast<const unsigned char*>(der.data());
  // The caller owns the returned certificate. Malformed input gives null with the OpenSSL error
  // queue cleared, so later OpenSSL calls do not see its error.
  X509* cert = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
  if (cert == nullptr) ERR_clear_error();
  return cert;
}

}  // namespace quenlo::platform::certstore
