#pragma once
// Two-phase construction of the framework's objects.
//
// A fiscal component asks its subclass, while it is being built, for its
// configuration, its namespace and its own Clear; a configuration asks for its
// sections. C++ does not dispatch virtual calls to a subclass from a base
// constructor, so every such class is built in two steps:
//
//   auto gnre = Criar<TFiscGNRE>(args...);   // constructor, then Inicializar()
//
// The constructor only sets plain fields. Inicializar() is public, not
// virtual, defined by the base class, and calls the virtual hooks once the
// whole object exists; it runs once (a second call does nothing). Components
// (TFiscDFe), configurations (TConfiguracoes) and services (TDFeWebService)
// are all made this way; a subclass adds its own set-up by overriding the
// hooks, never by defining another Inicializar.
#include <memory>
#include <utility>

namespace quenlo {

template <typename T, typename... Args>
std::unique_ptr<T> Criar(Args&&... args) {
  auto objeto = std::make_unique<T>(std::forward<Args>(args)...);
  objeto->Inicializar();
  return objeto;
}

}  // namespace quenlo
