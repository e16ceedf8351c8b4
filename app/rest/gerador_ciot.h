#pragma once
// The external CIOT number generator: a separate program ("WrapperCIOT.exe")
// that loads the generator library and prints a new CIOT number. The ANTT
// declaration calls it when the operation row has no number yet.
#include <cstdint>
#include <string>
#include <vector>

namespace quenlo {

struct SaidaExecucao {
  std::uint32_t codigoSaida = 0xFFFFFFFFu;
  std::string saida;  // standard output and error, UTF-8, blanks and line breaks trimmed
};

// Runs the program `argumentos[0]` with those arguments in `pastaTrabalho`,
// hidden, capturing standard output and error; waits without a time limit.
// Raises platform::ProcessError with the system's text when it can't start it.
// The arguments go to the program as they are (no command line to re-parse),
// so paths with blanks or quotes can't split or inject arguments.
SaidaExecucao ExecutarCapturandoSaida(const std::vector<std::string>& argumentos,
                                      const std::string& pastaTrabalho);

// Runs `wrapper gerar <digits of identificador> <biblioteca>` and returns the
// CIOT number, digits only. Empty paths mean the default files in the program
// folder ("WrapperCIOT.exe", else "WrapperCIOT/publish/WrapperCIOT.exe";
// "Gerador CIOT ANTT/GeradorCIOTShared.dll"); relative paths are taken from the
// current folder. Raises platform::Exception with "Wrapper CIOT nao
// encontrado: ...", "DLL do gerador CIOT nao encontrada: ...", "Falha ao gerar
// CIOT pelo wrapper. Codigo: N. Retorno: ..." or "Wrapper executou, mas nao
// retornou um CIOT numerico. Retorno: ...".
std::string GerarCiotWrapper(const std::string& identificador, const std::string& caminhoWrapper,
                             const std::string& caminhoDll);

}  // namespace quenlo
