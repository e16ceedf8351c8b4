/*
 * Registers a factory under xsLibXml2 that builds a TDFeSSLXmlSignLibXml2 bound to the requesting
 * TDFeSSL.
 */
#include "dfe/ssl/registrar_assinador_xml_libxml2.h"

#include <memory>

#include "dfe/ssl/dfe_ssl.h"
#include "dfe/ssl/dfe_ssl_xml_sign_libxml2.h"

namespace quenlo {

void RegistrarAssinadorXmlLibXml2() {
  TDFeSSL::RegistrarXmlSignClass(
      xsLibXml2, [](TDFeSSL& ssl) -> std::unique_ptr<TDFeSSLXmlSignClass> {
        return std::make_unique<TDFeSSLXmlSignLibXml2>(ssl);
      });
}

}  // namespace quenlo
