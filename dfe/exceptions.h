#pragma once
// The framework's exception family. Every fiscal component adds one subclass
// of EFiscDFeException of its own.
#include <string>

#include "platform/error.h"

namespace quenlo {

class EFiscException : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

class EFiscDFeException : public EFiscException {
 public:
  explicit EFiscDFeException(const std::string& message) : EFiscException(message) {}
  // The second constructor of the family; the number is not used.
  EFiscDFeException(const std::string& message, int /*dummy*/) : EFiscException(message) {}
  static EFiscDFeException CreateDef(const std::string& message, int dummy = 0) {
    return EFiscDFeException(message, dummy);
  }
};

// A send that ended with the socket time-out code 10060.
class EFiscDFeExceptionTimeOut : public EFiscDFeException {
 public:
  using EFiscDFeException::EFiscDFeException;
};

// A certificate whose private key cannot be exported.
class EFiscDFeExceptionNoPrivateKey : public EFiscDFeException {
 public:
  using EFiscDFeException::EFiscDFeException;
};

}  // namespace quenlo
