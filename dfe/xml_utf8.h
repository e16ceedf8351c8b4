#pragma once
// How saved and sent XML becomes UTF-8 XML with one declaration in front.
// Inside the program every text is UTF-8 already, so only the declaration
// changes; the rules decide which declaration the bytes carry.
#include <string>
#include <string_view>

namespace quenlo {

inline constexpr std::string_view kDeclaracaoXmlUtf8 = R"(<?xml version="1.0" encoding="UTF-8"?>)";

// True when the first 50 characters, in lower case, hold "encoding" with
// "utf-8" somewhere after it.
bool XmlDeclaraUtf8(std::string_view xml);

// Removes the first "<?" ... "?>" block when the text begins with it (after
// blanks); other processing instructions further in are left alone.
std::string RemoverDeclaracaoXml(std::string_view xml);

// A text that declares UTF-8 stays byte for byte; any other loses its own
// declaration and gets the UTF-8 one in front. Never two declarations.
std::string ConverterParaXmlUtf8(std::string_view xml);

}  // namespace quenlo
