/*
 * Tests GerarCiotWrapper, which runs the CIOT generator program in that program's own folder. It
 * passes "gerar", the identifier reduced to its digits and the DLL path, and returns the digits
 * the program printed. A shell script stands in for the generator, writing its arguments and
 * working folder to files beside itself. Failures come as platform::Exception with messages that
 * quote the program's output. Empty paths are looked up under the program folder.
 */
#include "app/rest/gerador_ciot.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/error.h"
#include "tests/app/rest/program_folder_override.h"
#include "tests/support/temp_dir.h"

namespace quenlo {
namespace {

using testing::ProgramFolderOverride;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// A stand-in for the generator program: records its arguments and current
// folder beside itself, then prints and exits as told.
void EscreveGerador(const std::string& caminho, const std::string& corpo) {
  // Each argument is written in brackets to args.txt, so blanks and empty arguments stay visible.
  // The working folder goes to cwd.txt before the case's own body runs.
  WriteFileBytes(caminho,
                 "#!/bin/sh\n"
                 "d=$(dirname \"$0\")\n"
                 "for a in \"$@\"; do printf '[%s]' \"$a\"; done > \"$d/args.txt\"\n"
                 "pwd > \"$d/cwd.txt\"\n" +
                     corpo);
  ::chmod(caminho.c_str(), 0755);
}

// Returns the exception text, so the cases can compare whole messages. "(no failure)" makes an
// unexpected success show up in the comparison.
std::string Falha(const std::string& identificador, const std::string& wrapper,
                  const std::string& dll) {
  try {
    GerarCiotWrapper(identificador, wrapper, dll);
  } catch (const platform::Exception& e) {
    return e.what();
  }
  return "(no failure)";
}

TEST(GerarCiotWrapper, RunsTheGeneratorAndKeepsTheDigitsOfItsOutput) {
  struct Caso {
    const char* corpo;
    std::string ciot;
  };
  const Caso casos[] = {
      {"printf 'CIOT: 123456789012\\n'\n", "123456789012"},
      {"echo '  000111222333  '\n", "000111222333"},
      // A generator that reports on standard error only is still heard.
      {"echo 'gerado 987654321098' >&2\n", "987654321098"},
  };
  for (const Caso& caso : casos) {
    TempDir pasta;
    EscreveGerador(pasta / "WrapperCIOT.exe", caso.corpo);
    WriteFileBytes(pasta / "GeradorCIOTShared.dll", "lib");
    // " 12.345.678/0001-95 " reaches the generator as 12345678000195: the blanks, dots, slash and
    // dash are all dropped.
    EXPECT_EQ(GerarCiotWrapper(" 12.345.678/0001-95 ", pasta / "WrapperCIOT.exe",
                               pasta / "GeradorCIOTShared.dll"),
              caso.ciot)
        << caso.corpo;
    EXPECT_EQ(ReadFileBytes(pasta / "args.txt"),
              "[gerar][12345678000195][" + (pasta / "GeradorCIOTShared.dll") + "]");
    EXPECT_EQ(ReadFileBytes(pasta / "cwd.txt"), pasta.Path() + "\n");
  }
}

TEST(GerarCiotWrapper, GeneratorFailuresQuoteWhatItPrinted) {
  struct Caso {
    const char* corpo;
    std::string mensagem;
  };
  // A nonzero exit quotes its code and output. A zero exit without digits gets the other message,
  // even when the output is empty.
  const Caso casos[] = {
      {"echo 'CNPJ 123 recusado'\nexit 3\n",
       "Falha ao gerar CIOT pelo wrapper. Codigo: 3. Retorno: CNPJ 123 recusado"},
      {"echo 'sem numero hoje'\n",
       "Wrapper executou, mas nao retornou um CIOT numerico. Retorno: sem numero hoje"},
      {"exit 0\n", "Wrapper executou, mas nao retornou um CIOT numerico. Retorno: "},
  };
  for (const Caso& caso : casos) {
    TempDir pasta;
    EscreveGerador(pasta / "WrapperCIOT.exe", caso.corpo);
    WriteFileBytes(pasta / "g.dll", "lib");
    EXPECT_EQ(Falha("1", pasta / "WrapperCIOT.exe", pasta / "g.dll"), caso.mensagem) << caso.corpo;
  }
}

// The default wrapper is looked for first beside the program and then in WrapperCIOT/publish. The
// DLL is looked for in "Gerador CIOT ANTT", and only after a wrapper has been found.
TEST(GerarCiotWrapper, EmptyPathsMeanTheProgramFoldersFiles) {
  TempDir pasta;
  ProgramFolderOverride programa(pasta.Path());
  // Neither default wrapper exists: the message names the second place tried.
  EXPECT_EQ(Falha("1", "", ""), "Wrapper CIOT nao encontrado: " + pasta.Path() +
                                    "/WrapperCIOT/publish/WrapperCIOT.exe");

  std::filesystem::create_directories(pasta / "WrapperCIOT/publish");
  EscreveGerador(pasta / "WrapperCIOT/publish/WrapperCIOT.exe", "echo 42\n");
  EXPECT_EQ(Falha("1", "", ""), "DLL do gerador CIOT nao encontrada: " + pasta.Path() +
                                    "/Gerador CIOT ANTT/GeradorCIOTShared.dll");

  std::filesystem::create_directories(pasta / "Gerador CIOT ANTT");
  WriteFileBytes(pasta / "Gerador CIOT ANTT/GeradorCIOTShared.dll", "lib");
  EXPECT_EQ(GerarCiotWrapper("1", "", ""), "42");
  EXPECT_EQ(ReadFileBytes(pasta / "WrapperCIOT/publish/args.txt"),
            "[gerar][1][" + pasta.Path() + "/Gerador CIOT ANTT/GeradorCIOTShared.dll]");

  // The wrapper beside the program wins over the publish folder.
  EscreveGerador(pasta / "WrapperCIOT.exe", "echo 77\n");
  EXPECT_EQ(GerarCiotWrapper("1", "", ""), "77");
}

// The wrapper is checked before the DLL, so a missing wrapper is reported even when the DLL is
// missing too.
TEST(GerarCiotWrapper, GivenPathsThatDontExistAreNamed) {
  TempDir pasta;
  EscreveGerador(pasta / "w.exe", "echo 1\n");
  EXPECT_EQ(Falha("1", pasta / "nada.exe", pasta / "g.dll"),
            "Wrapper CIOT nao encontrado: " + (pasta / "nada.exe"));
  EXPECT_EQ(Falha("1", pasta / "w.exe", pasta / "g.dll"),
            "DLL do gerador CIOT nao encontrada: " + (pasta / "g.dll"));
}

}  // namespace
}  // namespace quenlo
