#pragma once
// Makes xsLibXml2 selectable in every TDFeSSL (TDFeSSLXmlSignLibXml2). Call
// once at start-up; calling again is harmless.
namespace quenlo {

void RegistrarAssinadorXmlLibXml2();

}  // namespace quenlo
