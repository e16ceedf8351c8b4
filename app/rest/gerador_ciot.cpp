/*
 * Runs the external CIOT generator as a child process and turns its output into a CIOT number.
 * GerarCiotWrapper resolves the wrapper and library paths, using defaults under the program folder
 * or making given relative paths absolute from the current folder. It checks that both files exist
 * and runs the wrapper in the wrapper's own folder through ExecutarCapturandoSaida. The result is
 * accepted only when the exit code is zero and the output contains at least one digit.
 */
#include "app/rest/gerador_ciot.h"

#include <filesystem>

#include "platform/error.h"
#include "platform/path/path.h"
#include "platform/process/child_process.h"
#include "platform/text/ascii.h"

namespace quenlo {

namespace {

std::string Absoluto(const std::string& caminho) {
  const std::filesystem::path p(caminho);
  // std::filesystem::absolute resolves a relative path against the current working directory, not
  // the program folder.
  if (p.is_absolute()) return caminho;
  return std::filesystem::absolute(p).string();
}

std::string CaminhoWrapper(const std::string& informado, const std::string& pastaPrograma) {
  std::string caminho = platform::Trim(informado);
  if (caminho.empty()) {
    caminho = platform::JoinPath(pastaPrograma, "WrapperCIOT.exe");
    // The program folder's own WrapperCIOT.exe is preferred. The publish subfolder is tried only
    // when it is missing, and the caller then checks whether that second path exists.
    if (!platform::FileExists(caminho))
      caminho = platform::JoinPath(pastaPrograma, "WrapperCIOT\\publish\\WrapperCIOT.exe");
  } else {
    // A given path is only converted to native form; no other location is searched for it.
    caminho = platform::ToNativePath(caminho);
  }
  return Absoluto(caminho);
}

std::string CaminhoDll(const std::string& informado, const std::string& pastaPrograma) {
  std::string caminho = platform::Trim(informado);
  caminho = caminho.empty()
                ? platform::JoinPath(pastaPrograma, "Gerador CIOT ANTT\\GeradorCIOTShared.dll")
                : platform::ToNativePath(caminho);
  return Absoluto(caminho);
}

}  // namespace

SaidaExecucao ExecutarCapturandoSaida(const std::vector<std::string>& argumentos,
                                      const std::string& pastaTrabalho) {
  const platform::ProcessOutput execucao = platform::RunCapturingOutput(argumentos, pastaTrabalho);
  SaidaExecucao resultado;
  resultado.codigoSaida = execucao.exitCode;
  resultado.saida = platform::Trim(execucao.output);
  return resultado;
}

std::string GerarCiotWrapper(const std::string& identificador, const std::string& caminhoWrapper,
                             const std::string& caminhoDll) {
  const std::string pastaPrograma = platform::ProgramFolder();

  std::string wrapper = CaminhoWrapper(caminhoWrapper, pastaPrograma);
  if (!platform::FileExists(wrapper))
    throw platform::Exception("Wrapper CIOT nao encontrado: " + wrapper);
  wrapper = platform::ResolveCase(wrapper);

  std::string dll = CaminhoDll(caminhoDll, pastaPrograma);
  if (!platform::FileExists(dll))
    throw platform::Exception("DLL do gerador CIOT nao encontrada: " + dll);
  dll = platform::ResolveCase(dll);

  // Only the identifier's digits are passed. For example, " 12.345.678/0001-90 " gives
  // "12345678000190", and an identifier with no digits passes an empty argument.
  const std::string argumento = platform::OnlyDigits(platform::Trim(identificador));
  const SaidaExecucao execucao = ExecutarCapturandoSaida(
      {wrapper, "gerar", argumento, dll}, platform::ExtractFileDir(wrapper));

  // A non-zero exit fails with the captured output. A program that couldn't be started has already
  // raised from ExecutarCapturandoSaida.
  if (execucao.codigoSaida != 0) {
    throw platform::Exception("Falha ao gerar CIOT pelo wrapper. Codigo: " +
                              std::to_string(execucao.codigoSaida) +
                              ". Retorno: " + execucao.saida);
  }
  // Every non-digit in the output is dropped, so "CIOT: 123" yields "123". Digits from any other
  // text in the output would be joined in too.
  std::string ciot = platform::OnlyDigits(execucao.saida);
  if (ciot.empty()) {
    throw platform::Exception("Wrapper executou, mas nao retornou um CIOT numerico. Retorno: " +
                              execucao.saida);
  }
  return ciot;
}

}  // namespace quenlo
