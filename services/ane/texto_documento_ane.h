#pragma once
// The one rule by which the endorsement reads a document file's bytes as
// text, whichever path reads it (the component's document list or the
// endorsement routine).
#include <string>
#include <string_view>

namespace quenlo {

// Valid UTF-8 (the usual form of CT-e and MDF-e files) is kept as it is;
// anything else is taken as Windows-1252 bytes, as older tools wrote them.
// Without this one rule a UTF-8 file read as Windows-1252 reaches the insurer
// with every accented letter encoded twice.
std::string TextoDoDocumento(std::string_view bytes);

}  // namespace quenlo
