#pragma once
// A small fiscal component for the framework's tests: its own model name and,
// optionally, a schema name for a service.
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "dfe/criar.h"
#include "dfe/fisc_dfe.h"

namespace quenlo::testing {

class TComponenteTeste : public TFiscDFe {
 public:
  std::map<std::string, std::string> schemas;  // service -> schema name
  std::string GetNomeModeloDFe() override { return "Teste"; }
  std::string GetNameSpaceURI() override { return "http://www.teste.invalid/ns"; }
  std::string ObterNomeSchema(const std::string& servico) override {
    auto it = schemas.find(servico);
    return it == schemas.end() ? std::string() : it->second;
  }
};

// Sets an environment variable for one scope.
class EnvVar {
 public:
  EnvVar(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~EnvVar() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace quenlo::testing
