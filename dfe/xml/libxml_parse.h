#pragma once
// The one way this program hands text to libxml2: the library is initialised
// once per process, and every parse forbids network access, DTD loading and
// entity substitution for that call only (no global parser setting changes).
#include <libxml/tree.h>

#include <string>
#include <string_view>

namespace quenlo {

// Initialises libxml2 once per process; safe to call from any thread.
void GarantirLibXml2();

// The parse options every reply and file is read with.
int OpcoesDeLeituraSeguras();

// Parses a document held in memory (its own XML declaration governs the
// encoding). Null on failure, with libxml2's message (trimmed) in `erro`.
xmlDocPtr LerXmlSeguro(std::string_view texto, std::string& erro);
// Same for a file.
xmlDocPtr LerArquivoXmlSeguro(const std::string& caminho, std::string& erro);

}  // namespace quenlo
