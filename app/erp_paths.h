#pragma once
// Folders derived from the company folder the ERP passes on the command line.
// The ERP keeps each company in a folder whose name starts with "FIRMA" right
// under the ERP's root folder ("C:\SIS\FIRMA01"); the root folder is also the
// system folder. Texts stay as the ERP wrote them (backslashes and a drive
// letter, or a native path); platform::ToNativePath turns them into paths.
#include <string>
#include <string_view>

namespace quenlo {

// The company folder up to and including the separator ('\' or '/') that
// starts the "FIRMA" folder, found without regard to case: "C:\SIS\" for
// "C:\SIS\firma01". Empty when the folder has no such component.
std::string PastaRaizErp(std::string_view pastaEmpresa);

// The system folder: the root folder when the company folder is longer than
// two characters, else the "sis" folder of the program's drive ("C:\sis";
// every drive letter stands for the program's drive).
std::string PastaSistemaErp(std::string_view pastaEmpresa);

// `pasta` + `nome`, with one separator put between them when the folder is
// not empty and does not end with one (the separator the folder already
// uses, a backslash by default).
std::string JuntaPastaErp(std::string_view pasta, std::string_view nome);

// The company folder argument made absolute: a relative folder ("FIRMA01",
// "SIS/FIRMA01") is taken from `pastaAtual`, the working directory the ERP
// started the program in, so the root and system folders derived from it
// name real folders. Absolute paths, ERP paths with a drive letter or a
// leading backslash, and an empty argument stay as they are.
std::string PastaEmpresaAbsoluta(std::string_view argumento, std::string_view pastaAtual);

}  // namespace quenlo
