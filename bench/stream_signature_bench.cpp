// Digests and signatures of documents the size fiscal components sign and
// hash (a few kilobytes to a megabyte), read in 32768-byte blocks.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include <openssl/evp.h>
#include <openssl/rsa.h>

#include "platform/certstore/openssl_init.h"
#include "platform/certstore/stream_signature.h"

namespace {

using namespace quenlo::platform::certstore;

EVP_PKEY* Key() {
  static EVP_PKEY* key = [] {
    EnsureOpenSSL();
    return EVP_RSA_gen(2048);
  }();
  return key;
}

void BM_DigestSha256(benchmark::State& state) {
  std::istringstream stream(std::string(static_cast<std::size_t>(state.range(0)), 'x'));
  const EVP_MD* md = DigestByName("sha256");
  for (auto _ : state) benchmark::DoNotOptimize(DigestStream(stream, md));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DigestSha256)->Arg(4 << 10)->Arg(1 << 20);

void BM_SignSha256Rsa2048(benchmark::State& state) {
  std::istringstream stream(std::string(static_cast<std::size_t>(state.range(0)), 'x'));
  const EVP_MD* md = DigestByName("sha256");
  EVP_PKEY* key = Key();
  for (auto _ : state) benchmark::DoNotOptimize(SignStream(stream, md, key));
}
BENCHMARK(BM_SignSha256Rsa2048)->Arg(4 << 10)->Arg(1 << 20);

}  // namespace
