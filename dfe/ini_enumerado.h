#pragma once
// Enumerations are stored in configuration INI files as ordinal numbers. A
// number outside the enumeration is refused instead of being taken as some
// value (an unknown environment must never become production).
#include <string>
#include <string_view>

#include "dfe/exceptions.h"
#include "platform/ini/ini_file.h"

namespace quenlo {

// The stored ordinal as E (0..ultimo), or `atual` when the key is missing.
// Raises EFiscDFeException "Valor inválido na configuração [secao] chave: n".
template <typename E>
E LerEnumeradoIni(const platform::IniFile& ini, std::string_view secao, std::string_view chave,
                  E atual, E ultimo) {
  const int n = ini.ReadInteger(secao, chave, static_cast<int>(atual));
  if (n < 0 || n > static_cast<int>(ultimo))
    throw EFiscDFeException("Valor inválido na configuração [" + std::string(secao) + "] " +
                            std::string(chave) + ": " + ini.ReadString(secao, chave, ""));
  return static_cast<E>(n);
}

}  // namespace quenlo
