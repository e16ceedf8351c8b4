#pragma once
// The facts of an X.509 certificate in the text forms the fiscal components
// show: serial and thumbprint in hexadecimal, names in X.500 string form,
// ICP-Brasil numbers, validity in local time, DER in Base64.
#include <string>
#include <string_view>

#include <openssl/types.h>

#include "platform/text/datetime.h"

namespace quenlo::platform::certstore {

// The serial's DER INTEGER content in upper-case hexadecimal, most
// significant byte first; a leading 00 (high bit set) is kept.
std::string SerialTextDer(X509* cert);
// The serial's magnitude in upper-case hexadecimal (no leading 00).
std::string SerialTextMagnitude(X509* cert);
// Whether two serial texts name the same number: hexadecimal compared
// without regard to case or leading zeros ("00A1B2" is "a1b2"), so the form
// "openssl x509 -serial" prints finds the certificate too. Texts that are not
// hexadecimal are compared exactly.
bool SameSerial(std::string_view a, std::string_view b);
// SHA-1 of the DER encoding, upper-case hexadecimal.
std::string ThumbprintSha1(X509* cert);

// X.500 string form, last RDN first ("CN=..., OU=..., O=..., C=BR"); labels
// CN, OU, O, L, S, C, E, STREET, T, G, I, SN, DC, SERIALNUMBER, else
// "OID.<dotted>"; a value holding , + = " < > # ; or line breaks, or
// beginning or ending with a blank, is put in double quotes (inner quotes
// doubled); values of one multi-valued RDN are joined by " + ".
std::string X500NameString(X509_NAME* name);
// OpenSSL's own one-line form with ", " between parts, in encoded order;
// values in UTF-8 whatever their string type.
std::string OpenSSLNameString(X509_NAME* name);

// The ICP-Brasil number from the subject alternative name: the other-name
// 2.16.76.1.3.3 (CNPJ, first 14 characters), else characters 9 to 19 of the
// other-name 2.16.76.1.3.1 (CPF). Empty when neither is there.
std::string IcpBrasilNumberFromAltName(X509* cert);
// The same numbers found by scanning each extension's bytes for the end of
// the identifier followed by the value's context tag.
std::string IcpBrasilNumberByScan(X509* cert);

// Validity limits as local date-times; 0 when the certificate lacks one.
platform::DateTime NotAfterLocal(X509* cert);
platform::DateTime NotBeforeLocal(X509* cert);
platform::DateTime Asn1TimeToLocal(const ASN1_TIME* time);

std::string DerBytes(X509* cert);
std::string DerBase64(X509* cert);
// A certificate from DER bytes; null when they are not one. Caller frees.
X509* CertificateFromDer(std::string_view der);

}  // namespace quenlo::platform::certstore
