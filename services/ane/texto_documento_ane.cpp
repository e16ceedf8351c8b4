/*
 * Every document file's bytes are turned into UTF-8 text by this one call.
 */
#include "services/ane/texto_documento_ane.h"

#include "platform/text/utf8.h"

namespace quenlo {

std::string TextoDoDocumento(std::string_view bytes) { return platform::Utf8OrCp1252ToUtf8(bytes); }

}  // namespace quenlo
