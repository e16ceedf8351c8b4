#pragma once
// The reply XML files saved for display in the "XML Resposta" page.
#include <string>
#include <string_view>

#include "platform/text/datetime.h"

namespace quenlo {

// Only letters, digits, '.', '-' and '_' of a name piece that comes from a
// remote reply (a protocol number), so it can't leave the folder or break
// the file name.
std::string ParteSeguraDeNomeArquivo(std::string_view texto);

// The text as it is saved: unchanged when its first 50 characters (any case)
// hold "encoding" followed later by "utf-8"; else without its own XML
// declaration and behind <?xml version="1.0" encoding="UTF-8"?>.
std::string XmlRespostaComDeclaracao(std::string_view retWS);

// Saves the reply as folder + "yyyymmddhhnnss_" + protocol + "-" + name +
// ".xml" (UTF-8, replacing an earlier file, no line break added) and returns
// the native path. Raises platform::Exception when the file can't be written.
std::string GravaXmlResposta(std::string_view pasta, std::string_view protocolo, std::string_view arqResp,
                             std::string_view retWS, platform::DateTime agora);

// The XML indented for reading; the text unchanged when it is not
// well-formed.
std::string XmlIndentado(std::string_view xml);

}  // namespace quenlo
