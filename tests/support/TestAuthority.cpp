/*
 * Makes a self-signed authority certificate and key with openssl req in its own temporary folder.
 * It then issues server certificates: for each one it makes a key and a signing request, and signs
 * the request with the authority's key.
 */
#include "TestAuthority.h"

#include <vector>

#include "SigningKey.h"

namespace orvanel::test {

TestAuthority::TestAuthority(const std::string& commonName) {
  // The CA and keyCertSign extensions mark the certificate as an issuer. -nodes leaves the key
  // unencrypted, so later signing needs no passphrase.
  RunOpenssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", dir_ / "authority.key",
              "-out", CertificateFile(), "-days", "1", "-subj", "/CN=" + commonName, "-addext",
              "basicConstraints=critical,CA:TRUE", "-addext",
              "keyUsage=critical,keyCertSign,cRLSign"});
}

TlsIdentity TestAuthority::IssueServer(const std::string& dnsName) {
  // The counter gives each issued identity its own files: server1, server2, and so on.
  const std::string name = dir_ / ("server" + std::to_string(++issued_));
  // Windows' Schannel wants the usual server extensions, not only the name.
  WriteFile(name + ".ext",
            "subjectAltName=DNS:" + dnsName +
                "\nbasicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature,keyEncipherment\n"
                "extendedKeyUsage=serverAuth\n");
  RunOpenssl({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", name + ".key", "-out",
              name + ".csr", "-subj", "/CN=" + dnsName});
  // -CAcreateserial creates the authority's serial file on first use, so repeated issues need no
  // setup.
  RunOpenssl({"x509", "-req", "-in", name + ".csr", "-CA", CertificateFile(), "-CAkey",
              dir_ / "authority.key", "-CAcreateserial", "-days", "1", "-extfile", name + ".ext",
              "-out", name + ".pem"});
  return TlsIdentity{name + ".pem", name + ".key"};
}

}  // namespace orvanel::test
