"""Making and reading the installers in the tests: makensis on installer/Orvanel.nsi,
a throw-away code-signing certificate, osslsigncode's verdict, 7-Zip's reading.

A missing makensis, osslsigncode, openssl or 7-Zip fails the test, never skips it."""
import os
import re
import shutil
import subprocess

from winetest import BUILD_DIR, require

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "installer",
                      "Orvanel.nsi")


def tool(name, package):
    return require(shutil.which(name), f"{name} (Debian package {package})")


def project_version():
    """The version the build was configured with (CMake's project VERSION)."""
    with open(os.path.join(BUILD_DIR, "CMakeCache.txt")) as cache:
        return re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(\d+\.\d+)$", cache.read(), re.M).group(1)


def build_publisher():
    """The publisher the build carries (cmake/Publisher.cmake): {name: value}."""
    path = require(os.path.join(BUILD_DIR, "publisher", "publisher.txt"), "the build's publisher")
    with open(path, encoding="utf-8") as file:
        return dict(line.rstrip("\n").split("=", 1) for line in file if "=" in line)


def make_installer(output, arch, version, programs, **defines):
    """Runs makensis on the installer script with the build's sites; further defines (the
    sites too) as keyword arguments."""
    publisher = build_publisher()
    defines = {"INFO_SITE": publisher["info_site"], "DOWNLOAD_SITE": publisher["download_site"],
               **defines}
    argv = [tool("makensis", "nsis"), "-V2", "-WX", f"-DARCH={arch}", f"-DVERSION={version}",
            f"-DPROGRAMS={programs}", f"-DOUTFILE={output}"]
    argv += [f"-D{key}={value}" for key, value in defines.items()]
    result = subprocess.run(argv + [SCRIPT], capture_output=True, text=True, timeout=300)
    if result.returncode != 0:
        raise AssertionError(f"makensis failed: {result.stdout}{result.stderr}")
    return output


def make_signing_certificate(folder):
    """A self-signed code-signing certificate and its key: (certificate, key) paths."""
    cert, key = os.path.join(folder, "signing-cert.pem"), os.path.join(folder, "signing-key.pem")
    subprocess.run([tool("openssl", "openssl"), "req", "-x509", "-newkey", "rsa:2048", "-nodes",
                    "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=Orvanel test signing",
                    "-addext", "extendedKeyUsage=codeSigning",
                    "-addext", "keyUsage=digitalSignature"],
                   check=True, capture_output=True, timeout=60)
    return cert, key


def signature_verified(path, cert):
    """Whether osslsigncode verifies the file's Authenticode signature up to `cert`."""
    result = subprocess.run([tool("osslsigncode", "osslsigncode"), "verify", "-CAfile", cert,
                             "-in", path], capture_output=True, text=True, timeout=60)
    return result.returncode == 0 and "Signature verification: ok" in result.stdout


def extract(installer, folder):
    """The files the installer carries, unpacked by 7-Zip into `folder`."""
    subprocess.run([tool("7z", "p7zip-full"), "x", "-y", f"-o{folder}", installer],
                   check=True, capture_output=True, timeout=120)
    listed = []
    for root, _, files in os.walk(folder):
        listed += [os.path.relpath(os.path.join(root, f), folder) for f in files]
    return sorted(listed)
