/*
 * Declares one registration function per service and two inline groupings of them: five services
 * go on the HTTPS server and only the picture service goes on the plain HTTP server.
 */
#pragma once
// Registration of every demo service on its server.
#include <httplib.h>

namespace quenlo::demo {

void RegistrarGnre(httplib::Server& servidor);
void RegistrarGtin(httplib::Server& servidor);
void RegistrarAverbacao(httplib::Server& servidor);
void RegistrarCiot(httplib::Server& servidor);
void RegistrarClassTrib(httplib::Server& servidor);
void RegistrarImagens(httplib::Server& servidor);

inline void RegistrarServicosHttps(httplib::Server& servidor) {
  RegistrarGnre(servidor);
  RegistrarGtin(servidor);
  RegistrarAverbacao(servidor);
  RegistrarCiot(servidor);
  RegistrarClassTrib(servidor);
}

inline void RegistrarServicosHttp(httplib::Server& servidor) { RegistrarImagens(servidor); }

}  // namespace quenlo::demo
