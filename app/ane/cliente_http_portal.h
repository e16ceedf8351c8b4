#pragma once
// The portal's HTTP client: POSTs multipart forms over HTTP(S) and keeps a
// cookie store whose cookies go with every request to their origin.
#include <memory>
#include <string>

#include "app/ane/cookies_portal.h"
#include "app/ane/formulario_multipart.h"

namespace quenlo {

class TClienteHttpPortal {
 public:
  // POSTs the form with its own content type and returns the reply text.
  // Network and TLS failures, and replies with status 400 or above, raise
  // platform::Exception.
  std::string Post(const std::string& url, const TFormularioMultipart& formulario);

  bool AllowCookies() const { return allowCookies_; }
  void SetAllowCookies(bool valor) { allowCookies_ = valor; }
  // Replaces the store by a new, empty one.
  void NovoCookieManager() { cookies_ = TCookiesPortal{}; }
  TCookiesPortal& CookieManager() { return cookies_; }

 private:
  bool allowCookies_ = true;
  TCookiesPortal cookies_;
};

}  // namespace quenlo
