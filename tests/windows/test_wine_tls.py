"""HTTPS under Wine: Orvanel.exe -i fetches the data version (a text), downloads the
catalogue through the update dialog and sends its install report, all from a loopback
site that speaks only TLS. With the CA-file setting naming the test's authority, a site
certified by it serves every request; a site certified by an authority that nothing
trusts gets no request at all and changes nothing. (Without a CA file, Wine's Schannel
takes any certificate, where Windows checks it against its store; with one, libcurl
checks the chain itself, which is what fails closed here.)"""
import os
import ssl
import subprocess
import sys
import threading
import unittest

from winetest import FIXTURES_DIR, LoopbackSite, WineTestCase


def openssl(*arguments):
    result = subprocess.run(["openssl"] + list(arguments), capture_output=True, text=True)
    if result.returncode != 0:
        raise AssertionError(f"openssl {arguments[0]} failed: {result.stderr}")


class Authority:
    """A certificate authority of the test's own, made with the openssl tool."""

    def __init__(self, folder, name):
        os.makedirs(folder, exist_ok=True)
        self.folder = folder
        self.certificate = os.path.join(folder, "authority.pem")
        self.key = os.path.join(folder, "authority.key")
        openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", self.key,
                "-out", self.certificate, "-days", "1", "-subj", f"/CN={name}",
                "-addext", "basicConstraints=critical,CA:TRUE",
                "-addext", "keyUsage=critical,keyCertSign,cRLSign")

    def issue(self, dns_name):
        """A certificate and key for a server called dns_name; their files."""
        stem = os.path.join(self.folder, dns_name)
        with open(stem + ".ext", "w") as file:
            file.write(f"subjectAltName=DNS:{dns_name}\nbasicConstraints=CA:FALSE\n"
                       "keyUsage=critical,digitalSignature,keyEncipherment\n"
                       "extendedKeyUsage=serverAuth\n")
        openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", stem + ".key",
                "-out", stem + ".csr", "-subj", f"/CN={dns_name}")
        openssl("x509", "-req", "-in", stem + ".csr", "-CA", self.certificate, "-CAkey",
                self.key, "-CAcreateserial", "-days", "1", "-extfile", stem + ".ext",
                "-out", stem + ".pem")
        return stem + ".pem", stem + ".key"


class TlsSite(LoopbackSite):
    """The loopback site behind TLS with the given certificate, as
    https://localhost:<port>; counts the connections it accepted, so that a test can
    tell a refused certificate from a request never made."""

    def __init__(self, files, certificate, key):
        super().__init__(files)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(certificate, key)
        self.connections = 0
        accept = self.server.get_request
        site = self

        def get_request():
            connection, address = accept()
            with site.lock:
                site.connections += 1
            connection.settimeout(20)
            try:
                return context.wrap_socket(connection, server_side=True), address
            except OSError:
                connection.close()
                raise  # the server drops this connection and goes on

        self.server.get_request = get_request
        self.base = f"https://localhost:{self.server.server_address[1]}"

    def accepted(self):
        with self.lock:
            return self.connections


class TlsUnderWineTest(WineTestCase):
    prefix_name = "tls"

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        keys = os.path.join(cls.wine.root, "keys")
        cls.trusted = Authority(os.path.join(keys, "trusted"), "Orvanel Test Authority")
        cls.unknown = Authority(os.path.join(keys, "unknown"), "Unknown Authority")
        with open(os.path.join(FIXTURES_DIR, "extensions.txt"), "rb") as file:
            cls.catalogue = file.read() + b"orvtls\r\n"
        cls.data_folder = os.path.join(cls.wine.appdata(), "Orvanel")
        os.makedirs(cls.data_folder)

    def install_against(self, site):
        """Runs Orvanel.exe -i with both sites at `site` and the CA-file setting naming
        the trusted authority; its exit code. The settings are given in the
        environment and, for a copy that takes only the administrator's, in
        HKLM\\SOFTWARE\\Orvanel."""
        settings = {"info_site": site.base, "download_site": site.base,
                    "ca_file": self.wine.windows_path(self.trusted.certificate)}
        for name, value in settings.items():
            result = self.wine.run(["reg", "add", "HKLM\\SOFTWARE\\Orvanel", "/v", name,
                                    "/t", "REG_SZ", "/d", value, "/f"])
            self.assertEqual(result.returncode, 0, result.stderr)
        environment = {"ORVANEL_" + name.upper(): value for name, value in settings.items()}
        with open(os.path.join(self.data_folder, "data_version.txt"), "w") as file:
            file.write("3\n")
        with open(os.path.join(self.data_folder, "extensions.txt"), "wb") as file:
            file.write(b"earlier\r\n")
        return self.wine.run([self.orvanel, "-i"], timeout=180, env=environment).returncode

    def data_files(self):
        contents = {}
        for name in sorted(os.listdir(self.data_folder)):
            with open(os.path.join(self.data_folder, name), "rb") as file:
                contents[name] = file.read()
        return contents

    def serve(self, authority):
        certificate, key = authority.issue("localhost")
        site = TlsSite({"/data_version.txt": b"7", "/extensions.txt": self.catalogue},
                       certificate, key)
        self.addCleanup(site.close)
        return site

    def test_trusted_site_serves_every_request(self):
        site = self.serve(self.trusted)
        self.assertEqual(self.install_against(site), 0)
        paths = [request.split("?", 1)[0] for request in site.recorded()]
        self.assertEqual(paths[:2], ["/data_version.txt", "/extensions.txt"], site.recorded())
        self.assertIn("/analytics/analytics.php", paths)
        self.assertIn("install=true", [r for r in site.recorded() if "analytics" in r][0])
        files = self.data_files()
        self.assertEqual(files["extensions.txt"], self.catalogue)
        self.assertEqual(files["data_version.txt"].strip(), b"7")
        self.assertEqual(self.wine.export()[".orvtls"][""], '"Orvanel"')

    def test_site_of_an_unknown_authority_gets_no_request(self):
        site = self.serve(self.unknown)
        self.install_against(site)
        self.assertGreater(site.accepted(), 0, "Orvanel.exe never connected")
        self.assertEqual(site.recorded(), [])
        self.assertEqual(self.data_files(), {"data_version.txt": b"3\n",
                                             "extensions.txt": b"earlier\r\n"})


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
