/*
 * Declares the enumerations used across the framework; the static_asserts at the end pin selected
 * ordinals, so inserting or removing a value ahead of one of them stops the build.
 */
#pragma once
// The framework's shared enumerations. Their ordinal order is stored in
// configuration INI files, so a value's position must never change.
#include <string>

namespace quenlo {

enum TFiscTipoAmbiente { taProducao, taHomologacao };

enum TFiscTipoEmissao {
  teNormal, teContingencia, teSCAN, teDPEC, teFSDA, teSVCAN, teSVCRS, teSVCSP, teOffLine
};

enum TSSLLib { libNone, libOpenSSL, libCapicom, libCapicomNativoSoap, libWinCrypt, libCustom };

enum TSSLCryptLib { cryNone, cryOpenSSL, cryCapicom, cryWinCrypt };

enum TSSLHttpLib { httpNone, httpWinINet, httpWinHttp, httpOpenSSL, httpIndy };

enum TSSLXmlSignLib { xsNone, xsXmlSec, xsMsXml, xsMsXmlCapicom, xsLibXml2 };

enum TSSLTipoCertificado { tpcDesconhecido, tpcA1, tpcA3 };

enum TSSLDgst {
  dgstMD2, dgstMD4, dgstMD5, dgstRMD160, dgstSHA, dgstSHA1, dgstSHA256, dgstSHA512
};

enum TSSLHashOutput { outHexa, outBase64, outBinary };

enum TSSLStoreLocation {
  slMemory, slLocalMachine, slCurrentUser, slActiveDirectory, slSmartCard
};

enum TSSLType {
  LT_all, LT_SSLv2, LT_SSLv3, LT_TLSv1, LT_TLSv1_1, LT_TLSv1_2, LT_TLSv1_3, LT_SSHv2
};

// INI files store these ordinals.
static_assert(taHomologacao == 1);
// Also keeps the emissão tables in dfe/enum_conversion.cpp aligned: teOffLine is their ninth
// entry, code "9".
static_assert(teOffLine == 8);
// An insertion or removal ahead of a pinned value shifts it and fails here; swapping two unpinned
// values ahead of it does not.
static_assert(libWinCrypt == 4 && libCustom == 5);
static_assert(cryWinCrypt == 3);
static_assert(httpWinHttp == 2 && httpIndy == 4);
static_assert(xsLibXml2 == 4);
static_assert(dgstSHA256 == 6 && dgstSHA512 == 7);
static_assert(slCurrentUser == 2 && slSmartCard == 4);
static_assert(LT_TLSv1_2 == 5 && LT_SSHv2 == 7);

}  // namespace quenlo
