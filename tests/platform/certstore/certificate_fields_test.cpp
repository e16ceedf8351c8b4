// Record fields of the generated certificates, checked against the openssl
// tool where it can tell.
#include <gtest/gtest.h>

#include <cstdlib>

#include <openssl/pem.h>
#include <openssl/x509.h>

#include "platform/certstore/base64.h"
#include "platform/certstore/certificate_fields.h"
#include "platform/certstore/openssl_init.h"
#include "tests/fakes/pki/test_pki.h"
#include "tests/support/temp_dir.h"

namespace quenlo::platform::certstore {
namespace {

using testing::Pki;
using testing::PkiClient;

// Reads one PEM certificate and frees it when the owner goes out of scope. EnsureOpenSSL runs
// before any parsing.
struct X509Owner {
  explicit X509Owner(const std::string& pemPath) {
    EnsureOpenSSL();
    FILE* f = std::fopen(pemPath.c_str(), "r");
    cert = PEM_read_X509(f, nullptr, nullptr, nullptr);
    std::fclose(f);
  }
  ~X509Owner() { X509_free(cert); }
  X509* cert = nullptr;
};

class CertificateFieldsTest : public ::testing::Test {
 protected:
  // Dates are shown in local time; the tests pin the zone.
  void SetUp() override {
    // tzset makes the C library reread TZ; without it, the new zone would not apply to the
    // conversions.
    setenv("TZ", "America/Sao_Paulo", 1);
    tzset();
  }
  void TearDown() override {
    // Unsetting TZ and calling tzset again returns later tests to the process's default zone.
    unsetenv("TZ");
    tzset();
  }
};

TEST_F(CertificateFieldsTest, SerialTextsKeepOrDropTheLeadingZero) {
  struct Case {
    const PkiClient* client;
    std::string der;
    std::string magnitude;
  };
  // The DER form keeps the 00 byte that DER puts before a serial whose top bit is set (0x88 has it
  // set); the magnitude form drops that byte. 0x0B has its top bit clear, so "0BAD" needs no extra
  // byte and keeps its "0" in both forms, because both print whole bytes.
  const Case cases[] = {{&Pki().empresa, "1A2B3C4D5E6F", "1A2B3C4D5E6F"},
                        {&Pki().altoSerial, "008899AABBCCDD", "8899AABBCCDD"},
                        {&Pki().expirado, "0BAD", "0BAD"}};
  for (const auto& c : cases) {
    X509Owner x(c.client->certPem);
    EXPECT_EQ(SerialTextDer(x.cert), c.der);
    EXPECT_EQ(SerialTextMagnitude(x.cert), c.magnitude);
  }
}

TEST_F(CertificateFieldsTest, ThumbprintAndDerMatchTheOpensslTool) {
  for (const auto* client : {&Pki().empresa, &Pki().grande}) {
    X509Owner x(client->certPem);
    const std::string fingerprint = testing::RunCommand(
        "openssl x509 -in '" + client->certPem + "' -noout -fingerprint -sha1");
    std::string hex;
    // Keeps only the hex digits after '=' in the tool's colon-separated fingerprint, which gives
    // the plain hex form that ThumbprintSha1 returns.
    for (char c : fingerprint.substr(fingerprint.find('=') + 1))
      if (std::isxdigit(static_cast<unsigned char>(c))) hex += c;
    EXPECT_EQ(ThumbprintSha1(x.cert), hex);
    // The tool's raw DER output, base64-encoded, must equal DerBase64 exactly.
    const std::string der = testing::RunCommand("openssl x509 -in '" + client->certPem +
                                                "' -outform DER");
    EXPECT_EQ(DerBase64(x.cert), EncodeBase64(der));
  }
}

// X500NameString lists the entries in the reverse of the OpenSSL form's order and writes the state
// as S=.
TEST_F(CertificateFieldsTest, NamesInBothStringForms) {
  X509Owner x(Pki().empresa.certPem);
  EXPECT_EQ(X500NameString(X509_get_subject_name(x.cert)),
            "CN=EMPRESA TESTE LTDA:11222333000181, OU=Certificado PJ A1, "
            "OU=Secretaria da Receita Federal do Brasil - RFB, L=SAO PAULO, S=SP, "
            "O=ICP-Brasil, C=BR");
  EXPECT_EQ(X500NameString(X509_get_issuer_name(x.cert)),
            "CN=AC TESTE QUENLO RFB v5, OU=Secretaria da Receita Federal do Brasil - RFB, "
            "O=ICP-Brasil, C=BR");
  EXPECT_EQ(OpenSSLNameString(X509_get_issuer_name(x.cert)),
            "C=BR, O=ICP-Brasil, OU=Secretaria da Receita Federal do Brasil - RFB, "
            "CN=AC TESTE QUENLO RFB v5");
}

TEST_F(CertificateFieldsTest, AccentedValuesComeOutAsUtf8InBothForms) {
  // The same company name in each string type a certificate may use for it.
  struct Case {
    const char* type;
    int asn1Type;
    std::string bytes;
  };
  // The same name is stored as UTF8String, as T61String holding Latin-1 bytes and as BMPString
  // (two bytes per character, high byte first). Both string forms must turn each of these into the
  // same UTF-8 text.
  const Case cases[] = {
      {"UTF8String", V_ASN1_UTF8STRING, "JOSÉ AÇÚCAR LTDA"},
      {"T61String (Latin-1)", V_ASN1_T61STRING, "JOS\xC9 A\xC7\xDA" "CAR LTDA"},
      {"BMPString", V_ASN1_BMPSTRING,
       std::string("\0J\0O\0S\0\xC9\0 \0A\0\xC7\0\xDA\0C\0A\0R\0 \0L\0T\0D\0A", 32)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    X509_NAME* name = X509_NAME_new();
    X509_NAME_add_entry_by_txt(name, "C", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("BR"), -1, -1, 0);
    ASN1_STRING* value = ASN1_STRING_type_new(c.asn1Type);
    ASN1_STRING_set(value, c.bytes.data(), static_cast<int>(c.bytes.size()));
    // Passing an ASN.1 type instead of an MBSTRING flag stores the bytes as they are, so the
    // readers meet each encoding unconverted.
    X509_NAME_add_entry_by_NID(name, NID_commonName, c.asn1Type, ASN1_STRING_get0_data(value),
                               ASN1_STRING_length(value), -1, 0);
    ASN1_STRING_free(value);
    EXPECT_EQ(OpenSSLNameString(name), "C=BR, CN=JOSÉ AÇÚCAR LTDA");
    EXPECT_EQ(X500NameString(name), "CN=JOSÉ AÇÚCAR LTDA, C=BR");
    X509_NAME_free(name);
  }
}

TEST_F(CertificateFieldsTest, X500ValuesWithSpecialCharactersAreQuoted) {
  X509_NAME* name = X509_NAME_new();
  auto add = [&](const char* field, const char* value) {
    X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(value), -1, -1, 0);
  };
  add("C", "BR");
  add("O", "Silva, Souza & Cia");
  add("emailAddress", "a@b.com");
  // Values containing a comma or quotes are wrapped in double quotes, and any inner quote is
  // doubled. Diz "olá" becomes "Diz ""olá""", and emailAddress is shown as E.
  add("CN", "Diz \"olá\"");
  EXPECT_EQ(X500NameString(name),
            "CN=\"Diz \"\"olá\"\"\", E=a@b.com, O=\"Silva, Souza & Cia\", C=BR");
  X509_NAME_free(name);
}

// The number read from the subject alternative name and the number found by scanning must agree.
// The large-key certificate carries none, so both readings return empty.
TEST_F(CertificateFieldsTest, IcpBrasilNumbersFromTheAlternativeName) {
  struct Case {
    const PkiClient* client;
    std::string expected;  // both readings agree on these certificates
  };
  const Case cases[] = {{&Pki().empresa, "11222333000181"},
                        {&Pki().altoSerial, "33000167000101"},
                        {&Pki().pessoa, "52998224725"},
                        {&Pki().grande, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.client->subjectCN);
    X509Owner x(c.client->certPem);
    EXPECT_EQ(IcpBrasilNumberFromAltName(x.cert), c.expected);
    EXPECT_EQ(IcpBrasilNumberByScan(x.cert), c.expected);
  }
}

TEST_F(CertificateFieldsTest, ValidityInLocalTimeWithTwentiethCenturyUtcTimes) {
  struct Case {
    const PkiClient* client;
    std::string notBefore;
    std::string notAfter;
  };
  // Sao Paulo is UTC-3, and UTC-2 in the daylight-saving summers of 1998/99 and 2000/01 (the
  // expired certificate's UTCTime limits "99..." and "01..." fall in them).
  const Case cases[] = {
      {&Pki().empresa, "31/12/2023 21:00:00", "31/12/2049 20:59:59"},
      {&Pki().expirado, "31/12/1998 22:00:00", "31/12/2000 22:00:00"},
  };
  // The expected values are the UTC limits shifted by the offset in force at each instant. The
  // expired certificate's two-digit UTCTime years must be placed in the right century for that
  // offset to come out right.
  for (const auto& c : cases) {
    X509Owner x(c.client->certPem);
    EXPECT_EQ(NotBeforeLocal(x.cert).Format("dd/mm/yyyy hh:nn:ss"), c.notBefore);
    EXPECT_EQ(NotAfterLocal(x.cert).Format("dd/mm/yyyy hh:nn:ss"), c.notAfter);
  }
}

// Rebuilding from DerBytes gives an equal certificate, and the caller frees it. Bytes that are not
// DER, or no bytes at all, give null instead of raising.
TEST_F(CertificateFieldsTest, CertificateFromDerRejectsOtherBytes) {
  X509Owner x(Pki().empresa.certPem);
  X509* again = CertificateFromDer(DerBytes(x.cert));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(X509_cmp(again, x.cert), 0);
  X509_free(again);
  EXPECT_EQ(CertificateFromDer("not a certificate"), nullptr);
  EXPECT_EQ(CertificateFromDer(""), nullptr);
}

// The input holds a 0x00 byte, so its length of 7 is given explicitly.
TEST(Base64Test, RoundTripsAndRefusesForeignCharacters) {
  const std::string bytes("\x00\x01\xFE\xFF" "abc", 7);
  EXPECT_EQ(EncodeBase64(bytes), "AAH+/2FiYw==");
  // Decoding skips CR and LF, but any other character outside the alphabet, such as '*', yields an
  // empty optional.
  EXPECT_EQ(DecodeBase64("AAH+/2Fi\r\nYw=="), bytes);
  EXPECT_EQ(EncodeBase64(""), "");
  EXPECT_FALSE(DecodeBase64("AA*A").has_value());
}

}  // namespace
}  // namespace quenlo::platform::certstore
