// Store folders: location, listing order and lookup by serial.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/certstore/cert_store.h"
#include "platform/certstore/certificate_fields.h"
#include "tests/fakes/pki/test_pki.h"
#include "tests/support/temp_dir.h"

#include <openssl/x509.h>

namespace quenlo::platform::certstore {
namespace {

using testing::Pki;

// Points QUENLO_CERTSTORE at the generated test PKI before each test and removes it afterwards, so
// tests outside this fixture see the default folders.
class CertStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("QUENLO_CERTSTORE", Pki().storeRoot.c_str(), 1); }
  void TearDown() override { unsetenv("QUENLO_CERTSTORE"); }
};

// Subject name in its X500 string form, used to tell which certificate a lookup returned.
std::string Cn(const StoreEntry& e) { return X500NameString(X509_get_subject_name(e.context.Certificate())); }

TEST_F(CertStoreTest, ListsEveryFileInFileNameOrder) {
  const CertStore store = CertStore::Open(StoreScope::CurrentUser, "My");
  ASSERT_EQ(store.Entries().size(), 4u);
  // Entries come in file name order. The first two share a serial because the same certificate is
  // stored in two files. Every entry here has a private key, and the third has an empty chain.
  const char* serials[] = {"1A2B3C4D5E6F", "1A2B3C4D5E6F", "008899AABBCCDD", "5A5A01"};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(SerialTextDer(store.Entries()[i].context.Certificate()), serials[i]) << i;
    EXPECT_NE(store.Entries()[i].context.PrivateKey(), nullptr) << i;
  }
  EXPECT_EQ(store.Entries()[2].context.Chain().size(), 0u);
}

TEST_F(CertStoreTest, FindsTheFirstCertificateWithTheSerialNumber) {
  const CertStore store = CertStore::Open(StoreScope::CurrentUser, "my");  // any case
  struct Case {
    std::string serial;
    std::string cnStart;  // empty: not found
  };
  // Each case pairs a serial text with the start of the subject it must find, or with empty for no
  // match. Lookup returns the first entry in listing order. Serials compare as numbers, so case
  // and leading zeros do not matter: "0001A2B3C4D5E6F" finds the same certificate as
  // "1A2B3C4D5E6F". A dropped digit or a trailing "00" gives a different number, and a space or an
  // empty text is not a serial at all.
  const Case cases[] = {
      {"1A2B3C4D5E6F", "CN=EMPRESA TESTE LTDA"},  // 10-empresa.pfx before 20-empresa-dup.pem
      {"008899AABBCCDD", "CN=OUTRA EMPRESA SA"},
      // Serials compare as numbers: "openssl x509 -serial" prints this one
      // without the DER form's leading 00.
      {"8899AABBCCDD", "CN=OUTRA EMPRESA SA"},
      {"1a2b3c4d5e6f", "CN=EMPRESA TESTE LTDA"},
      {"0001A2B3C4D5E6F", "CN=EMPRESA TESTE LTDA"},
      {"8899AABBCCD", ""},      // another number
      {"8899AABBCCDD00", ""},
      {"1A2B 3C4D5E6F", ""},    // not a serial text
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.serial);
    const StoreEntry* entry = store.FindBySerial(c.serial);
    if (c.cnStart.empty()) {
      EXPECT_EQ(entry, nullptr);
    } else {
      ASSERT_NE(entry, nullptr);
      // rfind at position 0 checks only that the subject starts with the expected prefix, because
      // the full subject carries more after it.
      EXPECT_EQ(Cn(*entry).rfind(c.cnStart, 0), 0u) << Cn(*entry);
    }
  }
}

TEST_F(CertStoreTest, MachineScopeAndMissingStores) {
  // The machine scope reads its own folder, which holds a single certificate.
  const CertStore machine = CertStore::Open(StoreScope::LocalMachine, "My");
  ASSERT_EQ(machine.Entries().size(), 1u);
  EXPECT_EQ(SerialTextDer(machine.Entries()[0].context.Certificate()), "4096");
  // An unknown store name and an empty one both raise StoreNotFound rather than giving an empty
  // store.
  for (const char* name : {"Root", ""}) {
    try {
      CertStore::Open(StoreScope::CurrentUser, name);
      ADD_FAILURE() << name;
    } catch (const CertStoreError& e) {
      EXPECT_EQ(e.failure(), CertStoreFailure::StoreNotFound);
    }
  }
}

// Only c.crt is listed. a.pfx is junk bytes, b.txt holds a valid certificate under an extension
// the store skips, and d.pem is a truncated PEM. A bare certificate file carries no key, so
// PrivateKey is null.
TEST_F(CertStoreTest, SkipsFilesItCannotRead) {
  testing::TempDir dir;
  // The store folder is the root, then the scope name, then the store name, which is the same
  // layout FolderFor shows below.
  const std::string folder = dir / "CurrentUser/Loja";
  testing::WriteFileBytes(folder + "/a.pfx", "lixo");
  testing::WriteFileBytes(folder + "/b.txt", testing::ReadFileBytes(Pki().empresa.certPem));
  testing::WriteFileBytes(folder + "/c.crt", testing::ReadFileBytes(Pki().empresa.certPem));
  testing::WriteFileBytes(folder + "/d.pem", "-----BEGIN CERTIFICATE-----\nxx\n");
  setenv("QUENLO_CERTSTORE", dir.Path().c_str(), 1);
  const CertStore store = CertStore::Open(StoreScope::CurrentUser, "Loja");
  ASSERT_EQ(store.Entries().size(), 1u);
  EXPECT_EQ(store.Entries()[0].file, folder + "/c.crt");
  EXPECT_EQ(store.Entries()[0].context.PrivateKey(), nullptr);
}

// Without the variable, the current-user folder lies under HOME and the machine folder under a
// fixed system path. HOME is pinned to a known value for the check and put back afterwards.
TEST(CertStoreFolderTest, DefaultsWithoutTheVariable) {
  unsetenv("QUENLO_CERTSTORE");
  const char* home = std::getenv("HOME");
  const std::string savedHome = home ? home : "";
  setenv("HOME", "/home/fulano", 1);
  EXPECT_EQ(CertStore::FolderFor(StoreScope::CurrentUser, "My"),
            "/home/fulano/.local/share/quenlo/certstore/My");
  EXPECT_EQ(CertStore::FolderFor(StoreScope::LocalMachine, "My"), "/etc/quenlo/certstore/My");
  setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
}  // namespace quenlo::platform::certstore
