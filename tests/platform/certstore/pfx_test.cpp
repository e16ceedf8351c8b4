// PFX import and export against the generated PKI files.
#include <gtest/gtest.h>

#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "platform/certstore/certificate_fields.h"
#include "platform/certstore/pfx.h"
#include "tests/fakes/pki/test_pki.h"
#include "tests/support/temp_dir.h"

namespace quenlo::platform::certstore {
namespace {

using testing::Pki;
using testing::ReadFileBytes;

// Both the legacy and the modern file of each client must open. Each yields the certificate, its
// matching private key of the generated size, software storage and a chain holding just the
// issuing CA.
TEST(PfxTest, OpensLegacyAndModernFilesWithKeyAndChain) {
  for (const auto* client : {&Pki().empresa, &Pki().grande, &Pki().expirado}) {
    for (const auto& file : {client->pfxLegacy, client->pfxModern}) {
      SCOPED_TRACE(file);
      const CertContext ctx = LoadPfx(ReadFileBytes(file), testing::kPfxPassword);
      ASSERT_FALSE(ctx.Empty());
      ASSERT_NE(ctx.PrivateKey(), nullptr);
      // X509_check_private_key returns 1 only when the key pairs with the certificate.
      EXPECT_EQ(X509_check_private_key(ctx.Certificate(), ctx.PrivateKey()), 1);
      EXPECT_EQ(EVP_PKEY_get_bits(ctx.PrivateKey()), client->keyBits);
      EXPECT_EQ(ctx.Storage(), KeyStorage::Software);
      ASSERT_EQ(ctx.Chain().size(), 1u);  // the CA
      // X509_check_issued returns X509_V_OK when the chain's first certificate issued the loaded
      // one.
      EXPECT_EQ(X509_check_issued(ctx.Chain()[0], ctx.Certificate()), X509_V_OK);
    }
  }
}

TEST(PfxTest, FailuresCarryTheirReason) {
  struct Case {
    std::string bytes;
    std::string password;
    CertStoreFailure failure;
  };
  // The failure code tells the cases apart: a wrong password (an empty one included), bytes that
  // are not PKCS#12 (empty bytes included), and a valid file that has no key.
  const Case cases[] = {
      {ReadFileBytes(Pki().empresa.pfxLegacy), "4321", CertStoreFailure::WrongPassword},
      {ReadFileBytes(Pki().empresa.pfxModern), "", CertStoreFailure::WrongPassword},
      {ReadFileBytes(Pki().naoPfx), "1234", CertStoreFailure::NotPfx},
      {"", "1234", CertStoreFailure::NotPfx},
      {ReadFileBytes(Pki().pfxSemChave), "1234", CertStoreFailure::NoPrivateKey},
  };
  for (const auto& c : cases) {
    try {
      LoadPfx(c.bytes, c.password);
      ADD_FAILURE() << "loaded";
    } catch (const CertStoreError& e) {
      EXPECT_EQ(e.failure(), c.failure) << e.what();
    }
  }
  // IsPfx checks only the format, so the keyless file still counts as PFX.
  EXPECT_FALSE(IsPfx(ReadFileBytes(Pki().naoPfx)));
  EXPECT_TRUE(IsPfx(ReadFileBytes(Pki().pfxSemChave)));
}

TEST(PfxTest, ExportKeepsKeyAndChainAndOpensWithTheOpensslTool) {
  const CertContext ctx = LoadPfx(ReadFileBytes(Pki().empresa.pfxLegacy), testing::kPfxPassword);
  const std::string exported = ExportPfx(ctx, "segredo");
  const CertContext again = LoadPfx(exported, "segredo");
  EXPECT_EQ(SerialTextDer(again.Certificate()), "1A2B3C4D5E6F");
  // EVP_PKEY_eq returns 1 when the reloaded key is the same key as the original.
  EXPECT_EQ(EVP_PKEY_eq(again.PrivateKey(), ctx.PrivateKey()), 1);
  EXPECT_EQ(again.Chain().size(), 1u);

  testing::TempDir dir;
  testing::WriteFileBytes(dir / "out.pfx", exported);
  const std::string listing = testing::RunCommand("openssl pkcs12 -in '" + (dir / "out.pfx") +
                                                  "' -passin pass:segredo -nodes 2>/dev/null");
  EXPECT_NE(listing.find("BEGIN PRIVATE KEY"), std::string::npos);
  EXPECT_NE(listing.find("AC TESTE QUENLO"), std::string::npos);  // the chain went along
}

TEST(PfxTest, ExportRefusesACertificateWithoutKey) {
  const CertContext ctx = LoadPfx(ReadFileBytes(Pki().empresa.pfxModern), testing::kPfxPassword);
  // publicOnly is built on the same certificate as ctx, so one more reference is taken to give
  // each of them one.
  X509_up_ref(ctx.Certificate());
  const CertContext publicOnly(ctx.Certificate(), nullptr, {}, KeyStorage::Software);
  try {
    ExportPfx(publicOnly, "x");
    ADD_FAILURE() << "exported";
  } catch (const CertStoreError& e) {
    // A context with no private key cannot be exported and reports KeyNotExportable.
    EXPECT_EQ(e.failure(), CertStoreFailure::KeyNotExportable);
  }
}

}  // namespace
}  // namespace quenlo::platform::certstore
