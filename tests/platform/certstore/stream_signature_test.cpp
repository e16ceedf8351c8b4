// Digests and signatures over streams, compared byte for byte with the
// openssl tool.
#include <gtest/gtest.h>

#include <sstream>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include "platform/certstore/pfx.h"
#include "platform/certstore/stream_signature.h"
#include "tests/fakes/pki/test_pki.h"
#include "tests/support/temp_dir.h"

namespace quenlo::platform::certstore {
namespace {

using testing::Pki;

// Larger than one 32768-byte block, so the blocks are joined.
std::string Payload() {
  // Stops once the text reaches 70000 bytes, just past two 32768-byte blocks, so a partial last
  // block is joined as well.
  std::string text;
  for (int i = 0; text.size() < 70000; ++i) text += "<det nItem=\"" + std::to_string(i) + "\"/>";
  return text;
}

TEST(StreamSignatureTest, SignaturesEqualTheOpensslTool) {
  testing::TempDir dir;
  const std::string payload = Payload();
  testing::WriteFileBytes(dir / "payload", payload);
  for (const auto* client : {&Pki().empresa, &Pki().grande}) {
    const CertContext ctx = LoadPfx(testing::ReadFileBytes(client->pfxModern), testing::kPfxPassword);
    for (const char* md : {"sha1", "sha256", "sha512"}) {
      SCOPED_TRACE(std::string(md) + " " + std::to_string(client->keyBits));
      std::istringstream stream(payload);
      // The signature must have keyBits / 8 bytes and equal the tool's byte for byte, which holds
      // only if signing is deterministic.
      const std::string signature = SignStream(stream, DigestByName(md), ctx.PrivateKey());
      EXPECT_EQ(signature.size(), static_cast<std::size_t>(client->keyBits / 8));
      const std::string expected = testing::RunCommand(
          std::string("openssl dgst -") + md + " -sign '" + client->keyPem + "' '" +
          (dir / "payload") + "'");
      EXPECT_EQ(signature, expected);

      // The stream read during the first verification is reused below for the tampered check. This
      // works because VerifyStream starts from position zero, as the digest test shows.
      std::istringstream again(payload);
      EXPECT_TRUE(VerifyStream(again, DigestByName(md), X509_get0_pubkey(ctx.Certificate()),
                               signature));
      std::string tampered = signature;
      // Flipping a single bit of byte 10 must make verification fail.
      tampered[10] = static_cast<char>(tampered[10] ^ 1);
      EXPECT_FALSE(VerifyStream(again, DigestByName(md), X509_get0_pubkey(ctx.Certificate()),
                                tampered));
    }
  }
}

TEST(StreamSignatureTest, DigestsEqualTheOpensslToolAndStartAtPositionZero) {
  testing::TempDir dir;
  const std::string payload = Payload();
  testing::WriteFileBytes(dir / "payload", payload);
  for (const char* md : {"md5", "sha1", "sha256", "sha512"}) {
    std::istringstream stream(payload);
    // Starting at offset 100 proves that DigestStream rewinds: a digest taken from 100 onward
    // would not match the tool.
    stream.seekg(100);  // a stream left anywhere is read from its start
    const std::string digest = DigestStream(stream, DigestByName(md));
    const std::string expected = testing::RunCommand(std::string("openssl dgst -") + md +
                                                     " -binary '" + (dir / "payload") + "'");
    EXPECT_EQ(digest, expected) << md;
  }
  // An unavailable digest name gives null rather than raising.
  EXPECT_EQ(DigestByName("md2"), nullptr);  // not provided by this OpenSSL
}

}  // namespace
}  // namespace quenlo::platform::certstore
