#pragma once
// A small ERP tree for demonstrations and tests: a root folder with
// TABRIX.INI and the company folder FIRMA01 with CONFIGKP.INI and every
// table the operations read, with structural CDX indexes and a few rows.
#include <string>

namespace quenlo::demo {

struct ArvoreErp {
  std::string raiz;     // the ERP root (native path)
  std::string empresa;  // raiz + "/FIRMA01"
};

// Creates the tree under `raiz` (created when missing; existing tables are
// replaced). Raises platform::Exception when a file can't be written.
ArvoreErp CriaArvoreErpDemo(const std::string& raiz);

}  // namespace quenlo::demo
