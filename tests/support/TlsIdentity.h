// What a TLS site presents: its certificate (PEM, the chain up to but without the
// authority) and the certificate's private key (PEM).
#pragma once

#include <string>

namespace orvanel::test {

struct TlsIdentity {
  std::string certificateFile;
  std::string keyFile;
};

}  // namespace orvanel::test
