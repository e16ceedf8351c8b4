/*
 * Digests, signs and verifies a stream's bytes with OpenSSL's EVP interface. Each operation
 * rewinds the stream, feeds it block by block to the EVP context, and turns any OpenSSL failure
 * into a CertStoreError with the failing step's name and error code. MdCtx frees the context even
 * when an exception leaves the block loop.
 */
#include "platform/certstore/stream_signature.h"

#include <memory>
#include <vector>

#include <openssl/err.h>
#include <openssl/evp.h>

#include "platform/certstore/openssl_init.h"

namespace quenlo::platform::certstore {

namespace {

constexpr std::size_t kBlock = 32768;

struct MdCtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

template <typename Update>
void ReadBlocks(std::istream& stream, Update update) {
  // Clearing first lets a stream already at its end be rewound and read again.
  stream.clear();
  stream.seekg(0);
  std::vector<char> block(kBlock);
  while (stream) {
    stream.read(block.data(), static_cast<std::streamsize>(block.size()));
    const auto got = stream.gcount();
    // A short last block sets failbit but its gcount is still positive, so it is fed before the
    // loop ends.
    if (got <= 0) break;
    update(block.data(), static_cast<std::size_t>(got));
  }
  // Leaves the stream usable after reaching its end.
  stream.clear();
}

// The error's code is taken before the text, which empties OpenSSL's queue.
[[noreturn]] void Fail(const char* step) {
  const unsigned long code = ERR_peek_last_error();
  throw CertStoreError(CertStoreFailure::Other, std::string(step) + ": " + LastOpenSSLError(),
                       code);
}

}  // namespace

const EVP_MD* DigestByName(const std::string& name) {
  // Providers are loaded first, so the digests they supply can be found by name.
  EnsureOpenSSL();
  const EVP_MD* md = EVP_get_digestbyname(name.c_str());
  return md;
}

std::string DigestStream(std::istream& stream, const EVP_MD* md) {
  MdCtx ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1) Fail("EVP_DigestInit");
  ReadBlocks(stream, [&](const char* data, std::size_t n) {
    if (EVP_DigestUpdate(ctx.get(), data, n) != 1) Fail("EVP_DigestUpdate");
  });
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (EVP_DigestFinal_ex(ctx.get(), out, &n) != 1) Fail("EVP_DigestFinal");
  return std::string(reinterpret_cast<char*>(out), n);
}

std::string SignStream(std::istream& stream, const EVP_MD* md, EVP_PKEY* key) {
  MdCtx ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, md, nullptr, key) != 1)
    Fail("EVP_DigestSignInit");
  ReadBlocks(stream, [&](const char* data, std::size_t n) {
    if (EVP_DigestSignUpdate(ctx.get(), data, n) != 1) Fail("EVP_DigestSignUpdate");
  });
  std::size_t size = 0;
  // The first call only reports the largest signature size; the second writes the signature and
  // may lower size.
  if (EVP_DigestSignFinal(ctx.get(), nullptr, &size) != 1) Fail("EVP_DigestSignFinal");
  std::string signature(size, '\0');
  if (EVP_DigestSignFinal(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &size) !=
      1)
    Fail("EVP_DigestSignFinal");
  signature.resize(size);
  return signature;
}

bool VerifyStream(std::istream& stream, const EVP_MD* md, EVP_PKEY* publicKey,
                  const std::string& signature) {
  MdCtx ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, md, nullptr, publicKey) != 1)
    Fail("EVP_DigestVerifyInit");
  ReadBlocks(stream, [&](const char* data, std::size_t n) {
    if (EVP_DigestVerifyUpdate(ctx.get(), data, n) != 1) Fail("EVP_DigestVerifyUpdate");
  });
  const int ok = EVP_DigestVerifyFinal(
      ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size());
  // A bad signature (0) and an error (negative) both give false, and the queue is emptied.
  ERR_clear_error();
  return ok == 1;
}

}  // namespace quenlo::platform::certstore
