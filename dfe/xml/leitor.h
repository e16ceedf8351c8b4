#pragma once
// The text-search XML reader: finds groups and fields by plain text search on
// tag names, without building a tree. One text (`Arquivo`) at a time; each
// extraction stores its group per level, so callers read level by level.
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "dfe/xml/fisc_variant.h"
#include "dfe/xml/tipo_campo.h"

namespace quenlo {

class TLeitor {
 public:
  TLeitor();

  std::string Arquivo;  // the whole text being read
  std::string Grupo;    // the current group, searched by rCampo and rAtributo
  bool FloatIsIntString = false;

  // Arquivo := the file's lines, each followed by a line break. False when
  // the file can't be read.
  bool CarregarArquivo(const std::string& CaminhoArquivo);
  bool CarregarArquivo(std::istream& Stream);

  // The item-th group (1-based) from TagInicio through TagFim (TagInicio when
  // blank), taken from the group of level nivel-1; it becomes the group of
  // level nivel and the current Grupo. Empty when not found.
  std::string rExtrai(int nivel, std::string_view TagInicio, std::string_view TagFim = "",
                      int item = 1);
  // The content of the first TAG element of Grupo (tag names compared without
  // regard to case), converted by Tipo. Dates raise the platform's conversion
  // error when malformed; unsupported type codes raise platform::Exception.
  TFiscVariant rCampo(TFiscTipoCampo Tipo, std::string_view TAG, std::string_view TAGparada = "");
  std::string rCampoCNPJCPF(std::string_view TAGparada = "");
  // An attribute's value in Grupo, unescaped and trimmed; empty when absent.
  TFiscVariant rAtributo(std::string_view Atributo, std::string_view Tag = "");
  // 1-based position of the last SubStr in S, 0 when none.
  static int PosLast(std::string_view SubStr, std::string_view S);

  void GroupStore();
  // Grupo := the top of the stack (Arquivo when it is empty), popped when
  // ARemoveLast.
  void GroupRestore(bool ARemoveLast = true);

 private:
  std::vector<std::string> nivel_;
  std::vector<std::string> group_;
};

// Decodes the character references a reply may carry: the named ones the
// reader knows (&amp; &lt; &gt; &quot; &#39; &nbsp; accented letters and a
// few signs) and decimal or hexadecimal numeric references, into UTF-8.
// Unknown or malformed references stay as they are.
std::string DecodificarEntidades(std::string_view text);

}  // namespace quenlo
