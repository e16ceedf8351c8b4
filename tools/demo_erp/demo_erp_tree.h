#pragma once
// A demo installation of the ERP and of the program, configured only through
// the files and tables a real installation holds, so that every operation
// runs against the demo services:
//
//   <pasta>/SIS/                  ERP root and system folder (TABRIX.INI)
//   <pasta>/SIS/FIRMA01/          the company: CONFIGKP.INI, tables, CT-e and MDF-e XML
//   <pasta>/SIS/certificados/     the company's PFX, named by DADOSSIS.CER_DIR
//   <pasta>/KP/Schemas/<family>/  schema folders on the program's drive
//   <pasta>/programa/             program folder: endpoint lists, QuenloREST.ini, ca/
//   <pasta>/certstore/            certificate store (CurrentUser/My: the company's certificate)
//   <pasta>/pki/                  the demo authority and the services' identity (not the ERP's)
//
// Run the program with QUENLO_DRIVE=<pasta>, QUENLO_PROGRAM_DIR=<pasta>/programa
// and QUENLO_CERTSTORE=<pasta>/certstore (see `VariaveisAmbiente`).
#include <string>
#include <utility>
#include <vector>

#include "platform/text/datetime.h"
#include "tools/demo_erp/demo_pki.h"

namespace quenlo::demo {

// Which insurer the company's DADOS2 row selects, with its credentials.
enum class SeguradoraDemo { ATM, ELT, PortoSeguro };

struct OpcoesArvoreDemo {
  std::string pasta;          // created when missing; existing tables are replaced
  std::string nomeRaiz = "SIS";  // the ERP root's folder name under `pasta`
  // "https://127.0.0.1:<port>" and "http://127.0.0.1:<port>" of the demo
  // services; empty: no endpoint files, the program's own lists apply.
  std::string baseHttps;
  std::string baseHttp;
  std::string pastaSchemas;   // the project's data/schemas; empty: the source tree's
  SeguradoraDemo seguradora = SeguradoraDemo::ATM;
};

struct ArvoreErp {
  std::string drive;       // <pasta>: QUENLO_DRIVE
  std::string raiz;        // <pasta>/SIS
  std::string empresa;     // <pasta>/SIS/FIRMA01: argument 1 of the program
  std::string programa;    // QUENLO_PROGRAM_DIR
  std::string certstore;   // QUENLO_CERTSTORE
  PkiDemo pki;
  std::string pfxEmpresa;  // where the company's PFX was placed
};

// Guide 1's due date on a tree made `hoje`: the 10th, two months ahead, so
// never in the month the guide is sent in.
platform::DateTime VencimentoEmOutroMes(platform::DateTime hoje);

// The folder layout of a tree made in `pasta` (nothing is written).
ArvoreErp LayoutArvoreDemo(const std::string& pasta, const std::string& nomeRaiz = "SIS");

// Only the certificates (the services need them before the tree knows their
// addresses). Raises platform::Exception on failure.
PkiDemo CriaPkiArvoreDemo(const std::string& pasta);

// The whole tree (the certificates when missing). Raises platform::Exception
// when a file can't be written.
ArvoreErp CriaArvoreErpDemo(const OpcoesArvoreDemo& opcoes);
// The tree with its ERP root at `raiz` and the other folders beside it,
// without endpoint files.
ArvoreErp CriaArvoreErpDemo(const std::string& raiz);

// Rewrites the company's DADOS2 row for `seguradora`, as the ERP does when the
// user picks another insurer.
void TrocaSeguradoraDemo(const ArvoreErp& arvore, SeguradoraDemo seguradora);

// NAME=value pairs the program needs to run on the tree.
std::vector<std::pair<std::string, std::string>> VariaveisAmbiente(const ArvoreErp& arvore);

}  // namespace quenlo::demo
