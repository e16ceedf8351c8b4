// fuzz-link: dfe
// Feeds arbitrary replies to the text-search reader: extraction at several
// levels, every field type and attribute reads. Conversion errors are the
// reader's documented answer to bad dates; anything else is a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dfe/xml/leitor.h"
#include "platform/error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  // The first bytes choose tags and item numbers; the rest is the reply.
  const std::size_t split = input.find('\n');
  const std::string tags = split == std::string::npos ? std::string("a") : input.substr(0, split);
  quenlo::TLeitor leitor;
  leitor.Arquivo = split == std::string::npos ? input : input.substr(split + 1);
  leitor.FloatIsIntString = size % 2 == 1;
  const std::string tag = tags.substr(0, tags.find('|'));
  const std::string other = tags.find('|') == std::string::npos ? tag : tags.substr(tags.find('|') + 1);
  for (int level = 1; level <= 3; ++level) {
    leitor.rExtrai(level, tag, level == 2 ? other : "", 1 + static_cast<int>(size % 3));
    for (int tipo = quenlo::tcStr; tipo <= quenlo::tcDatBol; ++tipo) {
      try {
        leitor.rCampo(static_cast<quenlo::TFiscTipoCampo>(tipo), other, level == 3 ? tag : "");
      } catch (const quenlo::platform::Exception&) {
      }
    }
    leitor.rAtributo(other, tag);
    leitor.rAtributo(other + "=", "");
    leitor.rCampoCNPJCPF(tag);
    leitor.GroupStore();
  }
  leitor.GroupRestore(true);
  quenlo::TLeitor::PosLast(tag, leitor.Arquivo);
  quenlo::DecodificarEntidades(leitor.Arquivo);
  return 0;
}
